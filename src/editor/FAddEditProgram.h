#pragma once
// The add/edit dialog: one shortcut is created or changed. The word is typed or written
// with the pen on the dialog's ink panel; the type (Program, Text, Script) chooses the
// fields; Test tries the program or the script at once. The dialog never adds to or
// saves the list: it reads it only to refuse a second shortcut with the same word, and it
// writes into the record only when the user confirms.
//   TFrmAddEditProgram dialog(services, parent);
//   if (dialog.ShowModalAndAdd(*record, list)) { list.Add(std::move(record)); ... save }
#include "EditorServices.h"
#include "base/ModalResult.h"
#include "base/StartResults.h"

#include <QDialog>

#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QWidget;
class TActiveScriptSite;
class TInkCollector;
class TInkRecognizers;
class TProgramProfile;
class TProgramProfileList;
class IScriptMessages;

// Messages of the dialog (a lone CR, or CR LF, breaks the line).
inline constexpr const char *kEnterShortcutMessage = "Please enter a valid shortcut";
inline constexpr const char *kDuplicateShortcutMessage = "Another Short with this already exists.\rPlease choose another one.";
inline constexpr const char *kTextEmptyMessage = "Text is Empty";
inline constexpr const char *kScriptEmptyMessage = "Script is Empty";
inline constexpr const char *kSelectProgramMessage = "Please select a valid program";
inline constexpr const char *kAppOperationUntestableMessage = "Internal Commands cannot be tested from this dialog";
inline constexpr const char *kNoProgramNameMessage = "Please select a program name";
inline constexpr const char *kScriptShouldNotBeEmptyMessage = "Script should not be empty";
inline constexpr const char *kProgramErrorMessage = "Error executing the program.\r\n\r\nError Msg :\r\n";

// The statements of the "Insert Command" menu.
enum class TStatement { ShowMessage, Execute, SendString };
// The text a statement inserts for a value (inserted as typed, unescaped).
std::string StatementText(TStatement statement, const std::string &value);
// The message a script error shows: "Error : ", the description, CR LF, "Line : ", the
// zero-based line, " Column: ", the position, CR LF, "Source: " and the source line.
QString ScriptErrorMessage(int line, int pos, const QString &source, const QString &description);

class TFrmAddEditProgram : public QDialog {
    Q_OBJECT
public:
    // Creates the ink panel's collector (bound to Panel1 and enabled) with the dialog.
    explicit TFrmAddEditProgram(const TEditorServices &services, QWidget *parent = nullptr);
    ~TFrmAddEditProgram() override;

    // `record` is a fresh one (a new Key, possibly a preset type). True when confirmed;
    // the record is written only then.
    bool ShowModalAndAdd(TProgramProfile &record, TProgramProfileList &list);
    // `record` belongs to `list`; changed in place, and only when confirmed.
    bool ShowModalAndEdit(TProgramProfile &record, TProgramProfileList &list);

    // The dialog's steps, public for the window's tests.
    void LoadFromProfile(const TProgramProfile &record);
    void SaveToProfile(TProgramProfile &record, bool adding);
    void SetUIForProcessType();
    void cbxProfileTypeChange();
    // True when the entries may be confirmed; else shows the first failing rule's
    // message and focuses its field.
    bool ValidateEntries();
    void btOkClick();
    void btSelectFileClick();
    void btBuildInClick();
    void btTestClick();
    // The Program test: answers the start result it showed.
    TStartResult TestProgram();
    // The Script test: runs the memo's text in the chosen engine.
    void TestScript();
    void btHelpClick();
    // Inserts at the memo's caret, replacing the selection.
    void InsertAtCaret(const std::string &text);
    // Inserts a statement after asking for its value.
    void InsertStatement(TStatement statement);
    // A key-code item of the key menu: inserts its caption without its first "&".
    void EnterMenuKey(const QAction *item);
    void InsertAdvancedText();
    // The ink panel.
    void Panel1MouseDown();
    void Panel1MouseUp();
    void Timer1Timer();

    int CurrentType = 1; // 1 Program, 2 Text, 3 Script
    int EditIndex = -1;  // the edited record's place in the list; -1 while adding

    QLabel *lbPanel;
    QWidget *Panel1;
    QLineEdit *txtShortcut;
    QComboBox *cbProgramType;
    QComboBox *cbEngine;
    QStackedWidget *Notebook1;
    QWidget *pgProgram;
    QWidget *pgScript;
    QLineEdit *txtProgram;
    QPushButton *btSelect;
    QPushButton *btBuildIn;
    QLineEdit *txtParameter;
    QPlainTextEdit *txtScript;
    QPushButton *btInsertCommand;
    QPushButton *btInsertKeyStroke;
    QPushButton *btTest;
    QPushButton *btOk;
    QPushButton *btCancel;
    QPushButton *btHelp;
    QMenu *pmCommands; // the statement menu
    QMenu *pmKeys;     // the key menu
    QTimer *Timer1;

    TInkCollector &InkCollector() { return *FCollector; }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildKeyMenu();
    void Message(const char *text, int icon);
    void ScriptError(int line, int pos, const QString &source, const QString &description);

    TEditorServices FServices;
    std::unique_ptr<IScriptMessages> FOwnMessages; // when the services bring none
    TInkRecognizers &FRecognizers;
    std::unique_ptr<TInkCollector> FCollector;
    TProgramProfileList *FList = nullptr;
};
