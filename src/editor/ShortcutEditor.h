#pragma once
// The shortcut editor: all shortcuts of the user, grouped by type (Programs, Text,
// Scripts), where the user adds, edits, deletes, finds, imports and exports them; it
// also opens the options dialog, the help page, the about box and the update check.
//
// The window works on a list of its own, loaded from the shortcut file when the window
// is created and saved to it after every change; a save that fails is reported to the
// user. Creating the window needs no user interaction, so the ink window can also
// create it hidden and run one action (Add, Check For Updates). The automatic update
// check (once every 30 days) starts one second after the window is first shown; a
// window that is never shown starts none.
#include "EditorServices.h"
#include "base/ModalResult.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TShortcut;
class TShortcutList;

// Texts of the editor.
inline constexpr const char *kEditorCaption = "Quorvane Editor";
inline constexpr const char *kNoItemsFound = "No Items Found";
// The shortcut's word takes the place of %s.
inline constexpr const char *kDeleteQuestion = "Do you want to delete the Selected Process profile \"%s\" ?";
inline constexpr const char *kImportedAllMessage = "Sucessfully Imported %d or %d items.";
inline constexpr const char *kImportedPartlyMessage =
    "Items Imported Partially. %d Duplicates found. %sImported Items : %d of %d";
// Every shortcut of the file was in the list already.
inline constexpr const char *kImportedNoneMessage =
    "Nothing Imported. %d Duplicates found. %sImported Items : %d of %d";
inline constexpr const char *kImportFailedMessage = "Import Failed. %s.";
inline constexpr const char *kExportFailedMessage = "Unable to save the settings file.\rError Msg\r";
// Shown when the shortcut file could not be written; the reason follows on a new line.
inline constexpr const char *kShortcutsNotSavedMessage = "Unable to save the shortcut file.";

// True when `s` has at least two characters and starts with "\\" or has ":" second, or
// is a path of this system (starts with "/").
bool IsFullPath(const std::string &s);
// The Operation column of a shortcut. A Program: the file-name part of a full path
// (after the last "\", "/" or ":"), else the ProgramName unchanged; also unchanged when
// that part is empty. Text: the keystrokes, "{ENTER}" between the lines. Script: its
// first line that is not blank, trimmed.
std::string OperationText(const TShortcut &p);
// The Applications column of a shortcut: its application ids separated by ";"; empty
// for a shortcut for every application.
std::string ApplicationsText(const TShortcut &p);
// The tree's column of the applications.
inline constexpr int kApplicationsColumn = 2;
// The name Export suggests for the copy of the shortcut file.
inline constexpr const char *kExportFileName = "Quorvane Shortcuts.plist";
// Where the user's own files are: the documents folder, else the home folder. The file
// dialogs of the editor start there.
QString DocumentsFolder();
// The question before a shortcut is deleted; it names the shortcut.
std::string DeleteQuestion(const TShortcut &p);
// The import's message box text for its outcome: `total` shortcuts in the file, `added`
// of them new, the others duplicates.
std::string ImportMessage(bool succeeded, int total, int added, const std::string &failure);
// Saves `list` to `file` in one piece; when that fails, tells the user why in a message
// box over `parent`. Answers whether the file was written.
bool SaveShortcutFile(QWidget *parent, TShortcutList &list, const std::string &file);

// The find dialog: modeless; each press of Find Next (or Enter) asks for one search.
// Whole word, match case and direction are offered but the search ignores them.
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr);
    QString FindText() const;

    QLineEdit *findEdit;
    QCheckBox *wholeWordBox;
    QCheckBox *matchCaseBox;
    QRadioButton *upButton;
    QRadioButton *downButton;
    QPushButton *findNextButton;
    QPushButton *cancelButton;

signals:
    void Find();
};

// How long a hint stays in the editor's status bar.
inline constexpr int kStatusHintMs = 8000;

class TShortcutEditor : public QDialog {
    Q_OBJECT
public:
    // Loads the shortcut file, builds the tree, expands the Programs group and focuses
    // its row.
    explicit TShortcutEditor(const TEditorServices &services, QWidget *parent = nullptr);
    ~TShortcutEditor() override;

    // Rebuilds the tree from the list, keeping each group's expanded state; afterwards no
    // row is focused. Writes and traces the status text.
    void RefreshTree();

    // Actions.
    void onAddShortcut();
    void onEditShortcut();
    void onDeleteShortcut();
    // The enabled state of Edit and Delete: follows the focused row; left as it was when
    // no row is focused.
    void UpdateEditActions();
    void onImport();
    void onExport();
    void onOptions();
    void onFind();
    // One find request of findDialog: the first shortcut whose word, program or
    // applications contain the text (ASCII case ignored) gets its row focused and scrolled into view; a
    // message says when none does. Answers the shortcut's list index, or -1.
    int FindNext();
    void onExpandAll();
    void onCollapseAll();
    void onHelp();
    void onAbout();
    void onCheckUpdate();
    // The teaching window for the words of the list, the selected shortcut's word first.
    void onTeach();

    // The list index of the first shortcut whose HeaderName, ProgramName or application
    // ids contain `text`, ASCII case ignored; -1 when none does.
    int FindShortcut(const std::string &text) const;

    TShortcutList &Profiles() { return *FList; }
    // The record a row refers to (a shortcut or a marker); null for no row.
    TShortcut *RecordOf(const QTreeWidgetItem *row) const;
    // The row of a shortcut; null when it has none.
    QTreeWidgetItem *RowOf(const TShortcut *record) const;
    // The group rows: Programs, Text, Scripts.
    QTreeWidgetItem *GroupRow(int group) const { return FGroupRows[static_cast<std::size_t>(group)]; }
    QString StatusText() const;
    // Orders the rows of each group by their applications (the heading of the
    // Applications column), or back in the list's order (nothing); rebuilds the tree.
    void SortByApplications(std::optional<Qt::SortOrder> order);
    std::optional<Qt::SortOrder> ApplicationsOrder() const { return FApplicationsOrder; }

    QMenuBar *menuBar;
    QMenu *fileMenu;
    QMenu *shortcutMenu;
    QMenu *helpMenu;
    QToolBar *toolBar;
    QTreeWidget *shortcutTree;
    QMenu *contextMenu;
    QStatusBar *statusBar;
    QLabel *statusTextLabel;
    QLabel *statusExtraLabel;
    QTimer *updateCheckTimer;
    TFindDialog *findDialog;

    QAction *addShortcutAction;
    QAction *editShortcutAction;
    QAction *deleteShortcutAction;
    QAction *exportAction;
    QAction *importAction;
    QAction *optionsAction;
    QAction *exitAction;
    QAction *findAction;
    QAction *expandAction;
    QAction *collapseAction;
    QAction *helpAction;
    QAction *checkUpdateAction;
    QAction *aboutAction;
    QAction *teachAction; // the teaching window

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    // Enter on the tree: edits the focused shortcut, or opens or closes a group.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when the focused row is a shortcut; otherwise the status bar says why `verb`
    // ("edit", "delete") has nothing to act on.
    bool FocusedShortcutOrSayWhy(const char *verb);
    // Moves the find dialog off the row it found, below it or else above it.
    void KeepRowClearOfFindDialog(QTreeWidgetItem *row);
    void BuildControls();
    // The window the editor's dialogs belong to: the editor when it is shown, else the
    // window that created it.
    QWidget *DialogParent();
    void Save();
    void ShowError(const std::exception &e);
    // Runs an action's handler; an error it raises is shown in a message box.
    void Guarded(void (TShortcutEditor::*handler)());

    TEditorServices FServices;
    std::unique_ptr<TShortcutList> FList;
    std::unique_ptr<TShortcut> FProgramsMarker, FTextMarker, FScriptsMarker, FNoItemsMarker;
    std::array<QTreeWidgetItem *, 3> FGroupRows{};
    bool FShownOnce = false;
    std::optional<Qt::SortOrder> FApplicationsOrder; // nothing: the list's order
};
