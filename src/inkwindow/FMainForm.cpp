#include "FMainForm.h"

#include "BuiltInCommands.h"
#include "CommandWordLists.h"
#include "FallbackGlyphs.h"
#include "base/DataDir.h"
#include "base/StrUtil.h"
#include "diag/DbugIntf.h"
#include "diag/TraceTexts.h"
#include "editor/FAddEditProgram.h"
#include "editor/FCommands.h"
#include "inkwindow/CommandWordLists.h"
#include "platform/shell/DesktopEntries.h"
#include "platform/shell/IShell.h"
#include "settings/CommonPath.h"
#include "settings/FOptions.h"
#include "settings/NiceSettings.h"
#include "store/UCmdProfiles.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

bool IsBlankOrDot(const std::string &text)
{
    const std::string t = Trim(text);
    return t.empty() || t == ".";
}

std::string LiteralKeyText(const std::string &text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        switch (c) {
        case '+': case '^': case '%': case '~': case '(': case ')':
            out += '{';
            out += c;
            out += '}';
            break;
        case '{': out += "{{}"; break;
        case '}': out += "{}}"; break;
        default: out += c; break;
        }
    }
    return out;
}

QPoint CentredOnScreen(const QRect &screen, const QSize &frame)
{
    const QPoint centred(screen.left() + (screen.width() - frame.width()) / 2,
                         screen.top() + (screen.height() - frame.height()) / 2);
    return KeptInsideScreen(screen, QRect(centred, frame));
}

QSize SaneFrameSize(const QSize &stored, const QSize &screen)
{
    auto side = [](int v, int smallest, int screenSide) { return std::clamp(v, smallest, std::max(smallest, screenSide)); };
    return QSize(side(stored.width(), kMinFrameWidth, screen.width()), side(stored.height(), kMinFrameHeight, screen.height()));
}

QPoint KeptInsideScreen(const QRect &screen, const QRect &frame)
{
    int x = std::min(frame.left(), screen.left() + screen.width() - frame.width());
    int y = std::min(frame.top(), screen.top() + screen.height() - frame.height());
    return QPoint(std::max(x, screen.left()), std::max(y, screen.top()));
}

namespace {

constexpr int kPanel2Width = 26;
// Without the window manager's estimate of the frame, the first placement is repeated
// this often until the frame is known: on a busy machine framing a new window can take
// well over a second, and a window centred without its frame sits off centre for good.
constexpr int kFramePollMs = 25;
constexpr int kFramePollTries = 120;

// Changes whenever the file is replaced or rewritten; empty when there is no file.
std::string fileStamp(const std::string &file)
{
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0) return std::string();
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
}

} // namespace

TFrmMainForm::TFrmMainForm(const TMainFormServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      FServices(services),
      FTransparent(this)
{
    setObjectName(QStringLiteral("FrmMainForm"));
    // Clicking or writing on the window never takes the keyboard focus, so keystrokes
    // of Text shortcuts reach the window the user was working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Base);
    resize(430, 156);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setCursor(Qt::CrossCursor);
    Panel1->installEventFilter(this);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto makeButton = [this](const char *name, int top, const char *hint) {
        auto *b = new QToolButton(Panel2);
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
    btAdd = makeButton("btAdd", 2, "Add a new Command");
    btOptions = makeButton("btOptions", 24, "Show Options");
    btOpen = makeButton("btOpen", 47, "Open Commands");
    btToggle = makeButton("btToggle", 67, "Work like TIP");
    btToggle->setCheckable(true);
    btMinimize = makeButton("btMinimize", 90, "Minimize to Tray");
    btHelp = makeButton("btHelp", 111, "Open Help file");
    connect(btAdd, &QToolButton::clicked, this, [this] { btAddClick(); });
    connect(btOptions, &QToolButton::clicked, this, [this] { btOptionsClick(); });
    connect(btOpen, &QToolButton::clicked, this, [this] { btOpenClick(); });
    connect(btToggle, &QToolButton::clicked, this, [this] { btToggleClick(); });
    connect(btMinimize, &QToolButton::clicked, this, [this] { btMinimizeClick(); });
    connect(btHelp, &QToolButton::clicked, this, [this] { btHelpClick(); });

    sbMain = new QStatusBar(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    sbMain->setSizeGripEnabled(true);
    sbMain->showMessage(QString::fromLatin1(kReadyText));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer); // the delay the user chose, not within 5 %
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ShowQuorvane1 = PopupMenu1->addAction(QStringLiteral("Show Quorvane"), this, [this] { ShowQuorvane1Click(); });
    PopupMenu1->setDefaultAction(ShowQuorvane1);
    ShowinDesktopCenter1 = PopupMenu1->addAction(QStringLiteral("Show in Desktop Center"), this,
                                                 [this] { ShowinDesktopCenter1Click(); });
    PopupMenu1->addSeparator();
    AddanewShortcut1 =
        PopupMenu1->addAction(QStringLiteral("Add a new Shortcut"), this, [this] { AddanewShortcut1Click(); });
    EditShortcutCommands1 =
        PopupMenu1->addAction(QStringLiteral("Edit Shortcut Commands"), this, [this] { btOpenClick(); });
    PopupMenu1->addSeparator();
    Options1 = PopupMenu1->addAction(QStringLiteral("Options"), this, [this] { btOptionsClick(); });
    PopupMenu1->addSeparator();
    CheckforUpdate1 =
        PopupMenu1->addAction(QStringLiteral("Check for Update"), this, [this] { CheckforUpdate1Click(); });
    About1 = PopupMenu1->addAction(QStringLiteral("About"), this, [this] { About1Click(); });
    PopupMenu1->addSeparator();
    Exit1 = PopupMenu1->addAction(QStringLiteral("Exit"), this, [this] { btCloseClick(); });

    // The placement is in place before the window sets itself up. The stored size is
    // the frame's (outer); the client size follows once the frame is known (first show).
    // Only the four placement values are applied, and the size is kept on the screen.
    FNiceSettings = std::make_unique<TNiceSettings>(this);
    FNiceSettings->StoreTarget = TStoreTarget::stIniFile;
    FNiceSettings->IniFile = OptionsFilePath();
    FNiceSettings->StoredProps = {"Left", "Top", "Width", "Height"};
    FNiceSettings->OuterGeometry = [this] { return OuterGeometry(); };
    const QSize designSize = size();
    FNiceSettings->LoadSettings();
    if (size() != designSize && !size().isEmpty()) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        FRestored = screen ? SaneFrameSize(size(), screen->availableGeometry().size()) : size();
        resize(*FRestored); // never larger than the screen, even before the first show
    }

    FormCreate();
}

TFrmMainForm::~TFrmMainForm()
{
    // Tear-down in order: the tray icon, then the ink, then the lists.
    delete TrayIcon1;
    TrayIcon1 = nullptr;
    FInk.reset();
    FProfiles.reset();
    FNiceSettings.reset();
}

void TFrmMainForm::FormCreate()
{
    setWindowTitle(QString::fromLatin1(kAppTitle));

    TrayIcon1 = new QSystemTrayIcon(DrawnIcon(TGlyph::App), this);
    TrayIcon1->setToolTip(QStringLiteral("%1 - Double click to Show").arg(QString::fromLatin1(kAppTitle)));
    TrayIcon1->setContextMenu(PopupMenu1);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) ShowQuorvane1Click();
        else if (reason == QSystemTrayIcon::Trigger) PopupMenu1->popup(QCursor::pos());
    });
    setWindowIcon(DrawnIcon(TGlyph::App));
    // Shown from the start; it appears as soon as the desktop has a tray.
    TrayIcon1->show();

    MinimizingByClose = false;
    SessionEnding = false;
    SetTipMode(false);

    LoadOptions(FOptions);

    if (FServices.CreateInk) {
        try {
            FInk = FServices.CreateInk(Panel1);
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

void TFrmMainForm::ReloadApplicationWords()
{
    FApplicationWordsFor = FOptions.DirectlyExecute;
    if (!FInk) return;
    FInk->SetApplicationWords(FOptions.DirectlyExecute ? InstalledApplicationWords() : std::vector<std::string>());
    emit ApplicationWordsReloaded();
}

// ---- recognition ----------------------------------------------------------------

bool TFrmMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1) {
        if (event->type() == QEvent::MouseButtonPress) Panel1MouseDown();
        else if (event->type() == QEvent::MouseButtonRelease) Panel1MouseUp();
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmMainForm::Panel1MouseDown() { Timer1->stop(); }

void TFrmMainForm::Panel1MouseUp()
{
    Timer1->stop();
    Timer1->start();
}

void TFrmMainForm::Timer1Timer()
{
    Timer1->stop();
    RecognizeInk();
}

void TFrmMainForm::RecognizeInk()
{
    if (!FInk || FInk->RecognizerCount() == 0) {
        SetStatus(kNoRecognizerText);
        return;
    }
    const std::string text = FInk->RecognizeStrokes(FTipMode ? TRecognitionMode::Text : TRecognitionMode::Commands);
    if (!IsBlankOrDot(text)) {
        SetStatus("Command : " + text);
        StartLaunch(text);
    }
    if (!FInk->CollectingInk()) {
        FInk->DeleteStrokes();
        Panel1->update();
    }
}

void TFrmMainForm::StartLaunch(const std::string &text)
{
    std::vector<TProfileSnapshot> lists;
    const bool asText = FTipMode;
    if (asText) {
        // Input Panel mode: the word is typed as literal text, followed by a space,
        // through a one-shortcut list that binds the word to that text.
        auto list = std::make_shared<TProgramProfileList>();
        auto typed = std::make_unique<TProgramProfile>();
        typed->HeaderName = text;
        typed->ProgramType = TProgramType::ptText;
        typed->Enabled = true;
        typed->Script = {LiteralKeyText(text) + " "};
        list->Add(std::move(typed));
        lists.push_back(std::move(list));
    } else {
        lists = {FProfiles, BuiltInCommands()};
    }
    auto *thread = new TLaunchThread(text, std::move(lists), FServices.Launch);
    thread->MainForm = this;
    thread->DirectlyExecute = asText ? false : FOptions.DirectlyExecute;
    QPointer<TFrmMainForm> self(this);
    thread->OnTerminate = [self, asText](TLaunchThread &done) {
        if (self) self->ShowCommandResult(done, asText);
    };
    thread->start();
}

void TFrmMainForm::ShowCommandResult(TLaunchThread &thread, bool typedAsText)
{
    // The status line keeps its fixed texts; why a word failed is in its tooltip and goes
    // to the debug viewer.
    const std::string reason = LaunchFailureReason(thread);
    sbMain->setToolTip(QString::fromStdString(reason));
    if (!thread.Succeeded)
        TraceMessage(reason.empty() ? CommandOutcomeTrace(thread)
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

void TFrmMainForm::RunAppOperation(const std::string &operation)
{
    const std::string op = UpperAscii(Trim(operation));
    if (op == UpperAscii("Internal:Quorvane_Options")) btOptionsClick();
    else if (op == UpperAscii("Internal:Quorvane_New_Command")) AddanewShortcut1Click();
    else if (op == UpperAscii("Internal:Quorvane_Exit")) btCloseClick();
    else if (op == UpperAscii("Internal:Quorvane_Editor")) btOpenClick();
    else if (op == UpperAscii("Internal:Quorvane_Update")) CheckforUpdate1Click();
}

void TFrmMainForm::ActivateNextWindow()
{
    if (FServices.Order) FServices.Order->ActivateNextWindow(FWinId.load());
}

void TFrmMainForm::SetStatus(const std::string &text) { sbMain->showMessage(QString::fromStdString(text)); }

QString TFrmMainForm::StatusText() const { return sbMain->currentMessage(); }

void TFrmMainForm::btToggleClick() { SetTipMode(!FTipMode); }

void TFrmMainForm::SetTipMode(bool on)
{
    FTipMode = on;
    if (!btToggle) return;
    btToggle->setChecked(on);
    const char *hint = on ? "Cancel Tablet PC Input Panel mode" : "Enable Tablet PC Input Panel mode";
    btToggle->setIcon(on ? DrawnIcon(TGlyph::Stop, FToggleInk) : DrawnIcon(TGlyph::Write, FToggleInk));
    btToggle->setToolTip(QString::fromLatin1(hint));
    btToggle->setAccessibleName(QString::fromLatin1(hint));
}

// ---- the user's shortcuts -------------------------------------------------------

void TFrmMainForm::ReloadProfiles()
{
    // Launch threads keep the snapshot they were given; the new list is a new snapshot.
    const std::string file = ProfilesFilePath();
    FProfilesStamp = fileStamp(file);
    auto list = std::make_shared<TProgramProfileList>();
    list->LoadFromFile(file);
    FProfiles = std::move(list);
    if (FInk) FInk->SetUserShortcuts(FProfiles.get());
    emit ProfilesReloaded();
}

void TFrmMainForm::ProfilesFileTouched() { FProfilesSettle->start(); }

bool TFrmMainForm::WatchApplicationFolders()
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

void TFrmMainForm::WatchProfilesFile()
{
    const QString file = QString::fromStdString(ProfilesFilePath());
    const QString folder = QFileInfo(file).absolutePath();
    if (!FWatcher->directories().contains(folder)) FWatcher->addPath(folder);
    if (QFileInfo::exists(file) && !FWatcher->files().contains(file)) FWatcher->addPath(file);
}

// ---- appearance -----------------------------------------------------------------

void TFrmMainForm::ApplyOptions()
{
    // While a box or dialog is open the window stays out of the topmost band.
    SetWindowTopMost(FOptions.StayOnTop && FModalDepth == 0, true);
    FTransparent.ApplyToOwner(static_cast<std::uint8_t>(FOptions.Transparency & 0xFF));
    Timer1->setInterval(FOptions.Delay);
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

void TFrmMainForm::ApplyInkColours()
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
        {btAdd, "list-add", TGlyph::Add},           {btOptions, "preferences-system", TGlyph::Options},
        {btOpen, "document-open", TGlyph::Open},    {btMinimize, "go-down", TGlyph::Minimize},
        {btHelp, "help-contents", TGlyph::Help},
    };
    const QColor status = inkFor(sbMain->geometry());
    const QColor toggle = inkFor(btToggle->geometry().translated(Panel2->pos()));
    std::vector<QColor> inks;
    QString applied = QStringLiteral("%1 %2 %3").arg(painted).arg(status.rgb()).arg(toggle.rgb());
    for (const Glyphed &g : glyphed) {
        inks.push_back(inkFor(g.button->geometry().translated(Panel2->pos())));
        applied += QStringLiteral(" %1").arg(inks.back().rgb());
    }
    if (applied == FInkApplied) return;
    FInkApplied = applied;
    // Over the gradient every glyph is drawn in a colour that reads on it; on the plain
    // background the palette's colours and the icon theme's glyphs are used.
    QPalette p = painted ? sbMain->palette() : QPalette();
    if (painted) p.setColor(QPalette::WindowText, status);
    sbMain->setPalette(p);
    for (size_t i = 0; i < std::size(glyphed); ++i) {
        const Glyphed &g = glyphed[i];
        g.button->setIcon(painted ? DrawnIcon(g.glyph, inks[i]) : ThemedIcon(g.themeName, g.glyph, inks[i]));
    }
    FToggleInk = toggle;
    SetTipMode(FTipMode);
}

void TFrmMainForm::ReloadOptions()
{
    LoadOptions(FOptions);
    ApplyOptions();
}

void TFrmMainForm::UseOptions(const TOptions &options)
{
    FOptions = options;
    ApplyOptions();
}

void TFrmMainForm::SetWindowTopMost(bool onTop, bool /*activate: the window never takes the focus*/)
{
    Qt::WindowFlags flags = windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changed in place, without re-creating (and so hiding) a shown window.
    overrideWindowFlags(flags);
    if (QWindow *w = windowHandle()) w->setFlags(flags);
}

void TFrmMainForm::LayoutControls()
{
    const int sbHeight = sbMain->sizeHint().height();
    const int w = width(), h = height();
    Panel1->setGeometry(0, 0, std::max(0, w - kPanel2Width), std::max(0, h - sbHeight));
    Panel2->setGeometry(std::max(0, w - kPanel2Width), 0, kPanel2Width, std::max(0, h - sbHeight));
    sbMain->setGeometry(0, h - sbHeight, w, sbHeight);
}

void TFrmMainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void TFrmMainForm::paintEvent(QPaintEvent *)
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

void TFrmMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FWinId.store(static_cast<unsigned long>(winId()));
    if (!FShownOnce) {
        FShownOnce = true;
        FirstShow();
    }
}

void TFrmMainForm::FirstShow()
{
    // The window is not mapped yet: the window manager's estimate of its frame lets the
    // stored outer size become the client size exactly, with no visible correction.
    if (FServices.FrameExtents) FFrame = FServices.FrameExtents(static_cast<unsigned long>(winId()), 250);
    const bool learnLater = !FFrame && QGuiApplication::platformName() == QLatin1String("xcb");
    PlaceAtFirstShow(learnLater ? kFramePollTries : 0);
}

std::optional<QMargins> TFrmMainForm::FrameMarginsNow() const
{
    if (FServices.FrameExtents && FShownOnce)
        if (auto m = FServices.FrameExtents(static_cast<unsigned long>(winId()), 0)) return m;
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins qt(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                      outer.bottom() - inner.bottom());
    if (!qt.isNull()) return qt;
    return FFrame;
}

QRect TFrmMainForm::OuterGeometry() const
{
    const QMargins m = FrameMarginsNow().value_or(QMargins());
    return geometry().marginsAdded(m);
}

void TFrmMainForm::PlaceAtFirstShow(int triesLeft)
{
    // Centred on the primary screen at the first show, with the restored outer size; the
    // restored position does not survive. Without the window manager's estimate the
    // frame is known only once the window has been framed, so this is repeated briefly
    // until it is, unless the window has been moved or resized meanwhile by someone else.
    if (FPlacedClient && geometry() != *FPlacedClient) return;
    const std::optional<QMargins> known = FFrame ? FFrame : FrameMarginsNow();
    const QMargins margins = known.value_or(QMargins());
    QSize client = size();
    if (FRestored && known) {
        const QSize shrunk = FRestored->shrunkBy(margins);
        if (shrunk.width() > 0 && shrunk.height() > 0) client = shrunk;
    }
    QPoint at = pos();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        at = CentredOnScreen(screen->availableGeometry(), client.grownBy(margins)) + QPoint(margins.left(), margins.top());
    // The client area's own place: the frame goes around it.
    setGeometry(QRect(at, client));
    FPlacedClient = geometry();
    if (!known && triesLeft > 0)
        QTimer::singleShot(kFramePollMs, this, [this, triesLeft] { PlaceAtFirstShow(triesLeft - 1); });
}

void TFrmMainForm::RefuseMaximized()
{
    // The window has no maximize button; a window manager that offers one anyway (or a
    // tool asking for the state) does not get a topmost window covering the screen.
    const Qt::WindowStates state = windowState();
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

void TFrmMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        FIsActive.store(isActiveWindow());
    } else if (event->type() == QEvent::PaletteChange && sbMain) {
        ApplyInkColours();
    } else if (event->type() == QEvent::WindowStateChange && (isMaximized() || isFullScreen())) {
        QTimer::singleShot(0, this, [this] { RefuseMaximized(); });
    } else if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayUsable() && !MinimizingByClose) {
        // The title bar's minimize button goes to the tray as well.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) btMinimizeClick();
        });
    }
}

bool TFrmMainForm::TrayUsable() const
{
    return TrayIcon1 && QSystemTrayIcon::isSystemTrayAvailable() && TrayIcon1->isVisible();
}

void TFrmMainForm::btMinimizeClick() { MinimizeToTray(); }

void TFrmMainForm::MinimizeToTray()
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
    TrayIcon1->showMessage(QStringLiteral("%1 Minimized").arg(QString::fromLatin1(kAppTitle)), text,
                           QSystemTrayIcon::Information, 30000);
}

void TFrmMainForm::ShowQuorvane1Click()
{
    showNormal();
    raise();
}

void TFrmMainForm::ShowinDesktopCenter1Click()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(CentredOnScreen(screen->availableGeometry(), frameGeometry().size()));
    ShowQuorvane1Click();
}

void TFrmMainForm::btHelpClick()
{
    // A failure to open the help is not reported.
    if (FServices.Shell) FServices.Shell->Open(QvDataFile("QvrnDeza.html"), std::string());
}

void TFrmMainForm::EnterModal()
{
    if (FModalDepth++ == 0) SetWindowTopMost(false, false);
}

void TFrmMainForm::LeaveModal(bool handForeground)
{
    if (FModalDepth == 0 || --FModalDepth > 0) return;
    ApplyOptions();
    if (handForeground) ActivateNextWindow();
}

void TFrmMainForm::About1Click()
{
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kAppTitle),
                    QStringLiteral("<b>%1</b> %2<br><br>Write a word with the pen or the mouse; when the pen "
                                   "rests, the word is recognized and the program, document, address, "
                                   "keystrokes or script bound to it run.")
                        .arg(QString::fromLatin1(kAppTitle), QCoreApplication::applicationVersion()),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    ExecModal(box, this);
}

// ---- dialogs of the buttons, the menu and the application operations ---------------

bool TFrmMainForm::DialogFree()
{
    if (!FOpenDialog) return true;
    FOpenDialog->raise();
    FOpenDialog->activateWindow();
    return false;
}

void TFrmMainForm::btOptionsClick()
{
    if (!DialogFree()) return;
    // Out of the topmost band while the dialog is open; afterwards the options are applied
    // and the foreground goes to the window below.
    TModalScope scope(this, true);
    TFrmOptions dialog;
    FOpenDialog = &dialog;
    dialog.ShowOptions(FOptions);
    TModalScope::Prepare(dialog);
    if (dialog.exec() == mrOk) {
        dialog.ReadOptions(FOptions);
        SaveOptions(FOptions);
    }
    LoadOptions(FOptions); // the file is the truth, also after Cancel
}

TEditorServices TFrmMainForm::EditorServices()
{
    TEditorServices s;
    s.Shell = FServices.Shell;
    s.Internal = FServices.Launch.Internal;
    s.Script.Shell = FServices.Launch.Shell ? FServices.Launch.Shell : FServices.Shell;
    s.Script.Internal = FServices.Launch.Internal;
    s.Script.Keys = FServices.Launch.Keys;
    s.Script.MainForm = this;
    s.Script.Windows = FServices.Windows;
    s.Script.Folders = FServices.Folders;
    s.InkWords = TextInputWordLists(); // a new word is text: nothing pulls it onto a command word
    s.CheckForUpdates = FServices.CheckForUpdates;
    return s;
}

void TFrmMainForm::btAddClick()
{
    if (!DialogFree()) return;
    TModalScope scope(this, true);
    {
        // A copy of the list: launch threads may be reading the current one.
        std::unique_ptr<TProgramProfileList> list =
            FProfiles ? FProfiles->Clone() : std::make_unique<TProgramProfileList>();
        auto record = TProgramProfile::CreateNew("", TProgramType::ptUnknown, "");
        TFrmAddEditProgram dialog(EditorServices());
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

void TFrmMainForm::btOpenClick()
{
    if (!DialogFree()) return;
    TModalScope scope(this, true);
    TFrmCommandEditor editor(EditorServices());
    FOpenDialog = &editor;
    TModalScope::Prepare(editor);
    editor.exec();
    ReloadProfiles(); // what the editor saved
}

void TFrmMainForm::AddanewShortcut1Click()
{
    if (!DialogFree()) return;
    TModalScope scope(this, true);
    // Owned by the ink window, so that the add dialog stays above it.
    TFrmCommandEditor editor(EditorServices(), this);
    FOpenDialog = &editor;
    editor.actAddProcessProfile->trigger();
}

void TFrmMainForm::CheckforUpdate1Click()
{
    if (!DialogFree()) return;
    TModalScope scope(this, true);
    TFrmCommandEditor editor(EditorServices(), this);
    FOpenDialog = &editor;
    editor.actCheckForUpdates->trigger();
}

bool TFrmMainForm::FormCloseQuery()
{
    if (SessionEnding || !FOptions.ConfirmOnExit) return true;
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kAppTitle),
                    QStringLiteral("Do you want to close %1?").arg(QString::fromLatin1(kAppTitle)),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return ExecModal(box, this) == QMessageBox::Yes;
}

void TFrmMainForm::FormClose()
{
    if (FShownOnce) FNiceSettings->SaveSettings();
}

void TFrmMainForm::btCloseClick()
{
    FCloseByCommand = true;
    close();
    FCloseByCommand = false;
}

void TFrmMainForm::EndSession()
{
    SessionEnding = true;
    if (!FClosed) btCloseClick();
}

void TFrmMainForm::closeEvent(QCloseEvent *event)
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
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    FClosed = true;
    if (TrayIcon1) TrayIcon1->hide();
    event->accept();
    emit Closed();
}
