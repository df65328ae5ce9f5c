#include "FAddEditProgram.h"

#include "FAdvancedText.h"
#include "base/AppTitle.h"
#include "base/DataDir.h"
#include "base/MessageText.h"
#include "base/StrUtil.h"
#include "diag/DbugIntf.h"
#include "exec/FInternalCommands.h"
#include "exec/InternalCommands.h"
#include "exec/script/ScriptMessages.h"
#include "exec/script/UScriptRunner.h"
#include "ink/TInkCollector.h"
#include "ink/TInkRecognizers.h"
#include "platform/shell/IShell.h"
#include "store/UCmdProfiles.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

std::string StatementText(TStatement statement, const std::string &value)
{
    const std::string quoted = "\"" + value + "\"";
    switch (statement) {
    case TStatement::ShowMessage: return "\r\nstrv = " + quoted + "\r\nApp.ShowMessage(strv)\r\n";
    case TStatement::Execute: return "\r\napp_name = " + quoted + "\r\nApp.Execute(app_name)\r\n";
    case TStatement::SendString: return "\r\nkeys_to_enter = " + quoted + "\r\nApp.SendKeys(keys_to_enter)\r\n";
    }
    return std::string();
}

QString ScriptErrorMessage(int line, int pos, const QString &source, const QString &description)
{
    return QStringLiteral("Error : ") + description + QStringLiteral("\r\nLine : ") + QString::number(line) +
           QStringLiteral(" Column: ") + QString::number(pos) + QStringLiteral("\r\nSource: ") + source;
}

namespace {

enum TComboType { ctProgram = 0, ctText = 1, ctScript = 2 }; // cbProgramType's items
enum TPage { pgProgramPage = 0, pgScriptPage = 1 };           // Notebook1's pages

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

TFrmAddEditProgram::TFrmAddEditProgram(const TEditorServices &services, QWidget *parent)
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
    lbPanel = new QLabel(QStringLiteral("Write your shortcut here"), this);
    auto *panelFrame = new QFrame(this);
    panelFrame->setFrameShape(QFrame::StyledPanel);
    auto *panelLayout = new QVBoxLayout(panelFrame);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    Panel1 = new QWidget(panelFrame);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("Write your shortcut here"));
    Panel1->setMinimumSize(360, 96);
    Panel1->setAutoFillBackground(true);
    Panel1->setBackgroundRole(QPalette::Base);
    Panel1->setCursor(Qt::CrossCursor);
    Panel1->installEventFilter(this);
    panelLayout->addWidget(Panel1);

    auto *lbShortcut = new QLabel(QStringLiteral("Shortcut"), this);
    txtShortcut = new QLineEdit(this);
    txtShortcut->setObjectName(QStringLiteral("txtShortcut"));
    txtShortcut->setAccessibleName(QStringLiteral("Shortcut"));
    lbShortcut->setBuddy(txtShortcut);
    auto *lbType = new QLabel(QStringLiteral("Type"), this);
    cbProgramType = new QComboBox(this);
    cbProgramType->setObjectName(QStringLiteral("cbProgramType"));
    cbProgramType->addItems({QStringLiteral("Program"), QStringLiteral("Text"), QStringLiteral("Script")});
    cbProgramType->setAccessibleName(QStringLiteral("Type"));
    cbProgramType->installEventFilter(this);
    lbType->setBuddy(cbProgramType);
    cbEngine = new QComboBox(this);
    cbEngine->setObjectName(QStringLiteral("cbEngine"));
    cbEngine->addItems({QStringLiteral("VBScript"), QStringLiteral("JScript")});
    cbEngine->setCurrentIndex(0);
    cbEngine->setAccessibleName(QStringLiteral("Engine"));

    // Page "Program".
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    pgProgram = new QWidget(Notebook1);
    pgProgram->setObjectName(QStringLiteral("Program"));
    auto *lbProgram = new QLabel(QStringLiteral("Program"), pgProgram);
    txtProgram = new QLineEdit(pgProgram);
    txtProgram->setObjectName(QStringLiteral("txtProgram"));
    txtProgram->setAccessibleName(QStringLiteral("Program"));
    lbProgram->setBuddy(txtProgram);
    btSelect = button(pgProgram, "btSelect", "Select");
    btBuildIn = button(pgProgram, "btBuildIn", "Built in");
    auto *lbParameter = new QLabel(QStringLiteral("Parameters"), pgProgram);
    txtParameter = new QLineEdit(pgProgram);
    txtParameter->setObjectName(QStringLiteral("txtParameter"));
    txtParameter->setAccessibleName(QStringLiteral("Parameters"));
    txtParameter->installEventFilter(this);
    lbParameter->setBuddy(txtParameter);
    auto *programGrid = new QGridLayout(pgProgram);
    programGrid->addWidget(lbProgram, 0, 0);
    programGrid->addWidget(txtProgram, 0, 1);
    programGrid->addWidget(btSelect, 0, 2);
    programGrid->addWidget(btBuildIn, 0, 3);
    programGrid->addWidget(lbParameter, 1, 0);
    programGrid->addWidget(txtParameter, 1, 1, 1, 3);
    programGrid->setRowStretch(2, 1);

    // Page "Script": Text and Script share the memo; the two insert buttons share a place.
    pgScript = new QWidget(Notebook1);
    pgScript->setObjectName(QStringLiteral("Script"));
    txtScript = new QPlainTextEdit(pgScript);
    txtScript->setObjectName(QStringLiteral("txtScript"));
    txtScript->setAccessibleName(QStringLiteral("Script"));
    txtScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtScript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtScript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtScript->setTabChangesFocus(true);
    btInsertCommand = button(pgScript, "btInsertCommand", "Insert Command");
    btInsertKeyStroke = button(pgScript, "btInsertKeyStroke", "Insert Keystroke Code");
    auto *insertRow = new QHBoxLayout;
    insertRow->addWidget(btInsertCommand);
    insertRow->addWidget(btInsertKeyStroke);
    insertRow->addStretch(1);
    auto *scriptLayout = new QVBoxLayout(pgScript);
    scriptLayout->addWidget(txtScript, 1);
    scriptLayout->addLayout(insertRow);
    Notebook1->insertWidget(pgProgramPage, pgProgram);
    Notebook1->insertWidget(pgScriptPage, pgScript);

    btTest = button(this, "btTest", "Test");
    btHelp = button(this, "btHelp", "Help");
    btOk = button(this, "btOk", "Ok");
    btOk->setDefault(true);
    btCancel = button(this, "btCancel", "Cancel");

    auto *wordGrid = new QGridLayout;
    wordGrid->addWidget(lbShortcut, 0, 0);
    wordGrid->addWidget(txtShortcut, 0, 1, 1, 2);
    wordGrid->addWidget(lbType, 1, 0);
    wordGrid->addWidget(cbProgramType, 1, 1);
    wordGrid->addWidget(cbEngine, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btTest);
    buttons->addWidget(btHelp);
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto *all = new QVBoxLayout(this);
    all->addWidget(lbPanel);
    all->addWidget(panelFrame);
    all->addLayout(wordGrid);
    all->addWidget(Notebook1, 1);
    all->addLayout(buttons);
    resize(460, 440);

    setTabOrder(txtShortcut, cbProgramType);
    setTabOrder(cbProgramType, cbEngine);
    setTabOrder(cbEngine, txtProgram);
    setTabOrder(txtProgram, btSelect);
    setTabOrder(btSelect, btBuildIn);
    setTabOrder(btBuildIn, txtParameter);
    setTabOrder(txtParameter, btTest);

    // The statement menu (Script) and the key menu (Text).
    pmCommands = new QMenu(this);
    pmCommands->setObjectName(QStringLiteral("pmCommands"));
    pmCommands->addAction(QStringLiteral("ShowMessage"), this, [this] { InsertStatement(TStatement::ShowMessage); });
    pmCommands->addAction(QStringLiteral("Execute"), this, [this] { InsertStatement(TStatement::Execute); });
    pmCommands->addAction(QStringLiteral("SendString"), this, [this] { InsertStatement(TStatement::SendString); });
    pmKeys = new QMenu(this);
    pmKeys->setObjectName(QStringLiteral("pmKeys"));
    BuildKeyMenu();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    connect(cbProgramType, &QComboBox::currentIndexChanged, this, [this] { cbxProfileTypeChange(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancel, &QPushButton::clicked, this, &TFrmAddEditProgram::reject);
    connect(btSelect, &QPushButton::clicked, this, [this] { btSelectFileClick(); });
    connect(btBuildIn, &QPushButton::clicked, this, [this] { btBuildInClick(); });
    connect(btTest, &QPushButton::clicked, this, [this] { btTestClick(); });
    connect(btHelp, &QPushButton::clicked, this, [this] { btHelpClick(); });
    connect(btInsertCommand, &QPushButton::clicked, this,
            [this] { pmCommands->popup(btInsertCommand->mapToGlobal(QPoint(0, btInsertCommand->height()))); });
    connect(btInsertKeyStroke, &QPushButton::clicked, this,
            [this] { pmKeys->popup(btInsertKeyStroke->mapToGlobal(QPoint(0, btInsertKeyStroke->height()))); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The ink panel: its collector is bound to Panel1 and enabled at creation.
    FCollector = std::make_unique<TInkCollector>(&FRecognizers);
    FCollector->Ink().SetWordLists(FServices.InkWords);
    FCollector->SetWidget(Panel1);
    FCollector->SetEnabled(true);

    CurrentType = 1;
    SetUIForProcessType();
}

TFrmAddEditProgram::~TFrmAddEditProgram()
{
    Timer1->stop();
    FCollector.reset();
}

void TFrmAddEditProgram::BuildKeyMenu()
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
    QMenu *special = pmKeys->addMenu(QStringLiteral("Special Keys"));
    keyItem(special, "Shift Key", "{SHIFT}");
    keyItem(special, "Alt Key", "{ALT}");
    keyItem(special, "Control Key", "{CONTROL}");
    keyItem(special, "{CAPSLOCK}", nullptr);
    QMenu *function = pmKeys->addMenu(QStringLiteral("Function Keys"));
    for (int i = 1; i <= 12; ++i) keyItem(function, ("{F" + std::to_string(i) + "}").c_str(), nullptr);
    QMenu *navigation = pmKeys->addMenu(QStringLiteral("Navigation Keys"));
    for (const char *k : {"{HOME}", "{END}", "{UP}", "{DOWN}", "{PGUP}", "{PGDN}", "{RIGHT}", "{LEFT}", "{TAB}"})
        keyItem(navigation, k, nullptr);
    QMenu *character = pmKeys->addMenu(QStringLiteral("Character Keys"));
    for (const char *k : {"{BACKSPACE}", "{DELETE}", "{INS}", "{ENTER}", "{ESCAPE}"}) keyItem(character, k, nullptr);
    QMenu *utility = pmKeys->addMenu(QStringLiteral("Utility Keys"));
    for (const char *k : {"{SCROLLLOCK}", "{PRTSC}", "{NUMLOCK}", "{BREAK}"}) keyItem(utility, k, nullptr);
    pmKeys->addSeparator();
    pmKeys->addAction(QStringLiteral("Advanced Text (Multiple Keys)"), this, [this] { InsertAdvancedText(); });
}

// ---- entry points -----------------------------------------------------------------

bool TFrmAddEditProgram::ShowModalAndAdd(TProgramProfile &record, TProgramProfileList &list)
{
    TraceMessage("In ShowModalAndAdd");
    txtShortcut->clear();
    txtProgram->clear();
    txtParameter->clear();
    const int type = static_cast<int>(record.ProgramType);
    CurrentType = type == 0 ? 1 : type;
    SetUIForProcessType();
    FList = &list;
    EditIndex = -1;
    setWindowTitle(QStringLiteral("Add Shortcut - Quorvane"));
    if (exec() != mrOk) {
        TraceMessage("ShowModalAndAdd Cancelled");
        return false;
    }
    SaveToProfile(record, true);
    TraceMessage("ShowModalAndAdd - Item Added - " + record.InfoString());
    return true;
}

bool TFrmAddEditProgram::ShowModalAndEdit(TProgramProfile &record, TProgramProfileList &list)
{
    TraceMessage("In ShowModalAndEdit - " + record.InfoString());
    CurrentType = static_cast<int>(record.ProgramType);
    LoadFromProfile(record);
    SetUIForProcessType();
    FList = &list;
    EditIndex = list.IndexOfKey(record.Key);
    setWindowTitle(QStringLiteral("Edit Shortcut - Quorvane"));
    if (exec() != mrOk) {
        TraceMessage("ShowModalAndEdit Cancelled");
        return false;
    }
    SaveToProfile(record, false);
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

void TFrmAddEditProgram::LoadFromProfile(const TProgramProfile &record)
{
    txtShortcut->setText(QString::fromStdString(record.HeaderName));
    txtProgram->clear();
    txtParameter->clear();
    txtScript->clear();
    switch (record.ProgramType) {
    case TProgramType::ptProcess:
        txtProgram->setText(QString::fromStdString(record.ProgramName));
        txtParameter->setText(QString::fromStdString(record.Parameter));
        break;
    case TProgramType::ptText: txtScript->setPlainText(joinLines(record.Script)); break;
    case TProgramType::ptScript:
        txtScript->setPlainText(joinLines(record.Script));
        cbEngine->setCurrentIndex(record.ScriptType);
        break;
    default: break;
    }
}

void TFrmAddEditProgram::SaveToProfile(TProgramProfile &record, bool adding)
{
    record.HeaderName = txtShortcut->text().toStdString();
    CurrentType = typeOfCombo(cbProgramType->currentIndex());
    record.ProgramType = ProgramTypeFromInt(CurrentType);
    record.ProgramName.clear();
    record.Parameter.clear();
    record.Script.clear();
    switch (cbProgramType->currentIndex()) {
    case ctProgram:
        record.ProgramName = txtProgram->text().toStdString();
        record.Parameter = txtParameter->text().toStdString();
        break;
    case ctText: record.Script = memoLines(txtScript); break; // ScriptType stays as it was
    case ctScript:
        record.ScriptType = cbEngine->currentIndex();
        record.Script = memoLines(txtScript);
        break;
    default: break;
    }
    if (adding) record.Enabled = true;
}

// ---- type switching ---------------------------------------------------------------

void TFrmAddEditProgram::SetUIForProcessType()
{
    TraceMessage("In SetUIForProcessType - Item Selected " + std::to_string(cbProgramType->currentIndex()));
    const int index = comboOfType(CurrentType);
    if (index >= ctProgram && index <= ctScript && index != cbProgramType->currentIndex())
        cbProgramType->setCurrentIndex(index); // runs cbxProfileTypeChange
    else cbxProfileTypeChange();
}

void TFrmAddEditProgram::cbxProfileTypeChange()
{
    const int index = cbProgramType->currentIndex();
    TraceMessage("In cbxProfileTypeChange - Item Selected " + std::to_string(index));
    Notebook1->setCurrentIndex(index == ctProgram ? pgProgramPage : pgScriptPage);
    btTest->setVisible(index != ctText);
    cbEngine->setVisible(index == ctScript);
    btInsertCommand->setVisible(index == ctScript);
    btInsertKeyStroke->setVisible(index == ctText);
}

bool TFrmAddEditProgram::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1) {
        if (event->type() == QEvent::MouseButtonPress) Panel1MouseDown();
        else if (event->type() == QEvent::MouseButtonRelease) Panel1MouseUp();
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving a field for another field of the dialog (not for a menu or another window).
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool withinDialog = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (withinDialog && watched == cbProgramType && cbProgramType->currentIndex() == ctProgram)
            QTimer::singleShot(0, txtProgram, [this] { txtProgram->setFocus(Qt::OtherFocusReason); });
        else if (withinDialog && watched == txtParameter)
            QTimer::singleShot(0, btTest, [this] { btTest->setFocus(Qt::OtherFocusReason); });
    }
    return QDialog::eventFilter(watched, event);
}

// ---- validation -------------------------------------------------------------------

void TFrmAddEditProgram::Message(const char *text, int icon)
{
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), QString::fromLatin1(kAppTitle), MessageText(text),
                    QMessageBox::Ok, this);
    box.exec();
}

bool TFrmAddEditProgram::ValidateEntries()
{
    const std::string word = Trim(txtShortcut->text().toStdString());
    if (word.empty()) {
        Message(kEnterShortcutMessage, QMessageBox::NoIcon);
        txtShortcut->setFocus();
        return false;
    }
    const int p = FList ? FList->IndexOfHeaderName(word) : -1;
    if (p >= 0 && p != EditIndex) {
        Message(kDuplicateShortcutMessage, QMessageBox::NoIcon);
        txtShortcut->setFocus();
        return false;
    }
    const int index = cbProgramType->currentIndex();
    if ((index == ctText || index == ctScript) && Trim(txtScript->toPlainText().toStdString()).empty()) {
        Message(index == ctText ? kTextEmptyMessage : kScriptEmptyMessage, QMessageBox::NoIcon);
        txtScript->setFocus();
        return false;
    }
    if (index == ctProgram && Trim(txtProgram->text().toStdString()).empty()) {
        Message(kSelectProgramMessage, QMessageBox::NoIcon);
        txtProgram->setFocus();
        return false;
    }
    return true;
}

void TFrmAddEditProgram::btOkClick()
{
    if (ValidateEntries()) done(mrOk);
}

void TFrmAddEditProgram::reject()
{
    Timer1->stop();
    done(mrCancel);
}

// ---- the program's fields ---------------------------------------------------------

void TFrmAddEditProgram::btSelectFileClick()
{
    QFileDialog odlgProcessSelect(this);
    odlgProcessSelect.setObjectName(QStringLiteral("odlgProcessSelect"));
    odlgProcessSelect.setAcceptMode(QFileDialog::AcceptOpen);
    odlgProcessSelect.setFileMode(QFileDialog::ExistingFile);
    // Programs on this system carry no extension: every file is offered.
    odlgProcessSelect.setNameFilters({QStringLiteral("All Files (*)")});
    if (CurrentType == 1) odlgProcessSelect.selectFile(txtProgram->text());
    if (odlgProcessSelect.exec() != QDialog::Accepted || odlgProcessSelect.selectedFiles().isEmpty()) return;
    const QString file = odlgProcessSelect.selectedFiles().first();
    txtProgram->setText(file);
    TraceMessage("In btSelectFileClick - File Selected " + file.toStdString());
}

void TFrmAddEditProgram::btBuildInClick()
{
    const std::string command = PickInternalCommand();
    if (Trim(command).empty()) return;
    txtProgram->setText(QString::fromStdString(command));
    TraceMessage("In btBuildInClick - File Selected " + command);
}

void TFrmAddEditProgram::btHelpClick()
{
    if (FServices.Shell) FServices.Shell->Open(QvDataFile("QvrnDeza.html"), std::string()); // failure ignored
}

// ---- Test -------------------------------------------------------------------------

void TFrmAddEditProgram::btTestClick()
{
    try {
        switch (cbProgramType->currentIndex()) {
        case ctProgram: TestProgram(); break;
        case ctScript: TestScript(); break;
        default: break; // Text: the button is hidden
        }
    } catch (const std::exception &e) {
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppTitle), MessageText(e.what()), QMessageBox::Ok,
                        this);
        box.exec();
    }
}

TStartResult TFrmAddEditProgram::TestProgram()
{
    const std::string program = txtProgram->text().toStdString();
    const std::string trimmed = Trim(program);
    TStartResult result = kStartActionRan;
    if (StartsWithTextAscii(trimmed, "internal")) {
        if (IsAppOperation(program)) Message(kAppOperationUntestableMessage, QMessageBox::Information);
        else result = FServices.Internal ? FServices.Internal->ExecuteInternalCommand(program) : kStartNothingDone;
    } else if (trimmed.empty()) {
        Message(kNoProgramNameMessage, QMessageBox::Information);
    } else {
        // The text goes whole to the desktop: "a|b" alternatives are not split here.
        result = FServices.Shell ? FServices.Shell->Open(program, txtParameter->text().toStdString())
                                 : kStartNoAssociation;
    }
    std::string text;
    if (!StartResultText(result, text)) {
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppTitle),
                        MessageText(std::string(kProgramErrorMessage) + text), QMessageBox::Ok, this);
        box.exec();
    }
    return result;
}

void TFrmAddEditProgram::ScriptError(int line, int pos, const QString &source, const QString &description)
{
    FServices.Script.Messages->ShowMessage(ScriptErrorMessage(line, pos, source, description));
    txtScript->setFocus();
    const QTextBlock block = txtScript->document()->findBlockByNumber(line);
    if (block.isValid()) {
        QTextCursor cursor(block);
        txtScript->setTextCursor(cursor);
        txtScript->ensureCursorVisible();
    }
}

void TFrmAddEditProgram::TestScript()
{
    const QString code = txtScript->toPlainText();
    if (Trim(code.toStdString()).empty()) Message(kScriptShouldNotBeEmptyMessage, QMessageBox::Information);
    // The lines as a shortcut's are run, each ended by CR LF; a runaway script is stopped
    // after the same time limit as a shortcut's.
    QString text;
    for (const std::string &line : memoLines(txtScript)) text += QString::fromStdString(line) + QStringLiteral("\r\n");
    TScriptRunner runner(FServices.Script);
    std::string language;
    ScriptLanguageName(cbEngine->currentIndex(), language);
    runner.RunCode(QString::fromStdString(language), text,
                   [this](TActiveScriptSite &, int line, int pos, const QString &src, const QString &description) {
                       ScriptError(line, pos, src, description);
                   });
}

// ---- inserting into the memo ------------------------------------------------------

void TFrmAddEditProgram::InsertAtCaret(const std::string &text)
{
    txtScript->textCursor().insertText(QString::fromStdString(text));
}

void TFrmAddEditProgram::InsertStatement(TStatement statement)
{
    std::string value;
    if (statement == TStatement::SendString) {
        TFrmAdvancedText composer(this);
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
    InsertAtCaret(StatementText(statement, value));
}

void TFrmAddEditProgram::EnterMenuKey(const QAction *item)
{
    // A desktop may add "&" accelerators to menu captions: the first one is taken off.
    QString caption = item->text();
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp >= 0) caption.remove(amp, 1);
    InsertAtCaret(caption.toStdString());
}

void TFrmAddEditProgram::InsertAdvancedText()
{
    TFrmAdvancedText composer(this);
    if (composer.exec() == mrOk) InsertAtCaret(composer.ComposedText());
}

// ---- the ink panel ----------------------------------------------------------------

void TFrmAddEditProgram::Panel1MouseDown() { Timer1->stop(); }

void TFrmAddEditProgram::Panel1MouseUp()
{
    Timer1->stop();
    Timer1->start();
}

void TFrmAddEditProgram::Timer1Timer()
{
    Timer1->stop();
    try {
        if (FRecognizers.Count() == 0) return;
        TInk &ink = FCollector->Ink();
        const TInkStrokes strokes = ink.Strokes();
        const std::string text = strokes.ToString();
        if (!Trim(text).empty()) txtShortcut->setText(QString::fromStdString(text));
        if (!FCollector->CollectingInk()) {
            ink.DeleteStrokes(strokes);
            Panel1->update();
        }
    } catch (const std::exception &e) {
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppTitle), MessageText(e.what()), QMessageBox::Ok,
                        this);
        box.exec();
    }
}
