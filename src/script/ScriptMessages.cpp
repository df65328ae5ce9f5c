/*
 * Shows a script's messages as Qt dialogs run through the modal host or, without a widget
 * application, as lines on standard output and input. Each TQtScriptMessages method first checks
 * canShowBoxes and otherwise passes the call to a temporary TConsoleScriptMessages. MsgBoxAnswers
 * and MsgBoxDefaultAnswer decode MsgBox's flags for both sides, so a console MsgBox answers what
 * Enter on the dialog would.
 */
#include "ScriptMessages.h"

#include "exec/ModalHost.h"
#include "settings/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <string>

namespace {
// Without a widget application there is nowhere to show a box: print the text instead.
bool canShowBoxes() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }
} // namespace

void TQtScriptMessages::ShowMessage(const QString &text)
{
    if (!canShowBoxes()) return TConsoleScriptMessages().ShowMessage(text);
    ShowMessageBox(nullptr, QMessageBox::NoIcon, QString::fromUtf8(kAppTitle), text, QMessageBox::Ok,
                   QMessageBox::NoButton, ModalRun(Host));
}

std::vector<int> MsgBoxAnswers(int buttons)
{
    // The low three bits pick the button set. Example: 4 gives Yes, No; values 0, 6 and 7 give OK
    // alone.
    switch (buttons & 0x7) {
    case 1: return {kAnswerOk, kAnswerCancel};
    case 2: return {kAnswerAbort, kAnswerRetry, kAnswerIgnore};
    case 3: return {kAnswerYes, kAnswerNo, kAnswerCancel};
    case 4: return {kAnswerYes, kAnswerNo};
    case 5: return {kAnswerRetry, kAnswerCancel};
    default: return {kAnswerOk};
    }
}

int MsgBoxDefaultAnswer(int buttons)
{
    const std::vector<int> answers = MsgBoxAnswers(buttons);
    // Bits 8 and 9 give the default button's position. Example: 0x103 is Yes/No/Cancel with
    // position 1, so No. A position beyond the set, as in 0x200 with OK alone, falls back to the
    // first answer.
    const auto which = static_cast<size_t>((buttons >> 8) & 0x3);
    return which < answers.size() ? answers[which] : answers.front();
}

int TQtScriptMessages::MsgBox(const QString &text, int buttons, const QString &title)
{
    // Popup with zero seconds, so no timer is started.
    return Popup(text, buttons, title, 0);
}

int TQtScriptMessages::Popup(const QString &text, int buttons, const QString &title, int seconds)
{
    if (!canShowBoxes()) return TConsoleScriptMessages().Popup(text, buttons, title, seconds);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Only the exact values 16, 32, 48 and 64 of these bits give an icon; any other value shows
    // none.
    switch (buttons & 0x70) {
    case 16: icon = QMessageBox::Critical; break;
    case 32: icon = QMessageBox::Question; break;
    case 48: icon = QMessageBox::Warning; break;
    case 64: icon = QMessageBox::Information; break;
    default: break;
    }
    auto buttonOf = [](int answer) {
        switch (answer) {
        case kAnswerCancel: return QMessageBox::Cancel;
        case kAnswerAbort: return QMessageBox::Abort;
        case kAnswerRetry: return QMessageBox::Retry;
        case kAnswerIgnore: return QMessageBox::Ignore;
        case kAnswerYes: return QMessageBox::Yes;
        case kAnswerNo: return QMessageBox::No;
        default: return QMessageBox::Ok;
        }
    };
    const std::vector<int> answers = MsgBoxAnswers(buttons);
    QMessageBox::StandardButtons set;
    for (int answer : answers) set |= buttonOf(answer);
    // A Popup with seconds closes by itself when they have passed.
    bool timedOut = false;
    const auto modalRun = ModalRun(Host);
    auto run = [&](QDialog &box) {
        // The timer belongs to this modal run, so it goes away when the run returns.
        QTimer clock;
        if (seconds > 0) {
            clock.setSingleShot(true);
            QObject::connect(&clock, &QTimer::timeout, &box, [&] {
                timedOut = true;
                // timedOut, not the returned button, marks the timeout for the caller.
                box.done(QMessageBox::NoButton);
            });
            clock.start(std::chrono::seconds(seconds));
        }
        return modalRun(box);
    };
    const int pressed = ShowMessageBox(nullptr, icon, title.isEmpty() ? QString::fromUtf8(kAppTitle) : title, text, set,
                                       buttonOf(MsgBoxDefaultAnswer(buttons)), run);
    if (timedOut) return kAnswerTimedOut;
    // Maps the pressed standard button back to its answer. Example: a box closed without a button
    // answers Cancel if the set has it, else the first answer.
    for (int answer : answers)
        if (pressed == buttonOf(answer)) return answer;
    // Closed without a button: Cancel where there is one, else the only answer.
    for (int answer : answers)
        if (answer == kAnswerCancel) return kAnswerCancel;
    return answers.front();
}

namespace {
// Turns CRLF into LF before lone CR, so vbCrLf gives one line break and not two. The flush makes
// the text show before any read from standard input.
void printLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

void TConsoleScriptMessages::ShowMessage(const QString &text) { printLine(text); }

int TConsoleScriptMessages::MsgBox(const QString &text, int buttons, const QString &)
{
    printLine(text);
    // Reads nothing and answers the default button, as Enter would.
    return MsgBoxDefaultAnswer(buttons);
}

bool TQtScriptMessages::InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text)
{
    if (!canShowBoxes()) return TConsoleScriptMessages().InputBox(prompt, title, byDefault, text);
    QDialog dialog;
    dialog.setWindowTitle(title.isEmpty() ? QString::fromUtf8(kAppTitle) : title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(prompt, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *edit = new QLineEdit(byDefault, &dialog);
    // Selected, so that typing replaces the default.
    edit->selectAll();
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Any result other than Accepted, such as closing the window, is a cancel and leaves `text`
    // unchanged.
    if (ExecModal(dialog, Host) != QDialog::Accepted) return false;
    text = edit->text();
    return true;
}

// The default is shown in brackets after the prompt. The line is read up to the newline; end of
// input before any character is a cancel, but characters read before it are accepted. A CR left by
// a CRLF line is dropped, and an empty line gives the default.
bool TConsoleScriptMessages::InputBox(const QString &prompt, const QString &, const QString &byDefault, QString &text)
{
    const QByteArray p = prompt.toUtf8();
    std::fwrite(p.constData(), 1, static_cast<size_t>(p.size()), stdout);
    if (!byDefault.isEmpty()) std::fprintf(stdout, " [%s]", byDefault.toUtf8().constData());
    std::fputs(": ", stdout);
    std::fflush(stdout);
    std::string line;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (c == EOF && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text = line.empty() ? byDefault : QString::fromUtf8(line.c_str());
    return true;
}
