// quorvane-run WORD...   runs each word as if it had been written on the ink window and
//                        prints the status line the window would show.
// quorvane-run --list    prints the list of built-in words.
// A word is matched against the user's shortcuts (the shortcut file) first and the
// built-in words second.
// With --console first, Script shortcuts print their messages to standard output
// instead of showing message boxes.
// SIGTERM, SIGINT and SIGHUP stop a Text shortcut being typed (its keys are let go) and
// end the program by the signal once the word's outcome is printed.
#include "app/EndSignals.h"
#include "app/ProgramServices.h"
#include "exec/ULaunchThread.h"
#include "inkwindow/BuiltInCommands.h"
#include "inkwindow/InstanceChannel.h"
#include "settings/CommonPath.h"
#include "settings/UOptions.h"
#include "store/UCmdProfiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/socket.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: quorvane-run [--console] WORD...\n       quorvane-run --list\n");
    return 64;
}

// Exit status of one word: 0 ok, 1 failed, 2 not found.
int runWord(const std::string &word, const TProfileSnapshot &userList, const TLaunchServices &services,
            IMainForm &window, bool directlyExecute)
{
    int status = 1;
    QEventLoop loop;
    auto *t = new TLaunchThread(word, {userList, BuiltInCommands()}, services);
    t->MainForm = &window; // application operations go to the running ink window
    t->DirectlyExecute = directlyExecute;
    t->OnTerminate = [&](TLaunchThread &done) {
        std::printf("%s\n", CommandResultText(done).c_str());
        std::fflush(stdout);
        status = done.Succeeded ? 0 : (done.ResultCode == kStartNotFound ? 2 : 1);
        loop.quit();
    };
    t->start();
    loop.exec();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    const bool console = argc > 1 && std::strcmp(argv[1], "--console") == 0;
    const char *display = std::getenv("DISPLAY");
    // Message boxes need a widget application, and that a display.
    std::unique_ptr<QCoreApplication> app;
    if (!console && display && *display) app = std::make_unique<QApplication>(argc, argv);
    else app = std::make_unique<QCoreApplication>(argc, argv);
    const int first = console ? 2 : 1;
    if (argc <= first) return usage();
    if (std::strcmp(argv[1], "--list") == 0) {
        if (argc != 2) return usage();
        for (const auto &line : CommandListLines()) std::printf("%s\n", line.c_str());
        return 0;
    }

    TProgramServices programServices(console);
    const TLaunchServices services = programServices.Launch();
    TRemoteMainForm window(InstanceSocketPath());

    auto user = std::make_shared<TProgramProfileList>();
    user->LoadFromFile(ProfilesFilePath());
    const TProfileSnapshot userList = std::move(user);
    // As in the window: with DirectlyExecute off a word that matches nothing is not
    // offered to the desktop.
    TOptions options;
    LoadOptions(options);

    // A signal is acted on from the event loop, so that one arriving while a script shows
    // a message box ends the program too.
    int signalPipe[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app.get());
        QObject::connect(notifier, &QSocketNotifier::activated, [] { EndAsSignalled(EndSignalReceived()); });
    }
    CatchEndSignals(signalPipe[1]);
    int result = 0;
    for (int i = first; i < argc; ++i) {
        const int status = runWord(argv[i], userList, services, window, options.DirectlyExecute);
        if (const int signal = EndSignalReceived()) EndAsSignalled(signal);
        if (status != 0 && result == 0) result = status;
    }
    return result;
}
