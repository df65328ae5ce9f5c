#include "FMainForm.h"

#include "BuiltInCommands.h"
#include "FallbackGlyphs.h"
#include "base/DataDir.h"
#include "base/StrUtil.h"
#include "diag/DbugIntf.h"
#include "editor/FAddEditProgram.h"
#include "editor/FCommands.h"
#include "inkwindow/CommandWordLists.h"
#include "platform/shell/IShell.h"
#include "settings/CommonPath.h"
#include "settings/FOptions.h"
#include "settings/NiceSettings.h"
#include "store/UCmdProfiles.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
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

QPoint KeptInsideScreen(const QRect &screen, const QRect &frame)
{
    int x = std::min(frame.left(), screen.left() + screen.width() - frame.width());
    int y = std::min(frame.top(), screen.top() + screen.height() - frame.height());
    return QPoint(std::max(x, screen.left()), std::max(y, screen.top()));
}

namespace {

constexpr int kPanel2Width = 26;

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
    auto makeButton = [this](const char *name, int top, const char *hint, const QIcon &icon) {
        auto *b = new QToolButton(Panel2);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(2, top, 22, 21);
        b->setToolTip(QString::fromLatin1(hint));
        b->setAccessibleName(QString::fromLatin1(hint));
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    btAdd = makeButton("btAdd", 2, "Add a new Command", ThemedIcon("list-add", TGlyph::Add));
    btOptions = makeButton("btOptions", 24, "Show Options", ThemedIcon("preferences-system", TGlyph::Options));
    btOpen = makeButton("btOpen", 47, "Open Commands", ThemedIcon("document-open", TGlyph::Open));
    btToggle = makeButton("btToggle", 67, "Work like TIP", DrawnIcon(TGlyph::Write));
    btToggle->setCheckable(true);
    btMinimize = makeButton("btMinimize", 90, "Minimize to Tray", ThemedIcon("go-down", TGlyph::Minimize));
    btHelp = makeButton("btHelp", 111, "Open Help file", ThemedIcon("help-contents", TGlyph::Help));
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
    // the frame's; the client size follows once the frame is known (first show).
    FNiceSettings = std::make_unique<TNiceSettings>(this);
    FNiceSettings->StoreTarget = TStoreTarget::stIniFile;
    FNiceSettings->IniFile = OptionsFilePath();
    FNiceSettings->StoredProps = {"Left", "Top", "Width", "Height"};
    const QSize designSize = size();
    FNiceSettings->LoadSettings();
    if (size() != designSize && !size().isEmpty()) FRestored = size();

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
        // The folder is watched, not the file: a save replaces the file by renaming.
        const std::string folder = std::filesystem::path(ProfilesFilePath()).parent_path().string();
        if (!folder.empty()) {
            FWatcher = new QFileSystemWatcher(this);
            FWatcher->addPath(QString::fromStdString(folder));
            connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { ProfilesFolderChanged(); });
        }
    }

    ApplyOptions();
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
    btToggle->setIcon(on ? DrawnIcon(TGlyph::Stop) : DrawnIcon(TGlyph::Write));
    btToggle->setToolTip(QString::fromLatin1(hint));
    btToggle->setAccessibleName(QString::fromLatin1(hint));
}

// ---- the user's shortcuts -------------------------------------------------------

namespace {

// Changes whenever the file is replaced or rewritten; empty when there is no file.
std::string fileStamp(const std::string &file)
{
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0) return std::string();
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
}

} // namespace

void TFrmMainForm::ReloadProfiles()
{
    // Launch threads keep the snapshot they were given; the new list is a new snapshot.
    const std::string file = ProfilesFilePath();
    FProfilesStamp = fileStamp(file);
    auto list = std::make_shared<TProgramProfileList>();
    list->LoadFromFile(file);
    FProfiles = std::move(list);
    if (FInk) FInk->SetUserShortcuts(FProfiles.get());
}

void TFrmMainForm::ProfilesFolderChanged()
{
    if (fileStamp(ProfilesFilePath()) != FProfilesStamp) ReloadProfiles();
}

// ---- appearance -----------------------------------------------------------------

void TFrmMainForm::ApplyOptions()
{
    SetWindowTopMost(FOptions.StayOnTop, true);
    FTransparent.ApplyToOwner(static_cast<std::uint8_t>(FOptions.Transparency & 0xFF));
    Timer1->setInterval(FOptions.Delay);
    FGradientHue = FOptions.EnableGradient ? GradientValues().GetValue(FOptions.GradientNumber) : -1;
    repaint();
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
    PlaceAtFirstShow(QGuiApplication::platformName() == QLatin1String("xcb") ? 20 : 0);
}

void TFrmMainForm::PlaceAtFirstShow(int triesLeft)
{
    // Centred on the primary screen at the first show, with the restored size; the
    // restored position does not survive. The frame's margins are known only once the
    // window manager has framed the window, so this is repeated briefly until they are,
    // unless the window has been moved meanwhile by someone else.
    if (FPlacedAt && pos() != *FPlacedAt) return;
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
    const bool framed = !margins.isNull();
    if (FRestored && framed) {
        const QSize client = FRestored->shrunkBy(margins);
        if (client.width() > 0 && client.height() > 0) resize(client);
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(CentredOnScreen(screen->availableGeometry(), size().grownBy(margins)));
    FPlacedAt = pos();
    if (!framed && triesLeft > 0) QTimer::singleShot(25, this, [this, triesLeft] { PlaceAtFirstShow(triesLeft - 1); });
}

void TFrmMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        FIsActive.store(isActiveWindow());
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

namespace {

// The program's own dialogs block no other window, so the ink window stays usable
// while one is open; they stay above the topmost ink window.
void prepareDialog(QDialog &dialog)
{
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

int runDialog(QDialog &dialog)
{
    prepareDialog(dialog);
    return dialog.exec();
}

} // namespace

void TFrmMainForm::About1Click()
{
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kAppTitle),
                    QStringLiteral("<b>%1</b> %2<br><br>Write a word with the pen or the mouse; when the pen "
                                   "rests, the word is recognized and the program, document, address, "
                                   "keystrokes or script bound to it run.")
                        .arg(QString::fromLatin1(kAppTitle), QCoreApplication::applicationVersion()),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    runDialog(box);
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
    SetWindowTopMost(false, false);
    {
        TFrmOptions dialog;
        FOpenDialog = &dialog;
        dialog.ShowOptions(FOptions);
        if (runDialog(dialog) == mrOk) {
            dialog.ReadOptions(FOptions);
            SaveOptions(FOptions);
        }
        LoadOptions(FOptions); // the file is the truth, also after Cancel
    }
    ApplyOptions();
    ActivateNextWindow();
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
    s.InkWords = TextInputWordLists(); // a new word is text: nothing pulls it onto a command word
    s.CheckForUpdates = FServices.CheckForUpdates;
    return s;
}

void TFrmMainForm::btAddClick()
{
    if (!DialogFree()) return;
    SetWindowTopMost(false, false);
    {
        // A copy of the list: launch threads may be reading the current one.
        std::unique_ptr<TProgramProfileList> list =
            FProfiles ? FProfiles->Clone() : std::make_unique<TProgramProfileList>();
        auto record = TProgramProfile::CreateNew("", TProgramType::ptUnknown, "");
        TFrmAddEditProgram dialog(EditorServices());
        FOpenDialog = &dialog;
        prepareDialog(dialog);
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
    ApplyOptions();
    ActivateNextWindow();
}

void TFrmMainForm::btOpenClick()
{
    if (!DialogFree()) return;
    SetWindowTopMost(false, false);
    {
        TFrmCommandEditor editor(EditorServices());
        FOpenDialog = &editor;
        runDialog(editor);
        ReloadProfiles(); // what the editor saved
    }
    ApplyOptions();
    ActivateNextWindow();
}

void TFrmMainForm::AddanewShortcut1Click()
{
    if (!DialogFree()) return;
    // Owned by the ink window, so that the add dialog stays above it.
    TFrmCommandEditor editor(EditorServices(), this);
    FOpenDialog = &editor;
    editor.actAddProcessProfile->trigger();
}

void TFrmMainForm::CheckforUpdate1Click()
{
    if (!DialogFree()) return;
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
    return runDialog(box) == QMessageBox::Yes;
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
