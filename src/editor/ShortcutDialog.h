#pragma once
// The add/edit dialog: one shortcut is created or changed. The word is typed or written
// with the pen on the dialog's ink panel; the type (Program, Text, Script) chooses the
// fields; Test tries the program or the script at once. The dialog never adds to or
// saves the list: it reads it only to refuse a second shortcut with the same word for the
// same applications, and it writes into the record only when the user confirms.
//   TShortcutDialog dialog(services, parent);
//   if (dialog.ShowModalAndAdd(*record, list)) { list.Add(std::move(record)); ... save }
#include "EditorServices.h"
#include "base/ModalResult.h"
#include "base/StartResults.h"

#include <QDialog>

#include "ink/InkTypes.h"

#include <memory>
#include <string>
#include <vector>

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
class TScriptSite;
class TInkCollector;
class TInkRecognizers;
class TShortcut;
class TShortcutList;
class IScriptMessages;

// Messages of the dialog (a lone CR, or CR LF, breaks the line).
inline constexpr const char *kEnterShortcutMessage = "Please enter a valid shortcut";
inline constexpr const char *kDuplicateShortcutMessage =
    "Another Short with this already exists.\rPlease choose another one.";
inline constexpr const char *kTextEmptyMessage = "Text is Empty";
inline constexpr const char *kScriptEmptyMessage = "Script is Empty";
inline constexpr const char *kSelectProgramMessage = "Please select a valid program";
inline constexpr const char *kAppOperationUntestableMessage = "Internal Commands cannot be tested from this dialog";
inline constexpr const char *kNoProgramNameMessage = "Please select a program name";
inline constexpr const char *kScriptShouldNotBeEmptyMessage = "Script should not be empty";
inline constexpr const char *kProgramErrorMessage = "Error executing the program.\r\n\r\nError Msg :\r\n";

// The statements of the "Insert Command" menu.
enum class TStatement { ShowMessage, Execute, SendString };
// The engines of the engine box: 0 VBScript, 1 JScript.
inline constexpr int kEngineVBScript = 0;
inline constexpr int kEngineJScript = 1;
// `value` as a string literal of the engine's language: VBScript doubles the quote
// characters (and joins line breaks in with vbCr and vbLf), JScript escapes quotes,
// backslashes and line breaks.
std::string ScriptStringLiteral(const std::string &value, int engine);
// The text a statement inserts for a value, the value written as a string literal of
// the engine's language.
std::string StatementText(TStatement statement, const std::string &value, int engine);
// The message a script error shows: "Error : ", the description, CR LF, "Line : ", the
// line counted from 1 as editors count it (`line` is the engine's zero-based line),
// " Column: ", the position, CR LF, "Source: " and the source line.
QString ScriptErrorMessage(int line, int pos, const QString &source, const QString &description);

class TShortcutDialog : public QDialog {
    Q_OBJECT
public:
    // Creates the ink panel's collector (bound to writingArea and enabled) with the dialog.
    explicit TShortcutDialog(const TEditorServices &services, QWidget *parent = nullptr);
    ~TShortcutDialog() override;

    // `record` is a fresh one (a new Key, possibly a preset type). True when confirmed;
    // the record is written only then.
    bool ShowModalAndAdd(TShortcut &record, TShortcutList &list);
    // `record` belongs to `list`; changed in place, and only when confirmed.
    bool ShowModalAndEdit(TShortcut &record, TShortcutList &list);

    // The dialog's steps, public for the window's tests.
    void LoadFromShortcut(const TShortcut &record);
    void SaveToShortcut(TShortcut &record, bool adding);
    void ShowPageForType();
    void onTypeChanged();
    // True when the entries may be confirmed; else shows the first failing rule's
    // message and focuses its field.
    bool ValidateEntries();
    void onOkClicked();
    void onBrowseClicked();
    void onBuiltInClicked();
    void onTestClicked();
    // The Program test: answers the start result it showed.
    TStartResult TestProgram();
    // The Script test: runs the memo's text in the chosen engine.
    void TestScript();
    void onHelpClicked();
    // Inserts at the memo's caret, replacing the selection.
    void InsertAtCaret(const std::string &text);
    // Inserts a statement after asking for its value.
    void InsertStatement(TStatement statement);
    // A key-code item of the key menu: inserts its caption without its first "&".
    void EnterMenuKey(const QAction *item);
    void InsertAdvancedText();
    // The applications picker: fills applicationsMenu with the applications that have
    // windows open now; choosing one adds its first name to applicationsEdit.
    void FillApplicationsMenu();
    // Adds an application id to applicationsEdit unless it is listed already.
    void AddApplicationId(const std::string &id);
    // The ink panel.
    void onPenDown();
    void onPenUp();
    void onPenRested();

    int CurrentType = 1; // 1 Program, 2 Text, 3 Script
    int EditIndex = -1;  // the edited record's place in the list; -1 while adding

    QLabel *writingAreaLabel;
    QWidget *writingArea;
    QLabel *inkKeptLabel; // says that the panel's ink is kept to learn the user's hand
    QLineEdit *wordEdit;
    QComboBox *typeCombo;
    QComboBox *engineCombo;
    QStackedWidget *pages;
    QWidget *programPage;
    QWidget *scriptPage;
    QLineEdit *programEdit;
    QPushButton *browseButton;
    QPushButton *builtInButton;
    QLineEdit *parameterEdit;
    QLineEdit *applicationsEdit; // "Only in these applications": ids separated by ";"
    QPushButton *applicationsButton;
    QMenu *applicationsMenu;
    QPlainTextEdit *scriptEdit;
    QPushButton *insertStatementButton;
    QPushButton *insertKeyButton;
    QPushButton *testButton;
    QPushButton *okButton;
    QPushButton *cancelButton;
    QPushButton *helpButton;
    QMenu *statementMenu; // the statement menu
    QMenu *keyMenu;       // the key menu
    QTimer *penRestTimer;

    TInkCollector &InkCollector() { return *FCollector; }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The inks written on the panel that are kept on Ok, at most.
    static constexpr size_t kMaxKeptInks = 5;
    // Keeps the inks written on the panel as samples of the word confirmed.
    void KeepWrittenInks();
    void BuildKeyMenu();
    void Message(const char *text, int icon);
    void ScriptError(int line, int pos, const QString &source, const QString &description);

    TEditorServices FServices;
    std::unique_ptr<IScriptMessages> FOwnMessages; // when the services bring none
    TInkRecognizers &FRecognizers;
    std::unique_ptr<TInkCollector> FCollector;
    TShortcutList *FList = nullptr;
    // The inks written on the panel, kept as samples of the final word on Ok (the last
    // kMaxKeptInks).
    std::vector<TInkStrokeList> FWrittenInks;
};
