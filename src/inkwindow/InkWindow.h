#pragma once
// The ink window: the user writes a word on it, the word is recognized when the pen has
// rested, and a launch thread carries it out; tray icon, menu, closing and looks.
#include "GradientPainter.h"
#include "InkWindowPorts.h"
#include "WindowPlacement.h"
#include "base/AppTitle.h"
#include "exec/LaunchServices.h"
#include "exec/LaunchThread.h"
#include "exec/ModalHost.h"
#include "platform/sound/IErrorSound.h"
#include "platform/window/IWindowOrder.h"
#include "settings/Options.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class IDesktopWindows;
class IFrontApplication;
class IKnownFolders;
class IShell;
class QFileSystemWatcher;
class QMenu;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class QAction;
struct TEditorServices;

inline constexpr const char *kReadyText = "Ready : Ink Your Command";
inline constexpr const char *kNoRecognizerText = "Error : No handwriting recognizers installed";
// The status line after ink that was read as no word at all (a scribble).
inline constexpr const char *kNotReadText = "Ink : Not read as a word";
// The status line's tooltip after a word was read with other possible readings.
inline constexpr const char *kCorrectionHint = "Click here if the word was read wrong: choose what you wrote";

// True when the text, trimmed, is empty or is exactly ".".
bool IsBlankOrDot(const std::string &text);

// What the window is built with; every pointer is borrowed and may be null.
struct TInkWindowServices {
    TLaunchServices Launch;
    IShell *Shell = nullptr;       // opens the help file
    IWindowOrder *Order = nullptr; // foreground hand-back
    IErrorSound *Sound = nullptr;
    // Which application the user is working in, for its own shortcuts, and the open
    // applications the add dialog offers; none known when null.
    IFrontApplication *Applications = nullptr;
    // What scripts run from the shortcut editor reach besides the executors.
    IDesktopWindows *Windows = nullptr;
    IKnownFolders *Folders = nullptr;
    // Creates the ink pad bound to the writing area; null or throwing means no ink.
    std::function<std::unique_ptr<IInkPad>(QWidget *surface)> CreateInk;
    bool WatchProfiles = true; // reload the shortcut list when its file changes
    // The update dialog over a parent window (the real one when empty; tests put a
    // stand-in here, since the real one asks the product's servers).
    std::function<void(QWidget *parent)> CheckForUpdates;
    // Give command recognition the installed applications' words while DirectlyExecute
    // is on: read after the window is up and again when the applications folders change.
    bool ReadApplications = true;
    // The window manager's frame around the window with this X id, waiting up to
    // `waitMs` for the window manager's estimate when it has set none yet; nothing when
    // unknown. Without it, the frame is learned from the toolkit once the window is shown.
    std::function<std::optional<QMargins>(unsigned long window, int waitMs)> FrameExtents;
};

class TInkWindow : public QWidget, public IInkWindow, public IModalHost {
    Q_OBJECT
public:
    explicit TInkWindow(const TInkWindowServices &services, QWidget *parent = nullptr);
    ~TInkWindow() override;

    // IInkWindow
    void RunAppOperation(const std::string &operation) override;
    bool IsForegroundWindow() override { return FIsActive.load(); }
    void ActivateNextWindow() override;

    // IModalHost: every box and dialog the program shows runs inside a TModalScope on
    // this window (exec/ModalHost.h), which takes the window out of the topmost band
    // while one is open.
    void EnterModal() override;
    void LeaveModal(bool handForeground) override;
    bool InModal() const { return FModalDepth > 0; }

    // Pipeline of the recognition.
    void onPenDown();
    void onPenUp();
    void onPenRested();
    void RecognizeInk();
    void ShowCommandResult(TLaunchThread &thread, bool typedAsText);
    // A click or tap on the status line after a word was read: a small panel with why the
    // last word failed (the status line's tooltip) above the next readings; the reading
    // chosen runs as if it had been read (typed in Input Panel mode, as the word was) and
    // the ink is kept as a sample of it. Nothing opens when there is neither.
    void ShowCorrections();

    // Appearance.
    void ApplyOptions();
    // Takes over a set of options and applies it to the window.
    void UseOptions(const TOptions &options);
    // Reloads the options from the settings file and applies them.
    void ReloadOptions();
    void SetWindowTopMost(bool onTop, bool activate);

    // Lifecycle and tray.
    void onTextModeClicked();
    void onMinimizeClicked();
    void onHelpClicked();
    // Closes through the exit question (the Exit menu item and the Exit operation).
    void onExitChosen();
    void onShowChosen();
    void onShowCentredChosen();
    void onAboutChosen();
    // The options dialog (the options button, the menu item "Options" and the operation
    // "Internal:Quorvane_Options"): the window leaves the topmost band, the dialog runs
    // filled from the window's options, Save writes them, the window reloads its options
    // from the file in every case, applies them and hands the foreground back.
    void onOptionsClicked();
    // The add dialog for a new shortcut of the window's list (the Add button): confirmed,
    // the shortcut is in the list and the shortcut file at once.
    void onAddClicked();
    // The shortcut editor, shown modally (the Open button, the menu item "Edit Shortcut
    // Commands" and the operation "Internal:Quorvane_Editor"); the list is then reloaded
    // from the shortcut file.
    void onEditorClicked();
    // A new shortcut through a hidden editor's Add (the menu item "Add a new Shortcut"
    // and the operation "Internal:Quorvane_New_Command"); the editor saves the file.
    void onAddShortcutChosen();
    // The update check through a hidden editor's Check For Updates (the menu item "Check
    // for Update" and the operation "Internal:Quorvane_Update").
    void onCheckUpdateChosen();
    // The teaching window (the menu item "Teach the Pen Your Hand...").
    void onTeachChosen();
    // The session is ending (log-out, SIGTERM, SIGHUP): close without the question.
    void EndSession();
    bool MayClose();
    void CloseDown();

    QString StatusText() const;
    bool TipMode() const { return FTipMode; }
    int GradientHue() const { return FGradientHue; }
    const TOptions &Options() const { return FOptions; }
    TProfileSnapshot Profiles() const { return FProfiles; }
    void ReloadProfiles();
    // How long the shortcut file must stay unchanged before a change is read.
    static constexpr int kProfilesSettleMs = 250;
    // How long the applications folders must stay unchanged before they are read again.
    static constexpr int kApplicationsSettleMs = 1000;
    // Reads the installed applications' words again and hands them to the ink (none while
    // DirectlyExecute is off).
    void ReloadApplicationWords();
    // Watches the applications folders, or the nearest existing parent of one that is not
    // there yet; true when an applications folder was newly added.
    bool WatchApplicationFolders();

    // Controls, named as in the window's design.
    QWidget *writingArea = nullptr;
    QWidget *buttonPanel = nullptr;
    QToolButton *addButton = nullptr;
    QToolButton *optionsButton = nullptr;
    QToolButton *editorButton = nullptr;
    QToolButton *textModeButton = nullptr;
    QToolButton *minimizeButton = nullptr;
    QToolButton *helpButton = nullptr;
    QStatusBar *statusBar = nullptr;
    QMenu *trayMenu = nullptr;
    QAction *teachAction = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    QTimer *penRestTimer = nullptr;
    QAction *showAction = nullptr;
    QAction *centreAction = nullptr;
    QAction *addShortcutAction = nullptr;
    QAction *editShortcutsAction = nullptr;
    QAction *optionsAction = nullptr;
    QAction *checkUpdateAction = nullptr;
    QAction *aboutAction = nullptr;
    QAction *exitAction = nullptr;

signals:
    // The window has closed for good; the program ends.
    void Closed();
    // The shortcut list was read from the file again.
    void ProfilesReloaded();
    // The installed applications' words were handed to the ink again.
    void ApplicationWordsReloaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The window's own menu (the tray menu), so that Exit is reachable without a tray.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void BuildControls();
    void LayoutControls();
    void SetTipMode(bool on);
    void SetStatus(const std::string &text);
    void MinimizeToTray();
    bool TrayUsable() const;
    void StartLaunch(const std::string &text, bool asText);
    // Asks which application is in front and tells the ink (before a recognition).
    void NoteFrontApplication();
    void ProfilesFileTouched();
    void WatchProfilesFile();
    // False while one of the dialogs of the window's buttons, menu items and operations
    // is open (a second one would work on the same files); it is then raised instead.
    bool DialogFree();
    // What the editor and the add dialog work with: the window's executors, and the
    // window itself for a tested script's App.
    TEditorServices EditorServices();

    QPointer<QWidget> FOpenDialog;
    // Gives the status text and the side buttons' glyphs colours that read on what is
    // behind them: the painted gradient's, or the palette's on the plain background.
    void ApplyInkColours();

    TInkWindowServices FServices;
    TOptions FOptions;
    std::unique_ptr<TWindowPlacement> FPlacement;
    std::unique_ptr<IInkPad> FInk;
    TProfileSnapshot FProfiles;
    std::vector<std::string> FFrontApplication; // the names of the application in front at the last recognition
    QFileSystemWatcher *FWatcher = nullptr;
    QTimer *FProfilesSettle = nullptr;
    QFileSystemWatcher *FAppWatcher = nullptr;
    QTimer *FAppSettle = nullptr;
    QStringList FAppParents;                  // watched in place of applications folders not yet made
    std::optional<bool> FApplicationWordsFor; // the DirectlyExecute the words were last given for
    std::string FProfilesStamp;
    bool FLastReadAsText = false; // the mode of the last word read, for its corrections
    std::string FLastReason;      // why the last word failed; empty after a success

    int FGradientHue = -1;
    QImage FGradientImage;
    QSize FGradientFrame;
    int FGradientImageHue = -2;
    QString FInkApplied;           // what ApplyInkColours last applied
    QColor FToggleInk{60, 60, 60}; // the toggle button's glyph colour

    bool FTipMode = false;
    bool SessionEnding = false;
    bool MinimizingByClose = false;
    bool FShownOnce = false;
    bool FClosed = false;
    bool FCloseByCommand = false;
    int FModalDepth = 0;
    std::atomic<bool> FIsActive{false};
    std::atomic<unsigned long> FWinId{0};
};
