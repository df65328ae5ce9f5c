// Program entry: the ink window, one per user and display.
#include "app/EndSignals.h"
#include "app/ProductIcon.h"
#include "app/ProgramServices.h"
#include "app/X11KeySender.h"
#include "base/CommandLine.h"
#include "base/InstalledData.h"
#include "base/StrUtil.h"
#include "diag/MemCheck.h"
#include "exec/KeySequence.h"
#include "exec/ModalHost.h"
#include "ink/InkProcess.h"
#include "ink/TInkRecognizers.h"
#include "inkwindow/InkPad.h"
#include "inkwindow/InkWindow.h"
#include "inkwindow/InstanceChannel.h"
#include "platform/sound/CanberraSound.h"
#include "platform/window/FrontApplication.h"
#include "platform/window/WindowOrder.h"
#include "settings/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const TProgramHelp kHelp{"quorvane", "usage: quorvane [--help | --version | /memcheck]\n",
                         "\nThe ink window: write a word on it with the pen or the mouse; when the pen rests,\n"
                         "the word is recognized and the program, document, address, keystrokes or script\n"
                         "bound to it run. One window runs per user and display: starting it again brings\n"
                         "the running window to the front. It needs an X display (XWayland on Wayland).\n"
                         "\n"
                         "  -h, --help   show this help and end\n"
                         "  --version    show the version and end\n"
                         "  /memcheck    write the memory blocks left at exit to quorvane-memcheck.log in the\n"
                         "               data folder (sanitizer builds; other builds say they cannot)\n"
                         "\n"
                         "The user's shortcuts and options are Profiles.plist and Options.ini in the\n"
                         "Quorvane folder of the documents folder, or of ~/.config (see the README).\n"
                         "Words can also be run from a terminal with quorvane-run WORD...\n"};

// The window takes no arguments but the leak checker's switch "/memcheck"; answers the
// exit status when the program is to end here (help, version, a usage error).
std::optional<int> parseArguments(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (SameTextAscii(argv[i], kMemCheckSwitch)) continue; // see StartMemCheck
        switch (ClassifyArg(argv[i])) {
        case TArgKind::Help: return PrintHelp(kHelp);
        case TArgKind::Version: return PrintVersion(kHelp);
        case TArgKind::Option: return UnknownOption(kHelp, argv[i]);
        case TArgKind::EndOfOptions:
            if (i + 1 == argc) return std::nullopt;
            return UsageError(kHelp, std::string("takes no arguments: ") + argv[i + 1]);
        case TArgKind::Operand: return UsageError(kHelp, std::string("takes no arguments: ") + argv[i]);
        }
    }
    return std::nullopt;
}

int gSignalPipe[2] = {-1, -1};
// How long the end of the program waits for a sequence being typed to let go of its keys.
constexpr std::chrono::milliseconds kKeyReleaseLimit{5000};

bool envSet(const char *name)
{
    const char *v = std::getenv(name);
    return v && *v;
}

// Chooses the platform before Qt starts; false (with a message) when there is no
// display to show the window on.
bool chooseDisplay(bool &onWayland)
{
    onWayland = false;
    if (envSet("QT_QPA_PLATFORM")) return true; // the caller chose
    if (envSet("WAYLAND_DISPLAY")) {
        // Stay-on-top, windows that take no focus and typed keys work for X11 windows
        // only: run through XWayland.
        onWayland = true;
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    if (!envSet("DISPLAY")) {
        std::fprintf(stderr,
                     "%s: no X display to show the window on (DISPLAY is not set).\n"
                     "Start it from a desktop session, or run words with quorvane-run.\n",
                     kAppTitle);
        return false;
    }
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "%s: cannot open the X display \"%s\".\n", kAppTitle, std::getenv("DISPLAY"));
        return false;
    }
    XCloseDisplay(d);
    return true;
}

// Tells the user once that keystrokes cannot reach Wayland-native windows.
void waylandNoticeOnce(IModalHost *host)
{
    const QString folder = QString::fromStdString(QvConfigFolder());
    const QString marker = folder + QStringLiteral("/wayland-notice-shown");
    if (QFile::exists(marker)) return;
    QDir().mkpath(folder);
    QFile f(marker);
    if (f.open(QIODevice::WriteOnly)) f.close();
    const char *text = "This desktop runs Wayland. Quorvane Deza runs through XWayland: programs, documents and "
                       "built-in commands work as usual, but keystrokes of Text shortcuts and of the Input Panel "
                       "mode reach X11 windows only, not Wayland-native ones.";
    std::fprintf(stderr, "%s: %s\n", kAppTitle, text);
    ShowMessageBox(nullptr, QMessageBox::Information, QString::fromLatin1(kAppTitle), QString::fromLatin1(text),
                   QMessageBox::Ok, QMessageBox::NoButton, ModalRun(host));
}

} // namespace

int main(int argc, char **argv)
{
    if (const auto status = parseArguments(argc, argv)) return *status;
    PrepareInkProcess(argv);
    StartMemCheck(argc, argv); // "/memcheck"
    bool onWayland = false;
    if (!chooseDisplay(onWayland)) return 1;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(QvVersion()));
    UseProductIdentity();
    // The window may be hidden in the tray; the program ends when the window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    TInstanceServer instance;
    if (!instance.ClaimOrSignal(InstanceSocketPath())) return 0; // the running window shows itself

    // The handwriting engine loads while the window comes up.
    DefaultInkRecognizers().StartInBackground();

    TProgramServices programServices;
    TCanberraSound sound;
    TX11WindowOrder windowOrder;
    TDesktopFrontApplication frontApplication;
    TInkWindowServices services;
    services.Order = &windowOrder;
    services.Applications = &frontApplication;
    services.Launch = programServices.Launch();
    services.Shell = &programServices.Shell();
    services.Windows = &programServices.Windows();
    services.Folders = &programServices.Folders();
    services.Sound = &sound;
    services.CreateInk = [](QWidget *surface) -> std::unique_ptr<IInkPad> {
        return std::make_unique<TCollectorInkPad>(surface, DefaultInkRecognizers());
    };
    services.FrameExtents = [](unsigned long window, int waitMs) -> std::optional<QMargins> {
        const auto e = FrameExtents(window, std::chrono::milliseconds(waitMs));
        if (!e) return std::nullopt;
        return QMargins(e->Left, e->Top, e->Right, e->Bottom);
    };
    TInkWindow window(services);
    programServices.SetInkWindow(&window); // scripts' App reaches the window's operations
    programServices.SetModalHost(&window); // and their boxes open above it

    QObject::connect(&window, &TInkWindow::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &TInstanceServer::ShowRequested, &window, &TInkWindow::onShowChosen,
                     Qt::QueuedConnection);
    QObject::connect(
        &instance, &TInstanceServer::AppOperationRequested, &window,
        [&window](const QString &op) { window.RunAppOperation(op.toStdString()); }, Qt::QueuedConnection);

    // Most desktops end a session with SIGTERM (SIGHUP when the terminal goes, SIGINT
    // for Ctrl+C): the keys being typed stop at once and are let go, the placement is
    // saved and no question is asked.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) == 0) {
        auto *notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
            char buf[16];
            [[maybe_unused]] const ssize_t n = read(gSignalPipe[0], buf, sizeof buf);
            window.EndSession();
        });
        CatchEndSignals(gSignalPipe[1]);
    }
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &window,
        [&window](QSessionManager &) {
            StopKeySequences();
            window.EndSession();
        },
        Qt::DirectConnection);

    window.show();
    if (onWayland) QTimer::singleShot(0, &window, [&window] { waylandNoticeOnce(&window); });
    const int status = app.exec();
    // Launch threads may still be typing: whatever the way out, no key stays held.
    TX11KeySender::StopAndRelease(kKeyReleaseLimit);
    return status;
}
