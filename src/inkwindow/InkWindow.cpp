#include "InkWindow.h"
#include "Transparency.h"
#include "WindowPlacement.h"

#include "BuiltInCommands.h"
#include "CommandWordLists.h"
#include "FallbackGlyphs.h"
#include "base/InstalledData.h"
#include "base/StrUtil.h"
#include "diag/TraceChannel.h"
#include "diag/TraceTexts.h"
#include "editor/InkTeachingDialog.h"
#include "editor/ShortcutDialog.h"
#include "editor/ShortcutEditor.h"
#include "exec/KeySequence.h"
#include "platform/shell/DesktopEntries.h"
#include "platform/shell/IShell.h"
#include "platform/window/IFrontApplication.h"
#include "settings/MessageBox.h"
#include "settings/OptionsDialog.h"
#include "settings/UserDataFolder.h"
#include "store/Shortcut.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

bool IsBlankOrDot(const std::string &text)
{
    const std::string t = Trim(text);
    return t.empty() || t == ".";
}

namespace {

constexpr int kPanel2Width = 26;

// Changes whenever the file is replaced or rewritten; empty when there is no file.
std::string fileStamp(const std::string &file)
{
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0) return std::string();
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
}

} // namespace

TInkWindow::TInkWindow(const TInkWindowServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      FServices(services)
{
    setObjectName(QStringLiteral("FrmMainForm"));
    // Clicking or writing on the window never takes the keyboard focus, so keystrokes
    // of Text shortcuts reach the window the user was working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Never active, so the toolkit would show no tooltip on it: the status line's tooltip
    // says why a word failed, and the buttons' say what they do.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Base);
    resize(430, 156);

    writingArea = new QWidget(this);
    writingArea->setObjectName(QStringLiteral("writingArea"));
    writingArea->setCursor(Qt::CrossCursor);
    writingArea->installEventFilter(this);

    buttonPanel = new QWidget(this);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    auto makeButton = [this](const char *name, int top, const char *hint) {
        auto *b = new QToolButton(buttonPanel);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(2, top, 22, 21);
        b->setToolTip(QString::fromLatin1(hint));
        b->setAccessibleName(QString::fromLatin1(hint));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // The glyphs follow the background and the mode: ApplyInkColours and SetTipMode.
    addButton = makeButton("addButton", 2, "Add a new Command");
    optionsButton = makeButton("optionsButton", 24, "Show Options");
    editorButton = makeButton("editorButton", 47, "Open Commands");
    textModeButton = makeButton("textModeButton", 67, "Work like TIP");
    textModeButton->setCheckable(true);
    minimizeButton = makeButton("minimizeButton", 90, "Minimize to Tray");
    helpButton = makeButton("helpButton", 111, "Open Help file");
    connect(addButton, &QToolButton::clicked, this, [this] { onAddClicked(); });
    connect(optionsButton, &QToolButton::clicked, this, [this] { onOptionsClicked(); });
    connect(editorButton, &QToolButton::clicked, this, [this] { onEditorClicked(); });
    connect(textModeButton, &QToolButton::clicked, this, [this] { onTextModeClicked(); });
    connect(minimizeButton, &QToolButton::clicked, this, [this] { onMinimizeClicked(); });
    connect(helpButton, &QToolButton::clicked, this, [this] { onHelpClicked(); });

    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setSizeGripEnabled(true);
    statusBar->showMessage(QString::fromLatin1(kReadyText));
    statusBar->installEventFilter(this);

    penRestTimer = new QTimer(this);
    penRestTimer->setObjectName(QStringLiteral("penRestTimer"));
    penRestTimer->setTimerType(Qt::PreciseTimer); // the delay the user chose, not within 5 %
    connect(penRestTimer, &QTimer::timeout, this, [this] { onPenRested(); });

    trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("trayMenu"));
    showAction = trayMenu->addAction(QStringLiteral("Show Quorvane"), this, [this] { onShowChosen(); });
    trayMenu->setDefaultAction(showAction);
    centreAction =
        trayMenu->addAction(QStringLiteral("Show in Desktop Center"), this, [this] { onShowCentredChosen(); });
    trayMenu->addSeparator();
    addShortcutAction =
        trayMenu->addAction(QStringLiteral("Add a new Shortcut"), this, [this] { onAddShortcutChosen(); });
    editShortcutsAction =
        trayMenu->addAction(QStringLiteral("Edit Shortcut Commands"), this, [this] { onEditorClicked(); });
    teachAction = trayMenu->addAction(QStringLiteral("Teach the Pen Your Hand..."), this, [this] { onTeachChosen(); });
    trayMenu->addSeparator();
    optionsAction = trayMenu->addAction(QStringLiteral("Options"), this, [this] { onOptionsClicked(); });
    trayMenu->addSeparator();
    checkUpdateAction =
        trayMenu->addAction(QStringLiteral("Check for Update"), this, [this] { onCheckUpdateChosen(); });
    aboutAction = trayMenu->addAction(QStringLiteral("About"), this, [this] { onAboutChosen(); });
    trayMenu->addSeparator();
    exitAction = trayMenu->addAction(QStringLiteral("Exit"), this, [this] { onExitChosen(); });

    // The placement is in place before the window sets itself up.
    FPlacement = std::make_unique<TWindowPlacement>(*this, FServices.FrameExtents, OptionsFilePath());
    FPlacement->Restore();

    BuildControls();
}

TInkWindow::~TInkWindow()
{
    // Tear-down in order: the tray icon, then the ink, then the lists.
    delete trayIcon;
    trayIcon = nullptr;
    FInk.reset();
    FProfiles.reset();
    FPlacement.reset();
}

void TInkWindow::BuildControls()
{
    setWindowTitle(QString::fromLatin1(kAppTitle));

    // The program's icon when the program set one, else a drawn stand-in.
    const QIcon appIcon = QApplication::windowIcon().isNull() ? DrawnIcon(TGlyph::App) : QApplication::windowIcon();
    trayIcon = new QSystemTrayIcon(appIcon, this);
    trayIcon->setToolTip(QStringLiteral("%1 - Double click to Show").arg(QString::fromLatin1(kAppTitle)));
    trayIcon->setContextMenu(trayMenu);
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click (the activation of a status-notifier item) or a double click brings
        // the window back; the right click opens the context menu.
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) onShowChosen();
    });
    setWindowIcon(appIcon);
    // Shown from the start; it appears as soon as the desktop has a tray.
    trayIcon->show();

    MinimizingByClose = false;
    SessionEnding = false;
    SetTipMode(false);

    LoadOptions(FOptions);

    if (FServices.CreateInk) {
        try {
            FInk = FServices.CreateInk(writingArea);
        } catch (const std::exception &) {
            FInk.reset(); // no ink: every recognition reports that no recognizer is there
        }
    }

    ReloadProfiles();
    if (FServices.WatchProfiles) {
        // The file is watched for writes in place (an editor's save, ">", ">>"), and its
        // folder for a save that replaces it by renaming, deletes it or creates it. A
        // burst of changes is read once, when the writes have settled.
        FWatcher = new QFileSystemWatcher(this);
        FProfilesSettle = new QTimer(this);
        FProfilesSettle->setSingleShot(true);
        FProfilesSettle->setInterval(kProfilesSettleMs);
        connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { ProfilesFileTouched(); });
        connect(FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { ProfilesFileTouched(); });
        connect(FProfilesSettle, &QTimer::timeout, this, [this] {
            WatchProfilesFile(); // a replaced or re-created file is watched anew
            if (fileStamp(ProfilesFilePath()) != FProfilesStamp) ReloadProfiles();
        });
        WatchProfilesFile();
    }
    if (FServices.ReadApplications) {
        FAppWatcher = new QFileSystemWatcher(this);
        FAppSettle = new QTimer(this);
        FAppSettle->setSingleShot(true);
        FAppSettle->setInterval(kApplicationsSettleMs);
        connect(FAppWatcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &changed) {
            // A change in an applications folder, or one that has just been created (its
            // nearest existing parent was watched until then).
            const bool parentOnly = FAppParents.contains(changed);
            if (WatchApplicationFolders() || !parentOnly) FAppSettle->start();
        });
        connect(FAppSettle, &QTimer::timeout, this, [this] { ReloadApplicationWords(); });
        WatchApplicationFolders();
    }

    ApplyOptions();
}

void TInkWindow::ReloadApplicationWords()
{
    FApplicationWordsFor = FOptions.DirectlyExecute;
    if (!FInk) return;
    FInk->SetApplicationWords(FOptions.DirectlyExecute ? InstalledApplicationWords() : std::vector<std::string>());
    emit ApplicationWordsReloaded();
}

// ---- recognition ----------------------------------------------------------------

bool TInkWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == writingArea) {
        // The pen tip (or the left button); another button opens the window's menu.
        const bool pen = (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
                         static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        if (pen && event->type() == QEvent::MouseButtonPress) onPenDown();
        else if (pen) onPenUp();
    } else if (watched == statusBar && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ShowCorrections();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TInkWindow::onPenDown() { penRestTimer->stop(); }

void TInkWindow::onPenUp()
{
    penRestTimer->stop();
    penRestTimer->start();
}

void TInkWindow::onPenRested()
{
    penRestTimer->stop();
    RecognizeInk();
}

void TInkWindow::RecognizeInk()
{
    if (!FInk || FInk->RecognizerCount() == 0) {
        SetStatus(kNoRecognizerText);
        return;
    }
    NoteFrontApplication();
    const std::string text = FInk->RecognizeStrokes(FTipMode ? TRecognitionMode::Text : TRecognitionMode::Commands);
    FLastReadAsText = FTipMode;
    if (!IsBlankOrDot(text)) {
        SetStatus("Command : " + text);
        StartLaunch(text, FTipMode);
    } else if (Trim(text).empty()) {
        // Ink read as nothing at all (a tap read as "." is no attempt at a word).
        FLastReason.clear();
        statusBar->setToolTip(QString());
        SetStatus(kNotReadText);
    }
    if (!FInk->CollectingInk()) {
        FInk->DeleteStrokes();
        writingArea->update();
    }
}

void TInkWindow::NoteFrontApplication()
{
    FFrontApplication.clear();
    if (FServices.Applications && !FTipMode)
        FFrontApplication = FServices.Applications->FrontApplication(FWinId.load());
    FInk->SetFrontApplication(FFrontApplication);
}

void TInkWindow::ShowCorrections()
{
    const std::vector<std::string> readings = FInk ? FInk->LastAlternatives() : std::vector<std::string>();
    if (readings.empty() && FLastReason.empty()) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("correctionsMenu"));
    menu.setToolTipsVisible(true);
    if (!FLastReason.empty()) {
        // Why the last word failed, on top, wrapped to a readable width.
        auto *reason = new QLabel(QString::fromStdString(FLastReason), &menu);
        reason->setObjectName(QStringLiteral("correctionReason"));
        reason->setTextFormat(Qt::PlainText);
        reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
        reason->setContentsMargins(8, 4, 8, 4);
        const int widest = reason->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, reason->text()).width();
        const int width = std::min(widest + 18, reason->fontMetrics().averageCharWidth() * 60);
        reason->setWordWrap(true);
        reason->setFixedWidth(width);
        reason->setFixedHeight(reason->heightForWidth(width));
        auto *item = new QWidgetAction(&menu);
        item->setDefaultWidget(reason);
        item->setText(reason->text()); // what assistive tools read for the item
        menu.addAction(item);
        if (!readings.empty()) menu.addSeparator();
    }
    for (const std::string &r : readings) {
        QAction *a = menu.addAction(QString::fromStdString(r));
        a->setData(QString::fromStdString(r));
        a->setToolTip(QStringLiteral("Run \"%1\" and learn that you write it this way").arg(a->text()));
    }
    const QAction *chosen = menu.exec(statusBar->mapToGlobal(QPoint(0, 0)));
    if (chosen == nullptr || !chosen->data().isValid()) return;
    const std::string word = chosen->data().toString().toStdString();
    FInk->KeepLastInk(word);
    SetStatus("Command : " + word);
    StartLaunch(word, FLastReadAsText);
}

void TInkWindow::StartLaunch(const std::string &text, bool asText)
{
    FLastReason.clear(); // the reason of the word before does not belong to this one
    std::vector<TProfileSnapshot> lists;
    if (asText) {
        // Input Panel mode: the word is typed as literal text, followed by a space,
        // through a one-shortcut list that binds the word to that text.
        auto list = std::make_shared<TShortcutList>();
        auto typed = std::make_unique<TShortcut>();
        typed->HeaderName = text;
        typed->ProgramType = TProgramType::ptText;
        typed->Enabled = true;
        typed->Script = {LiteralKeys(text) + " "};
        list->Add(std::move(typed));
        lists.push_back(std::move(list));
    } else {
        lists = {FProfiles, BuiltInCommands()};
    }
    auto *thread = new TLaunchThread(text, std::move(lists), FServices.Launch);
    thread->InkWindow = this;
    thread->DirectlyExecute = asText ? false : FOptions.DirectlyExecute;
    if (!asText) thread->FrontApplication = FFrontApplication;
    QPointer<TInkWindow> self(this);
    thread->OnTerminate = [self, asText](TLaunchThread &done) {
        if (self) self->ShowCommandResult(done, asText);
    };
    thread->start();
}

void TInkWindow::ShowCommandResult(TLaunchThread &thread, bool typedAsText)
{
    // The status line keeps its fixed texts; why a word failed is in its tooltip and goes
    // to the debug viewer.
    const std::string reason = LaunchFailureReason(thread);
    FLastReason = reason;
    const std::string tip =
        FInk && !FInk->LastAlternatives().empty() ? reason + (reason.empty() ? "" : "\n") + kCorrectionHint : reason;
    statusBar->setToolTip(QString::fromStdString(tip));
    if (!thread.Succeeded)
        TraceMessage(reason.empty()
                         ? CommandOutcomeTrace(thread)
                         : CommandFailureTrace(thread.RecognizedText, thread.ResultCode == kStartNotFound, reason));
    if (thread.Succeeded) {
        SetStatus(typedAsText ? "Command : " + thread.RecognizedText + " - Ok" : CommandResultText(thread));
    } else {
        if (FOptions.PlaySound && FServices.Sound) {
            const std::string file = ResolveErrorWaveFile(FOptions.ErrorWaveFile);
            if (!file.empty()) FServices.Sound->Play(file);
        }
        SetStatus(CommandResultText(thread));
    }
    if (FOptions.ResetTwipAfterCommand) SetTipMode(false);
}

void TInkWindow::RunAppOperation(const std::string &operation)
{
    const std::string op = UpperAscii(Trim(operation));
    if (op == UpperAscii("Internal:Quorvane_Options")) onOptionsClicked();
    else if (op == UpperAscii("Internal:Quorvane_New_Command")) onAddShortcutChosen();
    else if (op == UpperAscii("Internal:Quorvane_Exit")) onExitChosen();
    else if (op == UpperAscii("Internal:Quorvane_Editor")) onEditorClicked();
    else if (op == UpperAscii("Internal:Quorvane_Update")) onCheckUpdateChosen();
}

void TInkWindow::ActivateNextWindow()
{
    if (FServices.Order) FServices.Order->ActivateNextWindow(FWinId.load());
}

void TInkWindow::SetStatus(const std::string &text) { statusBar->showMessage(QString::fromStdString(text)); }

QString TInkWindow::StatusText() const { return statusBar->currentMessage(); }

void TInkWindow::onTextModeClicked() { SetTipMode(!FTipMode); }

void TInkWindow::SetTipMode(bool on)
{
    FTipMode = on;
    if (!textModeButton) return;
    textModeButton->setChecked(on);
    const char *hint = on ? "Cancel Tablet PC Input Panel mode" : "Enable Tablet PC Input Panel mode";
    textModeButton->setIcon(on ? DrawnIcon(TGlyph::Stop, FToggleInk) : DrawnIcon(TGlyph::Write, FToggleInk));
    textModeButton->setToolTip(QString::fromLatin1(hint));
    textModeButton->setAccessibleName(QString::fromLatin1(hint));
}

// ---- the user's shortcuts -------------------------------------------------------

void TInkWindow::ReloadProfiles()
{
    // Launch threads keep the snapshot they were given; the new list is a new snapshot.
    const std::string file = ProfilesFilePath();
    FProfilesStamp = fileStamp(file);
    auto list = std::make_shared<TShortcutList>();
    list->LoadFromFile(file);
    FProfiles = std::move(list);
    if (FInk) FInk->SetUserShortcuts(FProfiles.get());
    emit ProfilesReloaded();
}

void TInkWindow::ProfilesFileTouched() { FProfilesSettle->start(); }

bool TInkWindow::WatchApplicationFolders()
{
    bool added = false;
    QStringList folders, parents;
    for (const std::string &name : DesktopEntryFolders()) {
        const QString folder = QString::fromStdString(name);
        if (QFileInfo(folder).isDir()) {
            folders << folder;
            if (!FAppWatcher->directories().contains(folder)) added = FAppWatcher->addPath(folder) || added;
            continue;
        }
        // Not there yet (often ~/.local/share/applications of a new account): its nearest
        // existing parent is watched so that the folder is seen when it is made.
        QDir parent(folder);
        while (!parent.isRoot() && !parent.exists()) parent.setPath(QFileInfo(parent.path()).path());
        parents << parent.path();
    }
    for (const QString &old : std::as_const(FAppParents))
        if (!parents.contains(old) && !folders.contains(old)) FAppWatcher->removePath(old);
    for (const QString &parent : std::as_const(parents))
        if (!FAppWatcher->directories().contains(parent)) FAppWatcher->addPath(parent);
    FAppParents = parents;
    return added;
}

void TInkWindow::WatchProfilesFile()
{
    const QString file = QString::fromStdString(ProfilesFilePath());
    const QString folder = QFileInfo(file).absolutePath();
    if (!FWatcher->directories().contains(folder)) FWatcher->addPath(folder);
    if (QFileInfo::exists(file) && !FWatcher->files().contains(file)) FWatcher->addPath(file);
}

// ---- appearance -----------------------------------------------------------------

void TInkWindow::ApplyOptions()
{
    // While a box or dialog is open the window stays out of the topmost band.
    SetWindowTopMost(FOptions.StayOnTop && FModalDepth == 0, true);
    SetTransparency(this, static_cast<std::uint8_t>(FOptions.Transparency & 0xFF));
    penRestTimer->setInterval(FOptions.Delay);
    FGradientHue = FOptions.EnableGradient ? GradientValues().GetValue(FOptions.GradientNumber) : -1;
    repaint();
    ApplyInkColours();
    // The applications' words follow DirectlyExecute; the first reading waits until the
    // window is up, so that it does not delay the start.
    if (FServices.ReadApplications && FApplicationWordsFor != FOptions.DirectlyExecute) {
        if (!FApplicationWordsFor) {
            FApplicationWordsFor = FOptions.DirectlyExecute;
            QTimer::singleShot(0, this, [this] { ReloadApplicationWords(); });
        } else {
            ReloadApplicationWords();
        }
    }
}

void TInkWindow::ApplyInkColours()
{
    const bool painted = FGradientHue != -1 && FGradientImageHue == FGradientHue && !FGradientImage.isNull();
    auto inkFor = [&](const QRect &area) {
        return painted ? ReadableInkOn(FGradientImage, area) : palette().color(QPalette::ButtonText);
    };
    // The side buttons with a glyph of their own (the toggle's glyph follows the mode).
    struct Glyphed {
        QToolButton *button;
        const char *themeName;
        TGlyph glyph;
    };
    const Glyphed glyphed[] = {
        {addButton, "list-add", TGlyph::Add},          {optionsButton, "preferences-system", TGlyph::Options},
        {editorButton, "document-open", TGlyph::Open}, {minimizeButton, "go-down", TGlyph::Minimize},
        {helpButton, "help-contents", TGlyph::Help},
    };
    const QColor status = inkFor(statusBar->geometry());
    const QColor toggle = inkFor(textModeButton->geometry().translated(buttonPanel->pos()));
    // The ink itself: over the gradient black or white, whichever reads on all of the
    // writing area; on the plain background the palette's text colour when it reads on
    // the window colour painted there, else black or white.
    QColor ink;
    if (painted) {
        ink = ReadableInkOn(FGradientImage, writingArea->geometry());
    } else {
        const QColor back = palette().color(QPalette::Window);
        ink = palette().color(QPalette::WindowText);
        if (ContrastRatio(ink, back) < 4.5)
            ink = ContrastRatio(Qt::black, back) >= ContrastRatio(Qt::white, back) ? QColor(Qt::black)
                                                                                   : QColor(Qt::white);
    }
    if (FInk) FInk->SetInkColour(ink.rgba());
    std::vector<QColor> inks;
    QString applied = QStringLiteral("%1 %2 %3").arg(painted).arg(status.rgb()).arg(toggle.rgb());
    for (const Glyphed &g : glyphed) {
        inks.push_back(inkFor(g.button->geometry().translated(buttonPanel->pos())));
        applied += QStringLiteral(" %1").arg(inks.back().rgb());
    }
    if (applied == FInkApplied) return;
    FInkApplied = applied;
    // Over the gradient every glyph is drawn in a colour that reads on it; on the plain
    // background the palette's colours and the icon theme's glyphs are used.
    QPalette p = painted ? statusBar->palette() : QPalette();
    if (painted) p.setColor(QPalette::WindowText, status);
    statusBar->setPalette(p);
    // Icon themes draw their settings icon for light backgrounds, often as a grey cog that
    // is lost on a dark one: there the drawn cog in the readable ink is used.
    const bool darkBack = qGray(palette().color(QPalette::Window).rgb()) < 128;
    for (size_t i = 0; i < std::size(glyphed); ++i) {
        const Glyphed &g = glyphed[i];
        const bool drawn = painted || (darkBack && g.glyph == TGlyph::Options);
        g.button->setIcon(drawn ? DrawnIcon(g.glyph, inks[i]) : ThemedIcon(g.themeName, g.glyph, inks[i]));
    }
    FToggleInk = toggle;
    SetTipMode(FTipMode);
}

void TInkWindow::ReloadOptions()
{
    LoadOptions(FOptions);
    ApplyOptions();
}

void TInkWindow::UseOptions(const TOptions &options)
{
    FOptions = options;
    ApplyOptions();
}

void TInkWindow::SetWindowTopMost(bool onTop, bool /*activate: the window never takes the focus*/)
{
    Qt::WindowFlags flags = windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changed in place, without re-creating (and so hiding) a shown window.
    overrideWindowFlags(flags);
    if (QWindow *w = windowHandle()) w->setFlags(flags);
}

void TInkWindow::LayoutControls()
{
    const int sbHeight = statusBar->sizeHint().height();
    const int w = width(), h = height();
    writingArea->setGeometry(0, 0, std::max(0, w - kPanel2Width), std::max(0, h - sbHeight));
    buttonPanel->setGeometry(std::max(0, w - kPanel2Width), 0, kPanel2Width, std::max(0, h - sbHeight));
    statusBar->setGeometry(0, h - sbHeight, w, sbHeight);
}

void TInkWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void TInkWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (FGradientHue == -1) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    // W and H are the window's outer size; parts of the figure beyond the client area
    // are clipped.
    const QSize frame = frameGeometry().size();
    if (FGradientImage.size() != size() || FGradientFrame != frame || FGradientImageHue != FGradientHue) {
        FGradientImage = QImage(size(), QImage::Format_RGB32);
        FGradientImage.fill(palette().window().color());
        HueTBChange(FGradientImage, PointsChange(frame.width(), frame.height()), FGradientHue);
        FGradientFrame = frame;
        FGradientImageHue = FGradientHue;
        ApplyInkColours(); // the children paint after this, with the new colours
    }
    painter.drawImage(0, 0, FGradientImage);
}

// ---- lifecycle ------------------------------------------------------------------

void TInkWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FWinId.store(static_cast<unsigned long>(winId()));
    if (!FShownOnce) {
        FShownOnce = true;
        FPlacement->FirstShow();
    }
}

void TInkWindow::contextMenuEvent(QContextMenuEvent *event)
{
    trayMenu->popup(event->globalPos());
    event->accept();
}

void TInkWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        FIsActive.store(isActiveWindow());
    } else if (event->type() == QEvent::PaletteChange && statusBar) {
        ApplyInkColours();
    } else if (event->type() == QEvent::WindowStateChange && (isMaximized() || isFullScreen())) {
        QTimer::singleShot(0, this, [this] { FPlacement->RefuseMaximized(); });
    } else if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayUsable() && !MinimizingByClose) {
        // The title bar's minimize button goes to the tray as well.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) onMinimizeClicked();
        });
    }
}

bool TInkWindow::TrayUsable() const
{
    return trayIcon && QSystemTrayIcon::isSystemTrayAvailable() && trayIcon->isVisible();
}

void TInkWindow::onMinimizeClicked() { MinimizeToTray(); }

void TInkWindow::MinimizeToTray()
{
    if (!TrayUsable()) {
        // Without a tray the window is minimized normally, never hidden out of reach.
        showMinimized();
        return;
    }
    hide();
    const QString restore = QStringLiteral("Double click on this icon to Maximize");
    const QString text = MinimizingByClose
                             ? QStringLiteral("As per Minimize on Close button Option, minimizing..\r") + restore
                             : restore;
    trayIcon->showMessage(QStringLiteral("%1 Minimized").arg(QString::fromLatin1(kAppTitle)), text,
                          QSystemTrayIcon::Information, 30000);
}

void TInkWindow::onShowChosen()
{
    showNormal();
    raise();
}

void TInkWindow::onShowCentredChosen()
{
    FPlacement->Centre();
    onShowChosen();
}

void TInkWindow::onHelpClicked()
{
    // A failure to open the help is not reported.
    if (FServices.Shell) FServices.Shell->Open(QvDataFile("QvrnDeza.html"), std::string());
}

void TInkWindow::EnterModal()
{
    if (FModalDepth++ == 0) SetWindowTopMost(false, false);
}

void TInkWindow::LeaveModal(bool handForeground)
{
    if (FModalDepth == 0 || --FModalDepth > 0) return;
    ApplyOptions();
    if (handForeground) ActivateNextWindow();
}

void TInkWindow::onAboutChosen()
{
    ShowMessageBox(nullptr, QMessageBox::Information, QString::fromLatin1(kAppTitle),
                   QStringLiteral("<b>%1</b> %2<br><br>Write a word with the pen or the mouse; when the pen "
                                  "rests, the word is recognized and the program, document, address, "
                                  "keystrokes or script bound to it run.")
                       .arg(QString::fromLatin1(kAppTitle), QCoreApplication::applicationVersion()),
                   QMessageBox::Ok, QMessageBox::NoButton, ModalRun(this), Qt::RichText);
}

// ---- dialogs of the buttons, the menu and the application operations ---------------

bool TInkWindow::DialogFree()
{
    if (!FOpenDialog) return true;
    FOpenDialog->raise();
    FOpenDialog->activateWindow();
    return false;
}

void TInkWindow::onOptionsClicked()
{
    if (!DialogFree()) return;
    // Out of the topmost band while the dialog is open; afterwards the options are applied
    // and the foreground goes to the window below.
    TModalScope scope(this, true);
    TOptionsDialog dialog;
    FOpenDialog = &dialog;
    dialog.ShowOptions(FOptions);
    TModalScope::Prepare(dialog);
    if (dialog.exec() == mrOk) {
        dialog.ReadOptions(FOptions);
        SaveOptions(FOptions);
    }
    LoadOptions(FOptions); // the file is the truth, also after Cancel
}

TEditorServices TInkWindow::EditorServices()
{
    TEditorServices s;
    s.Shell = FServices.Shell;
    s.Internal = FServices.Launch.Internal;
    s.Script.Shell = FServices.Launch.Shell ? FServices.Launch.Shell : FServices.Shell;
    s.Script.Internal = FServices.Launch.Internal;
    s.Script.Keys = FServices.Launch.Keys;
    s.Script.InkWindow = this;
    s.Script.Windows = FServices.Windows;
    s.Script.Folders = FServices.Folders;
    s.InkWords = TextInputWordLists(); // a new word is text: nothing pulls it onto a command word
    s.CommandWords = CommandDispatchWordLists(FProfiles.get());
    s.BuiltInWords = TeachableBuiltInWords();
    s.CheckForUpdates = FServices.CheckForUpdates;
    s.Applications = FServices.Applications;
    return s;
}

void TInkWindow::onTeachChosen()
{
    if (!DialogFree()) return;
    TModalScope scope(this, true);
    std::vector<std::string> words;
    if (FProfiles)
        for (int i = 0; i < FProfiles->Count(); ++i) words.push_back(FProfiles->Items(i)->HeaderName);
    const TEditorServices services = EditorServices();
    TInkTeachingDialog teach(services, words, services.BuiltInWords);
    FOpenDialog = &teach;
    TModalScope::Prepare(teach);
    teach.exec();
}

void TInkWindow::onAddClicked()
{
    if (!DialogFree()) return;
    TModalScope scope(this, true);
    {
        // A copy of the list: launch threads may be reading the current one.
        std::unique_ptr<TShortcutList> list = FProfiles ? FProfiles->Clone() : std::make_unique<TShortcutList>();
        auto record = TShortcut::CreateNew("", TProgramType::ptUnknown, "");
        TShortcutDialog dialog(EditorServices());
        FOpenDialog = &dialog;
        TModalScope::Prepare(dialog);
        if (dialog.ShowModalAndAdd(*record, *list)) {
            list->Add(std::move(record));
            const std::string file = ProfilesFilePath();
            SaveShortcutFile(nullptr, *list, file);
            FProfilesStamp = fileStamp(file); // this very change needs no reload
            FProfiles = std::move(list);
            if (FInk) FInk->SetUserShortcuts(FProfiles.get());
            TraceMessage("Profile Add - Current Count " + std::to_string(FProfiles->Count()));
        } else {
            TraceMessage("Profile Add - Cancelled - Count = " + std::to_string(list->Count()));
        }
    }
}

void TInkWindow::onEditorClicked()
{
    if (!DialogFree()) return;
    TModalScope scope(this, true);
    TShortcutEditor editor(EditorServices());
    FOpenDialog = &editor;
    TModalScope::Prepare(editor);
    editor.exec();
    ReloadProfiles(); // what the editor saved
}

void TInkWindow::onAddShortcutChosen()
{
    if (!DialogFree()) return;
    TModalScope scope(this, true);
    // Owned by the ink window, so that the add dialog stays above it.
    TShortcutEditor editor(EditorServices(), this);
    FOpenDialog = &editor;
    editor.addShortcutAction->trigger();
}

void TInkWindow::onCheckUpdateChosen()
{
    if (!DialogFree()) return;
    TModalScope scope(this, true);
    TShortcutEditor editor(EditorServices(), this);
    FOpenDialog = &editor;
    editor.checkUpdateAction->trigger();
}

bool TInkWindow::MayClose()
{
    if (SessionEnding || !FOptions.ConfirmOnExit) return true;
    return ShowMessageBox(nullptr, QMessageBox::Question, QString::fromLatin1(kAppTitle),
                          QStringLiteral("Do you want to close %1?").arg(QString::fromLatin1(kAppTitle)),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No, ModalRun(this)) == QMessageBox::Yes;
}

void TInkWindow::CloseDown() { FPlacement->Save(); }

void TInkWindow::onExitChosen()
{
    FCloseByCommand = true;
    close();
    FCloseByCommand = false;
}

void TInkWindow::EndSession()
{
    SessionEnding = true;
    if (!FClosed) onExitChosen();
}

void TInkWindow::closeEvent(QCloseEvent *event)
{
    if (FClosed) {
        event->accept();
        return;
    }
    if (!FCloseByCommand && FOptions.MinimizeToTray && !SessionEnding) {
        // The title bar's close button (any close the program did not ask for itself)
        // minimizes to the tray.
        MinimizingByClose = true;
        MinimizeToTray();
        MinimizingByClose = false;
        event->ignore();
        return;
    }
    if (!MayClose()) {
        event->ignore();
        return;
    }
    CloseDown();
    FClosed = true;
    if (trayIcon) trayIcon->hide();
    event->accept();
    emit Closed();
}
