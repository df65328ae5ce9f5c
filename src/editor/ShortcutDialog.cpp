#include "ShortcutDialog.h"

#include "KeySequenceComposer.h"
#include "ShortcutEditor.h"
#include "WritingPanel.h"
#include "base/AppTitle.h"
#include "base/FailureReason.h"
#include "base/InstalledData.h"
#include "base/MessageText.h"
#include "base/StrUtil.h"
#include "diag/TraceChannel.h"
#include "exec/IInternalCommands.h"
#include "exec/InternalCommandPicker.h"
#include "ink/InkSampleStore.h"
#include "ink/TInkCollector.h"
#include "ink/TInkRecognizers.h"
#include "platform/shell/IShell.h"
#include "platform/window/IFrontApplication.h"
#include "script/ScriptMessages.h"
#include "script/ScriptRunner.h"
#include "settings/MessageBox.h"
#include "settings/UserDataFolder.h"
#include "store/Shortcut.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

std::string ScriptStringLiteral(const std::string &value, int engine)
{
    std::string out = "\"";
    if (engine == kEngineJScript) {
        for (const char c : value) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c; break;
            }
        }
    } else {
        // A VBScript string holds no line break: one is joined in with its constant.
        for (const char c : value) {
            switch (c) {
            case '"': out += "\"\""; break;
            case '\r': out += "\" & vbCr & \""; break;
            case '\n': out += "\" & vbLf & \""; break;
            default: out += c; break;
            }
        }
    }
    return out + "\"";
}

std::string StatementText(TStatement statement, const std::string &value, int engine)
{
    const std::string quoted = ScriptStringLiteral(value, engine);
    switch (statement) {
    case TStatement::ShowMessage: return "\r\nstrv = " + quoted + "\r\nApp.ShowMessage(strv)\r\n";
    case TStatement::Execute: return "\r\napp_name = " + quoted + "\r\nApp.Execute(app_name)\r\n";
    case TStatement::SendString: return "\r\nkeys_to_enter = " + quoted + "\r\nApp.SendKeys(keys_to_enter)\r\n";
    }
    return std::string();
}

QString ScriptErrorMessage(int line, int pos, const QString &source, const QString &description)
{
    return QStringLiteral("Error : ") + description + QStringLiteral("\r\nLine : ") + QString::number(line + 1) +
           QStringLiteral(" Column: ") + QString::number(pos) + QStringLiteral("\r\nSource: ") + source;
}

namespace {

enum TComboType { ctProgram = 0, ctText = 1, ctScript = 2 }; // typeCombo's items
enum TPage { pgProgramPage = 0, pgScriptPage = 1 };          // pages's pages

int typeOfCombo(int index) { return index + 1; }
int comboOfType(int type) { return type - 1; }

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TShortcutDialog::TShortcutDialog(const TEditorServices &services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FServices(services),
      FRecognizers(services.Recognizers ? *services.Recognizers : DefaultInkRecognizers())
{
    setObjectName(QStringLiteral("FrmAddEditProgram"));
    if (!FServices.Script.Shell) FServices.Script.Shell = FServices.Shell;
    if (!FServices.Script.Internal) FServices.Script.Internal = FServices.Internal;
    if (!FServices.Script.Messages) {
        FOwnMessages = std::make_unique<TQtScriptMessages>();
        FServices.Script.Messages = FOwnMessages.get();
    }

    // The word: written on the panel or typed.
    writingAreaLabel = new QLabel(QStringLiteral("Write your shortcut here"), this);
    inkKeptLabel = new QLabel(QStringLiteral("What you write here is kept, so that your hand is read better."), this);
    inkKeptLabel->setObjectName(QStringLiteral("inkKeptLabel"));
    inkKeptLabel->setWordWrap(true);
    QFrame *panelFrame =
        NewWritingPanel(this, QStringLiteral("Write your shortcut here"), QSize(360, 96), this, writingArea);

    auto *lbShortcut = new QLabel(QStringLiteral("Shortcut"), this);
    wordEdit = new QLineEdit(this);
    wordEdit->setObjectName(QStringLiteral("wordEdit"));
    wordEdit->setAccessibleName(QStringLiteral("Shortcut"));
    lbShortcut->setBuddy(wordEdit);
    auto *lbType = new QLabel(QStringLiteral("Type"), this);
    typeCombo = new QComboBox(this);
    typeCombo->setObjectName(QStringLiteral("typeCombo"));
    typeCombo->addItems({QStringLiteral("Program"), QStringLiteral("Text"), QStringLiteral("Script")});
    typeCombo->setAccessibleName(QStringLiteral("Type"));
    typeCombo->installEventFilter(this);
    lbType->setBuddy(typeCombo);
    engineCombo = new QComboBox(this);
    engineCombo->setObjectName(QStringLiteral("engineCombo"));
    engineCombo->addItems({QStringLiteral("VBScript"), QStringLiteral("JScript")});
    engineCombo->setCurrentIndex(0);
    engineCombo->setAccessibleName(QStringLiteral("Engine"));

    // Page "Program".
    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    programPage = new QWidget(pages);
    programPage->setObjectName(QStringLiteral("Program"));
    auto *lbProgram = new QLabel(QStringLiteral("Program"), programPage);
    programEdit = new QLineEdit(programPage);
    programEdit->setObjectName(QStringLiteral("programEdit"));
    programEdit->setAccessibleName(QStringLiteral("Program"));
    lbProgram->setBuddy(programEdit);
    browseButton = button(programPage, "browseButton", "Select");
    builtInButton = button(programPage, "builtInButton", "Built in");
    auto *lbParameter = new QLabel(QStringLiteral("Parameters"), programPage);
    parameterEdit = new QLineEdit(programPage);
    parameterEdit->setObjectName(QStringLiteral("parameterEdit"));
    parameterEdit->setAccessibleName(QStringLiteral("Parameters"));
    parameterEdit->installEventFilter(this);
    lbParameter->setBuddy(parameterEdit);
    auto *programGrid = new QGridLayout(programPage);
    programGrid->addWidget(lbProgram, 0, 0);
    programGrid->addWidget(programEdit, 0, 1);
    programGrid->addWidget(browseButton, 0, 2);
    programGrid->addWidget(builtInButton, 0, 3);
    programGrid->addWidget(lbParameter, 1, 0);
    programGrid->addWidget(parameterEdit, 1, 1, 1, 3);
    programGrid->setRowStretch(2, 1);

    // Page "Script": Text and Script share the memo; the insert buttons share a place.
    scriptPage = new QWidget(pages);
    scriptPage->setObjectName(QStringLiteral("Script"));
    scriptEdit = new QPlainTextEdit(scriptPage);
    scriptEdit->setObjectName(QStringLiteral("scriptEdit"));
    scriptEdit->setAccessibleName(QStringLiteral("Script"));
    scriptEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    scriptEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scriptEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scriptEdit->setTabChangesFocus(true);
    insertStatementButton = button(scriptPage, "insertStatementButton", "Insert Command");
    insertKeyButton = button(scriptPage, "insertKeyButton", "Insert Keystroke Code");
    auto *insertRow = new QHBoxLayout;
    insertRow->addWidget(insertStatementButton);
    insertRow->addWidget(insertKeyButton);
    insertRow->addStretch(1);
    auto *scriptLayout = new QVBoxLayout(scriptPage);
    scriptLayout->addWidget(scriptEdit, 1);
    scriptLayout->addLayout(insertRow);
    pages->insertWidget(pgProgramPage, programPage);
    pages->insertWidget(pgScriptPage, scriptPage);

    testButton = button(this, "testButton", "Test");
    helpButton = button(this, "helpButton", "Help");
    okButton = button(this, "okButton", "Ok");
    okButton->setDefault(true);
    cancelButton = button(this, "cancelButton", "Cancel");

    // The applications the shortcut is only for; empty: every application.
    auto *lbApplications = new QLabel(QStringLiteral("Only in these applications"), this);
    applicationsEdit = new QLineEdit(this);
    applicationsEdit->setObjectName(QStringLiteral("applicationsEdit"));
    applicationsEdit->setAccessibleName(QStringLiteral("Only in these applications"));
    applicationsEdit->setPlaceholderText(QStringLiteral("every application"));
    applicationsEdit->setToolTip(QStringLiteral("Application ids separated by \";\": an X11 window's class or "
                                                "instance name (xprop WM_CLASS), a Wayland app id"));
    lbApplications->setBuddy(applicationsEdit);
    applicationsButton = button(this, "applicationsButton", "Pick");
    applicationsButton->setAccessibleName(QStringLiteral("Pick applications"));
    applicationsMenu = new QMenu(this);
    applicationsMenu->setObjectName(QStringLiteral("applicationsMenu"));
    applicationsButton->setMenu(applicationsMenu);
    connect(applicationsMenu, &QMenu::aboutToShow, this, [this] { FillApplicationsMenu(); });

    auto *wordGrid = new QGridLayout;
    wordGrid->addWidget(lbShortcut, 0, 0);
    wordGrid->addWidget(wordEdit, 0, 1, 1, 2);
    wordGrid->addWidget(lbType, 1, 0);
    wordGrid->addWidget(typeCombo, 1, 1);
    wordGrid->addWidget(engineCombo, 1, 2);
    wordGrid->addWidget(lbApplications, 2, 0);
    wordGrid->addWidget(applicationsEdit, 2, 1);
    wordGrid->addWidget(applicationsButton, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(testButton);
    buttons->addWidget(helpButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *all = new QVBoxLayout(this);
    all->addWidget(writingAreaLabel);
    all->addWidget(panelFrame);
    all->addWidget(inkKeptLabel);
    all->addLayout(wordGrid);
    all->addWidget(pages, 1);
    all->addLayout(buttons);
    resize(460, 440);

    setTabOrder(wordEdit, typeCombo);
    setTabOrder(typeCombo, engineCombo);
    setTabOrder(engineCombo, applicationsEdit);
    setTabOrder(applicationsEdit, applicationsButton);
    setTabOrder(applicationsButton, programEdit);
    setTabOrder(programEdit, browseButton);
    setTabOrder(browseButton, builtInButton);
    setTabOrder(builtInButton, parameterEdit);
    setTabOrder(parameterEdit, testButton);

    // The statement menu (Script) and the key menu (Text).
    statementMenu = new QMenu(this);
    statementMenu->setObjectName(QStringLiteral("statementMenu"));
    statementMenu->addAction(QStringLiteral("ShowMessage"), this, [this] { InsertStatement(TStatement::ShowMessage); });
    statementMenu->addAction(QStringLiteral("Execute"), this, [this] { InsertStatement(TStatement::Execute); });
    statementMenu->addAction(QStringLiteral("SendString"), this, [this] { InsertStatement(TStatement::SendString); });
    keyMenu = new QMenu(this);
    keyMenu->setObjectName(QStringLiteral("keyMenu"));
    BuildKeyMenu();

    penRestTimer = new QTimer(this);
    penRestTimer->setObjectName(QStringLiteral("penRestTimer"));
    penRestTimer->setInterval(1000);

    connect(typeCombo, &QComboBox::currentIndexChanged, this, [this] { onTypeChanged(); });
    connect(okButton, &QPushButton::clicked, this, [this] { onOkClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, &TShortcutDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, [this] { onBrowseClicked(); });
    connect(builtInButton, &QPushButton::clicked, this, [this] { onBuiltInClicked(); });
    connect(testButton, &QPushButton::clicked, this, [this] { onTestClicked(); });
    connect(helpButton, &QPushButton::clicked, this, [this] { onHelpClicked(); });
    connect(insertStatementButton, &QPushButton::clicked, this, [this] {
        statementMenu->popup(insertStatementButton->mapToGlobal(QPoint(0, insertStatementButton->height())));
    });
    connect(insertKeyButton, &QPushButton::clicked, this,
            [this] { keyMenu->popup(insertKeyButton->mapToGlobal(QPoint(0, insertKeyButton->height()))); });
    connect(penRestTimer, &QTimer::timeout, this, [this] { onPenRested(); });

    // The ink panel: its collector is bound to writingArea and enabled at creation.
    FCollector = std::make_unique<TInkCollector>(&FRecognizers);
    FCollector->Ink().SetWordLists(FServices.InkWords);
    FCollector->SetWidget(writingArea);
    FCollector->SetEnabled(true);

    CurrentType = 1;
    ShowPageForType();
}

TShortcutDialog::~TShortcutDialog()
{
    penRestTimer->stop();
    FCollector.reset();
}

void TShortcutDialog::BuildKeyMenu()
{
    auto keyItem = [this](QMenu *menu, const char *caption, const char *inserts) {
        QAction *item = menu->addAction(QString::fromLatin1(caption));
        if (inserts) {
            const std::string text = inserts;
            connect(item, &QAction::triggered, this, [this, text] { InsertAtCaret(text); });
        } else {
            connect(item, &QAction::triggered, this, [this, item] { EnterMenuKey(item); });
        }
    };
    QMenu *special = keyMenu->addMenu(QStringLiteral("Special Keys"));
    keyItem(special, "Shift Key", "{SHIFT}");
    keyItem(special, "Alt Key", "{ALT}");
    keyItem(special, "Control Key", "{CONTROL}");
    keyItem(special, "{CAPSLOCK}", nullptr);
    QMenu *function = keyMenu->addMenu(QStringLiteral("Function Keys"));
    for (int i = 1; i <= 12; ++i) keyItem(function, ("{F" + std::to_string(i) + "}").c_str(), nullptr);
    QMenu *navigation = keyMenu->addMenu(QStringLiteral("Navigation Keys"));
    for (const char *k : {"{HOME}", "{END}", "{UP}", "{DOWN}", "{PGUP}", "{PGDN}", "{RIGHT}", "{LEFT}", "{TAB}"})
        keyItem(navigation, k, nullptr);
    QMenu *character = keyMenu->addMenu(QStringLiteral("Character Keys"));
    for (const char *k : {"{BACKSPACE}", "{DELETE}", "{INS}", "{ENTER}", "{ESCAPE}"}) keyItem(character, k, nullptr);
    QMenu *utility = keyMenu->addMenu(QStringLiteral("Utility Keys"));
    for (const char *k : {"{SCROLLLOCK}", "{PRTSC}", "{NUMLOCK}", "{BREAK}"}) keyItem(utility, k, nullptr);
    keyMenu->addSeparator();
    keyMenu->addAction(QStringLiteral("Advanced Text (Multiple Keys)"), this, [this] { InsertAdvancedText(); });
}

// ---- entry points -----------------------------------------------------------------

bool TShortcutDialog::ShowModalAndAdd(TShortcut &record, TShortcutList &list)
{
    TraceMessage("In ShowModalAndAdd");
    wordEdit->clear();
    programEdit->clear();
    parameterEdit->clear();
    applicationsEdit->clear();
    const int type = static_cast<int>(record.ProgramType);
    CurrentType = type == 0 ? 1 : type;
    ShowPageForType();
    FList = &list;
    EditIndex = -1;
    setWindowTitle(QStringLiteral("Add Shortcut - Quorvane"));
    if (exec() != mrOk) {
        TraceMessage("ShowModalAndAdd Cancelled");
        return false;
    }
    SaveToShortcut(record, true);
    TraceMessage("ShowModalAndAdd - Item Added - " + record.InfoString());
    return true;
}

bool TShortcutDialog::ShowModalAndEdit(TShortcut &record, TShortcutList &list)
{
    TraceMessage("In ShowModalAndEdit - " + record.InfoString());
    CurrentType = static_cast<int>(record.ProgramType);
    LoadFromShortcut(record);
    ShowPageForType();
    FList = &list;
    EditIndex = list.IndexOfKey(record.Key);
    setWindowTitle(QStringLiteral("Edit Shortcut - Quorvane"));
    if (exec() != mrOk) {
        TraceMessage("ShowModalAndEdit Cancelled");
        return false;
    }
    SaveToShortcut(record, false);
    TraceMessage("ShowModalAndEdit - Item Edited - " + record.InfoString());
    return true;
}

namespace {

QString joinLines(const std::vector<std::string> &lines)
{
    QStringList out;
    for (const std::string &l : lines) out << QString::fromStdString(l);
    return out.join(QLatin1Char('\n'));
}

std::vector<std::string> memoLines(const QPlainTextEdit *memo)
{
    std::vector<std::string> lines;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
    // An empty memo holds no lines (one empty block is no text).
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
}

} // namespace

void TShortcutDialog::LoadFromShortcut(const TShortcut &record)
{
    wordEdit->setText(QString::fromStdString(record.HeaderName));
    applicationsEdit->setText(QString::fromStdString(JoinApplicationIds(record.Applications)));
    programEdit->clear();
    parameterEdit->clear();
    scriptEdit->clear();
    switch (record.ProgramType) {
    case TProgramType::ptProcess:
        programEdit->setText(QString::fromStdString(record.ProgramName));
        parameterEdit->setText(QString::fromStdString(record.Parameter));
        break;
    case TProgramType::ptText: scriptEdit->setPlainText(joinLines(record.Script)); break;
    case TProgramType::ptScript:
        scriptEdit->setPlainText(joinLines(record.Script));
        engineCombo->setCurrentIndex(record.ScriptType);
        break;
    default: break;
    }
}

void TShortcutDialog::SaveToShortcut(TShortcut &record, bool adding)
{
    record.HeaderName = wordEdit->text().toStdString();
    record.Applications = SplitApplicationIds(applicationsEdit->text().toStdString());
    CurrentType = typeOfCombo(typeCombo->currentIndex());
    record.ProgramType = ProgramTypeFromInt(CurrentType);
    record.ProgramName.clear();
    record.Parameter.clear();
    record.Script.clear();
    switch (typeCombo->currentIndex()) {
    case ctProgram:
        record.ProgramName = programEdit->text().toStdString();
        record.Parameter = parameterEdit->text().toStdString();
        break;
    case ctText: record.Script = memoLines(scriptEdit); break; // ScriptType stays as it was
    case ctScript:
        record.ScriptType = engineCombo->currentIndex();
        record.Script = memoLines(scriptEdit);
        break;
    default: break;
    }
    if (adding) record.Enabled = true;
}

// ---- type switching ---------------------------------------------------------------

void TShortcutDialog::ShowPageForType()
{
    TraceMessage("In ShowPageForType - Item Selected " + std::to_string(typeCombo->currentIndex()));
    const int index = comboOfType(CurrentType);
    if (index >= ctProgram && index <= ctScript && index != typeCombo->currentIndex())
        typeCombo->setCurrentIndex(index); // runs onTypeChanged
    else onTypeChanged();
}

void TShortcutDialog::onTypeChanged()
{
    const int index = typeCombo->currentIndex();
    TraceMessage("In onTypeChanged - Item Selected " + std::to_string(index));
    pages->setCurrentIndex(index == ctProgram ? pgProgramPage : pgScriptPage);
    testButton->setVisible(index != ctText);
    engineCombo->setVisible(index == ctScript);
    insertStatementButton->setVisible(index == ctScript);
    insertKeyButton->setVisible(index == ctText);
}

bool TShortcutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == writingArea) {
        if (event->type() == QEvent::MouseButtonPress) onPenDown();
        else if (event->type() == QEvent::MouseButtonRelease) onPenUp();
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving a field for another field of the dialog (not for a menu or another window).
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool withinDialog = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (withinDialog && watched == typeCombo && typeCombo->currentIndex() == ctProgram)
            QTimer::singleShot(0, programEdit, [this] { programEdit->setFocus(Qt::OtherFocusReason); });
        else if (withinDialog && watched == parameterEdit)
            QTimer::singleShot(0, testButton, [this] { testButton->setFocus(Qt::OtherFocusReason); });
    }
    return QDialog::eventFilter(watched, event);
}

// ---- validation -------------------------------------------------------------------

void TShortcutDialog::Message(const char *text, int icon)
{
    ShowMessageBox(this, static_cast<QMessageBox::Icon>(icon), QString::fromLatin1(kAppTitle), MessageText(text));
}

bool TShortcutDialog::ValidateEntries()
{
    const std::string word = Trim(wordEdit->text().toStdString());
    if (word.empty()) {
        Message(kEnterShortcutMessage, QMessageBox::NoIcon);
        wordEdit->setFocus();
        return false;
    }
    // The same word is refused for the same applications (both for every application,
    // or sharing one); for other applications it is another shortcut.
    const std::vector<std::string> apps = SplitApplicationIds(applicationsEdit->text().toStdString());
    int p = -1;
    for (int i = 0; FList && i < FList->Count() && p < 0; ++i) {
        const TShortcut &other = *FList->Items(i);
        if (i == EditIndex || LowerAscii(other.HeaderName) != LowerAscii(word)) continue;
        if (other.Applications.empty() ? apps.empty() : ApplicationMatches(other.Applications, apps)) p = i;
    }
    if (p >= 0) {
        Message(kDuplicateShortcutMessage, QMessageBox::NoIcon);
        wordEdit->setFocus();
        return false;
    }
    const int index = typeCombo->currentIndex();
    if ((index == ctText || index == ctScript) && Trim(scriptEdit->toPlainText().toStdString()).empty()) {
        Message(index == ctText ? kTextEmptyMessage : kScriptEmptyMessage, QMessageBox::NoIcon);
        scriptEdit->setFocus();
        return false;
    }
    if (index == ctProgram && Trim(programEdit->text().toStdString()).empty()) {
        Message(kSelectProgramMessage, QMessageBox::NoIcon);
        programEdit->setFocus();
        return false;
    }
    return true;
}

void TShortcutDialog::onOkClicked()
{
    if (!ValidateEntries()) return;
    KeepWrittenInks();
    done(mrOk);
}

void TShortcutDialog::KeepWrittenInks()
{
    const std::string word = Trim(wordEdit->text().toStdString());
    if (FWrittenInks.empty() || word.empty()) return;
    try {
        TInkSampleStore(InkSamplesFolderPath()).Keep(word, FWrittenInks);
    } catch (const std::exception &e) {
        // The shortcut matters more than its samples: nothing to ask the user.
        TraceMessage(std::string("The ink written was not kept as a sample of \"") + word + "\": " + e.what());
    }
    FWrittenInks.clear();
}

void TShortcutDialog::reject()
{
    penRestTimer->stop();
    done(mrCancel);
}

// ---- the program's fields ---------------------------------------------------------

void TShortcutDialog::onBrowseClicked()
{
    QFileDialog odlgProcessSelect(this, QStringLiteral("Select the Program or Document to Open"));
    odlgProcessSelect.setObjectName(QStringLiteral("odlgProcessSelect"));
    odlgProcessSelect.setAcceptMode(QFileDialog::AcceptOpen);
    odlgProcessSelect.setFileMode(QFileDialog::ExistingFile);
    // Programs on this system carry no extension: every file is offered.
    odlgProcessSelect.setNameFilters({QStringLiteral("All Files (*)")});
    // It starts at the program already chosen, else among the user's documents.
    const QFileInfo current(programEdit->text().trimmed());
    if (CurrentType == 1 && current.isAbsolute() && current.dir().exists()) {
        odlgProcessSelect.setDirectory(current.absolutePath());
        odlgProcessSelect.selectFile(current.fileName());
    } else {
        odlgProcessSelect.setDirectory(DocumentsFolder());
    }
    if (odlgProcessSelect.exec() != QDialog::Accepted || odlgProcessSelect.selectedFiles().isEmpty()) return;
    const QString file = odlgProcessSelect.selectedFiles().first();
    programEdit->setText(file);
    TraceMessage("In onBrowseClicked - File Selected " + file.toStdString());
}

void TShortcutDialog::onBuiltInClicked()
{
    const std::string command = PickInternalCommand();
    if (Trim(command).empty()) return;
    programEdit->setText(QString::fromStdString(command));
    TraceMessage("In onBuiltInClicked - File Selected " + command);
}

void TShortcutDialog::onHelpClicked()
{
    if (FServices.Shell) FServices.Shell->Open(QvDataFile("QvrnDeza.html"), std::string()); // failure ignored
}

// ---- Test -------------------------------------------------------------------------

void TShortcutDialog::onTestClicked()
{
    try {
        switch (typeCombo->currentIndex()) {
        case ctProgram: TestProgram(); break;
        case ctScript: TestScript(); break;
        default: break; // Text: the button is hidden
        }
    } catch (const std::exception &e) {
        ShowMessageBox(this, QMessageBox::Critical, QString::fromLatin1(kAppTitle), MessageText(e.what()));
    }
}

TStartResult TShortcutDialog::TestProgram()
{
    const std::string program = programEdit->text().toStdString();
    const std::string trimmed = Trim(program);
    TStartResult result = kStartActionRan;
    TakeFailureReason(); // only what this test notes counts
    if (StartsWithTextAscii(trimmed, "internal")) {
        if (IsAppOperation(program)) Message(kAppOperationUntestableMessage, QMessageBox::Information);
        else result = FServices.Internal ? FServices.Internal->ExecuteInternalCommand(program) : kStartNothingDone;
    } else if (trimmed.empty()) {
        Message(kNoProgramNameMessage, QMessageBox::Information);
    } else {
        // The text goes whole to the desktop: "a|b" alternatives are not split here.
        result =
            FServices.Shell ? FServices.Shell->Open(program, parameterEdit->text().toStdString()) : kStartNoAssociation;
    }
    // Why it failed in the words the launcher reports it with, when the failing layer said
    // so ("none of its programs is installed (...)"); else the start result's text.
    const std::string reason = TakeFailureReason();
    std::string text;
    if (!StartResultText(result, text)) {
        if (!reason.empty()) text = reason;
        else if (text.empty()) text = "error " + std::to_string(result);
        ShowMessageBox(this, QMessageBox::Critical, QString::fromLatin1(kAppTitle),
                       MessageText(std::string(kProgramErrorMessage) + text));
    }
    return result;
}

void TShortcutDialog::ScriptError(int line, int pos, const QString &source, const QString &description)
{
    FServices.Script.Messages->ShowMessage(ScriptErrorMessage(line, pos, source, description));
    scriptEdit->setFocus();
    const QTextBlock block = scriptEdit->document()->findBlockByNumber(line);
    if (block.isValid()) {
        QTextCursor cursor(block);
        scriptEdit->setTextCursor(cursor);
        scriptEdit->ensureCursorVisible();
    }
}

void TShortcutDialog::TestScript()
{
    const QString code = scriptEdit->toPlainText();
    if (Trim(code.toStdString()).empty()) Message(kScriptShouldNotBeEmptyMessage, QMessageBox::Information);
    // The lines as a shortcut's are run, each ended by CR LF; a runaway script is stopped
    // after the same time limit as a shortcut's.
    QString text;
    for (const std::string &line : memoLines(scriptEdit)) text += QString::fromStdString(line) + QStringLiteral("\r\n");
    TScriptRunner runner(FServices.Script);
    std::string language;
    ScriptLanguageName(engineCombo->currentIndex(), language);
    runner.RunCode(QString::fromStdString(language), text,
                   [this](TScriptSite &, int line, int pos, const QString &src, const QString &description) {
                       ScriptError(line, pos, src, description);
                   });
}

// ---- inserting into the memo ------------------------------------------------------

void TShortcutDialog::InsertAtCaret(const std::string &text)
{
    scriptEdit->textCursor().insertText(QString::fromStdString(text));
}

void TShortcutDialog::InsertStatement(TStatement statement)
{
    std::string value;
    if (statement == TStatement::SendString) {
        TKeySequenceComposer composer(this);
        if (composer.exec() != mrOk) return;
        value = composer.ComposedText();
    } else {
        QInputDialog box(this);
        box.setWindowTitle(QStringLiteral("ShowMessage"));
        box.setLabelText(statement == TStatement::ShowMessage
                             ? QStringLiteral("Enter the Message you want to display")
                             : QStringLiteral("Enter the program ( with full path) you want to execute"));
        box.setInputMode(QInputDialog::TextInput);
        if (box.exec() != QDialog::Accepted) return;
        value = box.textValue().toStdString();
        if (Trim(value).empty()) return;
    }
    InsertAtCaret(StatementText(statement, value, engineCombo->currentIndex()));
}

void TShortcutDialog::EnterMenuKey(const QAction *item)
{
    // A desktop may add "&" accelerators to menu captions: the first one is taken off.
    QString caption = item->text();
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp >= 0) caption.remove(amp, 1);
    InsertAtCaret(caption.toStdString());
}

void TShortcutDialog::InsertAdvancedText()
{
    TKeySequenceComposer composer(this);
    if (composer.exec() == mrOk) InsertAtCaret(composer.ComposedText());
}

// ---- the applications ---------------------------------------------------------------

void TShortcutDialog::AddApplicationId(const std::string &id)
{
    std::vector<std::string> ids = SplitApplicationIds(applicationsEdit->text().toStdString());
    if (ApplicationMatches({id}, ids)) return;
    ids.push_back(id);
    applicationsEdit->setText(QString::fromStdString(JoinApplicationIds(ids)));
}

void TShortcutDialog::FillApplicationsMenu()
{
    applicationsMenu->clear();
    std::vector<TApplicationWindow> apps;
    if (FServices.Applications) apps = FServices.Applications->OpenApplications();
    for (const TApplicationWindow &app : apps) {
        if (app.Names.empty()) continue;
        QString ids;
        for (const std::string &n : app.Names)
            ids += (ids.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromStdString(n);
        const QString title = fontMetrics().elidedText(QString::fromStdString(app.Title), Qt::ElideRight, 300);
        // "&" would be taken for an accelerator.
        QString caption = title.isEmpty() ? ids : title + QStringLiteral("  (") + ids + QLatin1Char(')');
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const std::string id = app.Names.front();
        applicationsMenu->addAction(caption, this, [this, id] { AddApplicationId(id); });
    }
    if (applicationsMenu->isEmpty())
        applicationsMenu->addAction(QStringLiteral("No open windows known: type the ids"))->setEnabled(false);
}

// ---- the ink panel ----------------------------------------------------------------

void TShortcutDialog::onPenDown() { penRestTimer->stop(); }

void TShortcutDialog::onPenUp()
{
    penRestTimer->stop();
    penRestTimer->start();
}

void TShortcutDialog::onPenRested()
{
    penRestTimer->stop();
    try {
        if (FRecognizers.Count() == 0) return;
        TInk &ink = FCollector->Ink();
        const TInkStrokes strokes = ink.Strokes();
        if (strokes.Count() > 0 && !IsInkTap(strokes.Items())) {
            FWrittenInks.push_back(strokes.Items());
            if (FWrittenInks.size() > kMaxKeptInks) FWrittenInks.erase(FWrittenInks.begin());
        }
        const std::string text = strokes.Recognize();
        if (!Trim(text).empty()) wordEdit->setText(QString::fromStdString(text));
        if (!FCollector->CollectingInk()) {
            ink.DeleteStrokes(strokes);
            writingArea->update();
        }
    } catch (const std::exception &e) {
        ShowMessageBox(this, QMessageBox::Critical, QString::fromLatin1(kAppTitle), MessageText(e.what()));
    }
}
