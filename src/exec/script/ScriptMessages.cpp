#include "ScriptMessages.h"

#include "exec/ModalHost.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

namespace {
// Without a widget application there is nowhere to show a box: print the text instead.
bool canShowBoxes() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }
} // namespace

void TQtScriptMessages::ShowMessage(const QString &text)
{
    if (!canShowBoxes()) return TConsoleScriptMessages().ShowMessage(text);
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kAppTitle), text, QMessageBox::Ok);
    ExecModal(box, Host);
}

int TQtScriptMessages::MsgBox(const QString &text, int buttons, const QString &title)
{
    if (!canShowBoxes()) return TConsoleScriptMessages().MsgBox(text, buttons, title);
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? QString::fromUtf8(kAppTitle) : title, text);
    switch (buttons & 0x70) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<Choice> choices;
    switch (buttons & 0x7) {
    case 1: choices = {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}}; break;
    case 2: choices = {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}}; break;
    case 3: choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}}; break;
    case 4: choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}}; break;
    case 5: choices = {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}}; break;
    default: choices = {{QMessageBox::Ok, 1}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Choice &c : choices) set |= c.button;
    box.setStandardButtons(set);
    const int pressed = ExecModal(box, Host);
    for (const Choice &c : choices)
        if (pressed == c.button) return c.answer;
    // Closed without a button: Cancel where there is one, else the only answer.
    for (const Choice &c : choices)
        if (c.answer == 2) return 2;
    return choices.front().answer;
}

namespace {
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

int TConsoleScriptMessages::MsgBox(const QString &text, int, const QString &)
{
    printLine(text);
    return 1;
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
    edit->selectAll();
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (ExecModal(dialog, Host) != QDialog::Accepted) return false;
    text = edit->text();
    return true;
}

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
