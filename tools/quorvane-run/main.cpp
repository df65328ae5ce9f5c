// quorvane-run WORD...   runs each word as if it had been written on the ink window and
//                        prints the status line the window would show; why a word
//                        failed goes to standard error.
// quorvane-run --list    prints the list of built-in words.
// quorvane-run --app ID WORD...   the same, as if the application ID had been in front.
// A word is matched against the user's shortcuts (the shortcut file) first and the
// built-in words second; with --app, that application's own shortcuts come first of all.
// With --console first, Script shortcuts print their messages to standard output
// instead of showing message boxes.
// SIGTERM, SIGINT and SIGHUP stop a Text shortcut being typed (its keys are let go) and
// end the program by the signal once the word's outcome is printed.
#include "app/EndSignals.h"
#include "app/ProductIcon.h"
#include "app/ProgramServices.h"
#include "base/CommandLine.h"
#include "base/StrUtil.h"
#include "exec/LaunchThread.h"
#include "inkwindow/BuiltInCommands.h"
#include "inkwindow/InstanceChannel.h"
#include "settings/Options.h"
#include "settings/UserDataFolder.h"
#include "store/Shortcut.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace {

const TProgramHelp kHelp{"quorvane-run",
                         "usage: quorvane-run [--console] [--app ID] [--] WORD...\n"
                         "       quorvane-run --list\n",
                         "\nRuns each word as if it had been written on the ink window and prints the status\n"
                         "line the window would show (\"Command : MAIL - Ok\"). Why a word failed goes to\n"
                         "standard error. Words are matched against the user's shortcuts first, then the\n"
                         "built-in words; a word that matches nothing is offered to the desktop (unless\n"
                         "DirectlyExecute is off in Options.ini). Operations of the ink window itself\n"
                         "(Internal:Quorvane_Exit...) go to the running window.\n"
                         "Shortcuts for particular applications (\"Applications=\" in Profiles.plist) apply\n"
                         "only with --app: the shortcuts for application ID come first, then those for\n"
                         "every application, then the built-in words.\n"
                         "\n"
                         "  --app ID     run the words as if application ID were in front: ID is matched,\n"
                         "               letter case ignored, with the ids a shortcut lists (an X11 window's\n"
                         "               WM_CLASS class or instance name, a Wayland app id)\n"
                         "  --console    scripts print their messages on standard output, no message boxes\n"
                         "  --list       print the built-in words and what they run\n"
                         "  -h, --help   show this help and end\n"
                         "  --version    show the version and end\n"
                         "  --          the words follow, even one that begins with \"-\"\n"
                         "\n"
                         "Exit status: 0 every word ran, 1 a word failed, 2 a word was not found (or a\n"
                         "usage error); the first word that did not succeed decides.\n"};

// Exit status of one word: 0 ok, 1 failed, 2 not found.
int runWord(const std::string &word, const TProfileSnapshot &userList, const TLaunchServices &services,
            IInkWindow &window, bool directlyExecute, const std::string &app)
{
    int status = 1;
    QEventLoop loop;
    auto *t = new TLaunchThread(word, {userList, BuiltInCommands()}, services);
    t->InkWindow = &window; // application operations go to the running ink window
    t->DirectlyExecute = directlyExecute;
    if (!app.empty()) t->FrontApplication = {app};
    t->OnTerminate = [&](TLaunchThread &done) {
        std::printf("%s\n", CommandResultText(done).c_str());
        std::fflush(stdout);
        for (const std::string &line : SplitByChar(LaunchFailureReason(done), '\n'))
            if (!line.empty()) std::fprintf(stderr, "quorvane-run: %s\n", line.c_str());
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
    bool console = false, list = false, optionsEnd = false;
    std::string appId;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (optionsEnd) {
            words.emplace_back(argv[i]);
            continue;
        }
        switch (ClassifyArg(argv[i])) {
        case TArgKind::Help: return PrintHelp(kHelp);
        case TArgKind::Version: return PrintVersion(kHelp);
        case TArgKind::EndOfOptions: optionsEnd = true; break;
        case TArgKind::Operand: words.emplace_back(argv[i]); break;
        case TArgKind::Option:
            if (std::strcmp(argv[i], "--console") == 0) console = true;
            else if (std::strcmp(argv[i], "--list") == 0) list = true;
            else if (std::strcmp(argv[i], "--app") == 0 || std::strncmp(argv[i], "--app=", 6) == 0) {
                const bool joined = argv[i][5] == '=';
                if (!joined && i + 1 >= argc) return UsageError(kHelp, "--app needs an application id");
                appId = Trim(joined ? argv[i] + 6 : argv[++i]);
                if (appId.empty() || appId.find(';') != std::string::npos)
                    return UsageError(kHelp, "--app needs one application id");
            } else return UnknownOption(kHelp, argv[i]);
            break;
        }
    }
    if (list) {
        if (!words.empty() || console || !appId.empty()) return UsageError(kHelp, "--list takes nothing else");
        for (const auto &line : CommandListLines()) std::printf("%s\n", line.c_str());
        return 0;
    }
    if (words.empty()) return UsageError(kHelp, "no word to run");

    const char *display = std::getenv("DISPLAY");
    // Message boxes need a widget application, and that a display.
    std::unique_ptr<QCoreApplication> app;
    if (!console && display && *display) {
        app = std::make_unique<QApplication>(argc, argv);
        UseProductIdentity();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    TProgramServices programServices(console);
    const TLaunchServices services = programServices.Launch();
    TRemoteMainForm window(InstanceSocketPath());

    auto user = std::make_shared<TShortcutList>();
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
    for (const std::string &word : words) {
        const int status = runWord(word, userList, services, window, options.DirectlyExecute, appId);
        if (const int signal = EndSignalReceived()) EndAsSignalled(signal);
        if (status != 0 && result == 0) result = status;
    }
    return result;
}
