// Program entry: the ink window, one per user and display.
#include "app/EndSignals.h"
#include "app/ProgramServices.h"
#include "app/X11KeySender.h"
#include "base/DataDir.h"
#include "diag/MemCheck.h"
#include "exec/sndkey32.h"
#include "ink/InkProcess.h"
#include "ink/TInkRecognizers.h"
#include "inkwindow/FMainForm.h"
#include "inkwindow/InkPad.h"
#include "inkwindow/InstanceChannel.h"
#include "platform/sound/CanberraSound.h"
#include "platform/window/WindowOrder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace {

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
        std::fprintf(stderr, "%s: no X display to show the window on (DISPLAY is not set).\n"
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
void waylandNoticeOnce()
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
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kAppTitle), QString::fromLatin1(text),
                    QMessageBox::Ok, nullptr);
    box.setWindowModality(Qt::WindowModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}

} // namespace

int main(int argc, char **argv)
{
    PrepareInkProcess(argv);
    StartMemCheck(argc, argv); // "/memcheck"
    bool onWayland = false;
    if (!chooseDisplay(onWayland)) return 1;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    // The window may be hidden in the tray; the program ends when the window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    TInstanceServer instance;
    if (!instance.ClaimOrSignal(InstanceSocketPath())) return 0; // the running window shows itself

    // The handwriting engine loads while the window comes up.
    DefaultInkRecognizers().StartInBackground();

    TProgramServices programServices;
    TCanberraSound sound;
    TX11WindowOrder windowOrder;
    TMainFormServices services;
    services.Order = &windowOrder;
    services.Launch = programServices.Launch();
    services.Shell = &programServices.Shell();
    services.Sound = &sound;
    services.CreateInk = [](QWidget *surface) -> std::unique_ptr<IInkPad> {
        return std::make_unique<TCollectorInkPad>(surface, DefaultInkRecognizers());
    };
    TFrmMainForm window(services);
    programServices.SetMainForm(&window); // scripts' App reaches the window's operations

    QObject::connect(&window, &TFrmMainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &TInstanceServer::ShowRequested, &window, &TFrmMainForm::ShowQuorvane1Click,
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
    if (onWayland) QTimer::singleShot(0, &window, [] { waylandNoticeOnce(); });
    const int status = app.exec();
    // Launch threads may still be typing: whatever the way out, no key stays held.
    TX11KeySender::StopAndRelease(kKeyReleaseLimit);
    return status;
}
