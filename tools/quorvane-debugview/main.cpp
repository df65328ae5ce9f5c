// quorvane-debugview [--once N]
//
// The debug viewer: listens on the trace socket of this user's session and prints each
// trace text of Quorvane on standard output, after the local time it arrived
// ("14:03:07.512  Profile Add - Current Count 3"). The lines of a text of several lines
// follow, indented to the text's column. Control characters are shown as \xNN, so that
// no text can drive the terminal.
//
// The clear command prints the line "----- cleared -----" after the time; when standard
// output is a terminal, the screen and its scroll-back are cleared first.
//
// Messages of other users and messages that are not traces are left out, with a note
// on standard error. The viewer ends on SIGINT, SIGTERM or SIGHUP, when its output
// cannot be written, when its socket file is removed (the session's runtime folder was
// cleared) and, with --once N, after N messages (texts and clear commands).
//
// Exit status: 0 when it ended as asked, 1 when it could not listen or write, 2 for a
// wrong command line.
#include "base/CommandLine.h"
#include "diag/TraceChannel.h"
#include "platform/debugview/DebugViewSocket.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;

constexpr const char *kClearMarker = "----- cleared -----";
constexpr const char *kClearScreen = "\033[H\033[2J\033[3J";
constexpr int kReachableCheckMs = 1000;

const TProgramHelp kHelp = {"quorvane-debugview", "usage: quorvane-debugview [--once N]\n",
                            "\nPrints the trace texts of Quorvane, each after the time it arrived.\n"
                            "\n"
                            "  --once N      end after N messages\n"
                            "  -h, --help    show this help and end\n"
                            "  --version     show the version and end\n"
                            "\n"
                            "Exit status: 0 it ended as asked, 1 it could not listen or write, 2 a usage\n"
                            "error.\n"};

int gWakePipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(gWakePipe[1], &c, 1);
}

std::string timeStamp()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03ld  ", tm.tm_hour, tm.tm_min, tm.tm_sec, ts.tv_nsec / 1000000);
    return buf;
}

// The text as lines under a time stamp; CR LF, CR and LF all end a line.
std::string formatText(const std::string &stamp, const std::string &text)
{
    const std::string indent(stamp.size(), ' ');
    std::string out = stamp;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += '\n';
            out += indent;
        } else if (c < 0x20 && c != '\t') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else if (c == 0x7f) {
            out += "\\x7f";
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // A C1 control character in UTF-8, which some terminals act upon.
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\xc2\\x%02x", static_cast<unsigned char>(text[i + 1]));
            out += buf;
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '\n';
    return out;
}

bool writeOut(const std::string &s)
{
    return std::fwrite(s.data(), 1, s.size(), stdout) == s.size() && std::fflush(stdout) == 0;
}

// Parses "--once N" or "--once=N"; 0 when N is not a positive number.
long parseCount(const char *s)
{
    if (!s || !*s) return 0;
    char *end = nullptr;
    errno = 0;
    const long n = std::strtol(s, &end, 10);
    if (errno != 0 || *end != '\0' || n <= 0) return 0;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    long once = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--once" || a.rfind("--once=", 0) == 0) {
            const char *value = a == "--once" ? (i + 1 < argc ? argv[++i] : nullptr) : argv[i] + 7;
            once = parseCount(value);
            if (once == 0) return UsageError(kHelp, "--once needs a positive number");
            continue;
        }
        switch (ClassifyArg(argv[i])) {
        case TArgKind::Help: return PrintHelp(kHelp);
        case TArgKind::Version: return PrintVersion(kHelp);
        case TArgKind::Option: return UnknownOption(kHelp, a);
        case TArgKind::EndOfOptions:
            if (i + 1 == argc) continue;
            return UsageError(kHelp, std::string("takes no arguments: ") + argv[i + 1]);
        case TArgKind::Operand: return UsageError(kHelp, "takes no arguments: " + a);
        }
    }

    if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "quorvane-debugview: %s\n", std::strerror(errno));
        return kExitFailed;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a closed output shows as a failed write

    const std::string path = DebugViewSocketPath(true);
    if (path.empty()) {
        std::fprintf(stderr, "quorvane-debugview: no private folder for the socket: $XDG_RUNTIME_DIR is not a "
                             "folder of this user closed to others, and none could be made in the cache folder\n");
        return kExitFailed;
    }
    try {
        TDebugViewListener listener(path);
        std::fprintf(stderr, "quorvane-debugview: listening on %s (process %d)\n", path.c_str(),
                     static_cast<int>(getpid()));
        const bool terminal = isatty(STDOUT_FILENO);
        long count = 0;
        auto lastCheck = std::chrono::steady_clock::now();
        for (;;) {
            pollfd fds[2] = {{listener.Handle(), POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
            const int n = poll(fds, 2, kReachableCheckMs);
            if (n < 0 && errno != EINTR) {
                std::fprintf(stderr, "quorvane-debugview: %s\n", std::strerror(errno));
                return kExitFailed;
            }
            if (n > 0 && fds[1].revents) return kExitOk; // asked to end

            while (auto message = listener.Receive()) {
                if (!message->SameUser) {
                    std::fprintf(stderr, "quorvane-debugview: left out a message of user %lu\n",
                                 static_cast<unsigned long>(message->SenderUid));
                    continue;
                }
                const auto trace = ParseTracePayload(message->Bytes.data(), message->Bytes.size());
                if (!trace) {
                    std::fprintf(stderr, "quorvane-debugview: left out a message that is not a trace (%zu bytes)\n",
                                 message->Bytes.size());
                    continue;
                }
                std::string out;
                if (trace->Command == kTraceClear) {
                    out = (terminal ? std::string(kClearScreen) : std::string()) + timeStamp() + kClearMarker + "\n";
                } else if (trace->Command == kTraceShowText) {
                    out = formatText(timeStamp(), trace->Text);
                } else {
                    std::fprintf(stderr, "quorvane-debugview: left out a message with the unknown command %u\n",
                                 static_cast<unsigned>(trace->Command));
                    continue;
                }
                if (!writeOut(out)) return kExitFailed;
                if (once > 0 && ++count >= once) return kExitOk;
            }

            const auto now = std::chrono::steady_clock::now();
            if (now - lastCheck >= std::chrono::milliseconds(kReachableCheckMs)) {
                lastCheck = now;
                if (!listener.StillReachable()) {
                    std::fprintf(stderr, "quorvane-debugview: the socket %s is gone; ending\n", path.c_str());
                    return kExitOk;
                }
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quorvane-debugview: %s\n", e.what());
        return kExitFailed;
    }
}
