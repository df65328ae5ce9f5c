/*
 * Opens programs, files, folders and addresses on Linux. Open and OpenWord first normalise the
 * target, then try, in a fixed order: an address, a path, and then resolution by name. Anything
 * that is not a program to run goes to xdg-open. Programs start through start(), which OpenAndWait
 * redirects via a thread-local pointer so the child's pid is captured and waited for instead of
 * being detached. The restricted paths check EndsTheSession at each place a program is chosen and
 * record a failure reason through NoteFailureReason when they refuse.
 */
#include "LinuxShell.h"

#include "AppPaths.h"
#include "DesktopEntries.h"
#include "ProgramKinds.h"
#include "ShellWords.h"
#include "Spawn.h"
#include "Terminal.h"
#include "base/FailureReason.h"
#include "base/StartResults.h"
#include "base/StrUtil.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// xdg-open's exit status when the file or address does not exist.
constexpr int kXdgOpenFileNotFound = 2;

// Example: PATH "/usr/bin::/bin" gives {"/usr/bin", ".", "/bin"}. An unset PATH uses the built-in
// default list.
std::vector<std::string> pathDirs()
{
    const char *p = std::getenv("PATH");
    std::vector<std::string> dirs;
    std::string cur;
    for (const char *c = p ? p : "/usr/local/bin:/usr/bin:/bin";; ++c) {
        if (*c == ':' || *c == '\0') {
            dirs.push_back(cur.empty() ? "." : cur); // an empty entry means the current folder
            cur.clear();
            if (*c == '\0') break;
        } else {
            cur += *c;
        }
    }
    return dirs;
}

bool isRegular(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isExecutable(const std::string &p) { return isRegular(p) && access(p.c_str(), X_OK) == 0; }

enum class PathHit { None, Executable, NotExecutable };

// Looks for `name` in the PATH folders, exactly or without regard to ASCII case.
PathHit searchPath(const std::string &name, bool anyCase, std::string &found)
{
    bool sawNonExec = false;
    for (const auto &dir : pathDirs()) {
        std::vector<std::string> hits;
        if (!anyCase) {
            hits.push_back(dir + "/" + name);
        } else {
            std::error_code ec;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
                if (SameTextAscii(it->path().filename().string(), name)) hits.push_back(it->path().string());
        }
        for (const auto &h : hits) {
            if (isExecutable(h)) {
                found = h;
                return PathHit::Executable;
            }
            if (isRegular(h)) sawNonExec = true;
        }
    }
    return sawNonExec ? PathHit::NotExecutable : PathHit::None;
}

std::string expandHome(const std::string &t)
{
    // Only a leading "~/" is expanded; "~" alone and "~user/..." are left unchanged, as is "~/"
    // when HOME is unset or empty.
    if (t.rfind("~/", 0) == 0) {
        const char *home = std::getenv("HOME");
        if (home && *home) return std::string(home) + t.substr(1);
    }
    return t;
}

// Windows-style targets may come wrapped in one pair of quotation marks.
std::string unquote(const std::string &t)
{
    // Example: "\"my app\"" gives "my app". A single quotation mark is too short and is kept.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
    return t;
}

} // namespace

bool HasUrlScheme(const std::string &t)
{
    const auto colon = t.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(t[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        const char c = t[i];
        if (!(alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return false;
    }
    return true;
}

std::optional<std::string> TLinuxShell::FindExecutable(const std::string &name)
{
    std::string found;
    // A name containing a slash is a path, not a search-path name, so it is never looked up.
    if (name.find('/') == std::string::npos && searchPath(name, false, found) == PathHit::Executable) return found;
    return std::nullopt;
}

int TLinuxShell::Open(const std::string &rawTarget, const std::string &parameters)
{
    const std::string target = unquote(Trim(rawTarget));
    if (target.empty()) return kStartFileNotFound;
    const std::vector<std::string> args = SplitShellWords(parameters);

    // An address goes to the desktop before anything else. Any target containing a slash is then
    // treated as a path, so only bare words reach the name lookups below.
    if (HasUrlScheme(target)) return openWithDesktop(target);
    if (target.find('/') != std::string::npos) return openPath(expandHome(target), args);

    std::string found;
    // An exact match is tried first, so "Firefox" finds "firefox" only in the second pass. A
    // non-executable match ends the search with access denied, before the application-paths table
    // is consulted.
    for (bool anyCase : {false, true}) {
        switch (searchPath(target, anyCase, found)) {
        case PathHit::Executable: return startProgram(found, args);
        case PathHit::NotExecutable: return kStartAccessDenied;
        case PathHit::None: break;
        }
    }
    for (const auto &candidate : TAppPaths::Load().Candidates(target))
        if (auto exe = FindExecutable(candidate)) return start(*exe, args);
    if (auto entry = FindDesktopEntry(target)) {
        const int r = startEntry(*entry, args, false);
        // An entry whose program cannot be found falls through to the current folder check, while
        // any other result, success or error, is final.
        if (r != kStartFileNotFound) return r;
    }
    std::error_code ec;
    // Reached only when nothing on PATH, in the table or among desktop entries matched, so a bare
    // word reaches a file in the current folder last.
    if (fs::exists(target, ec)) return openPath("./" + target, args);
    return kStartFileNotFound;
}

namespace {
// Set by OpenAndWait on its own thread: the process that start() begins is left for it
// to wait for instead of being reaped in the background.
thread_local pid_t *tStartedForWait = nullptr;
} // namespace

int TLinuxShell::OpenAndWait(const std::string &target, const std::string &parameters, int &exitCode,
                             const std::function<bool()> &keepWaiting)
{
    pid_t pid = -1;
    int result;
    // Points start() at the local pid for the duration of Open. It is cleared on both the normal
    // and the exceptional path so later Open calls on this thread spawn detached again.
    tStartedForWait = &pid;
    try {
        result = Open(target, parameters);
    } catch (...) {
        tStartedForWait = nullptr;
        throw;
    }
    tStartedForWait = nullptr;
    exitCode = 0;
    // pid stays -1 when Open went to xdg-open or failed before spawning, so there is nothing to
    // wait for and exitCode stays 0.
    if (pid <= 0) return result;
    int status = 0;
    for (;;) {
        // Polls every 5 ms so keepWaiting can end the wait. r is 0 while the child still runs, and
        // EINTR just retries.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return result; // not ours to wait for after all
        if (keepWaiting && !keepWaiting()) {
            // The child is handed off for background reaping so it does not stay a zombie after
            // the wait is abandoned.
            ReapLater(pid);
            exitCode = -1;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Example: exit status 3 gives 3, and a child killed by signal 9 gives 137.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return result;
}

int TLinuxShell::OpenWord(const std::string &rawWord)
{
    // Unlike Open, a bare word is never searched on PATH. Only the table, shown desktop entries
    // and the current folder are tried.
    const std::string word = unquote(Trim(rawWord));
    if (word.empty()) return kStartFileNotFound;
    if (HasUrlScheme(word)) return openWithDesktop(word);
    if (word.find('/') != std::string::npos) return openPath(expandHome(word), {}, true);

    bool refused = false;
    // A candidate that would end the session is skipped and the next one is tried. The refusal is
    // reported only if nothing else below opens the word.
    for (const auto &candidate : TAppPaths::Load().Candidates(word)) {
        const auto exe = FindExecutable(candidate);
        if (!exe) continue;
        if (!EndsTheSession({*exe})) return start(*exe, {});
        refused = true;
    }
    // shownOnly keeps helper entries marked NoDisplay from being started by a word.
    if (auto entry = FindDesktopEntry(word, true)) {
        const int r = startEntry(*entry, {}, true);
        if (r != kStartFileNotFound) return r;
    }
    std::error_code ec;
    const std::string here = "./" + word;
    if (fs::exists(here, ec)) {
        // A file of that name in the current folder is opened, never run: the current
        // folder may be /usr/bin.
        if (fs::is_regular_file(here, ec) && access(here.c_str(), X_OK) == 0) {
            NoteFailureReason("the program " + fs::absolute(here, ec).lexically_normal().string() +
                              " in the current folder is not started by a word alone");
            return kStartFileNotFound;
        }
        return openPath(here, {}, true);
    }
    return refused ? refuseSessionEnder(word) : kStartFileNotFound;
}

// The session check runs on the expanded command and again on the resolved executable, so a
// program named without a path is also checked under its full path.
int TLinuxShell::startEntry(const TDesktopEntry &entry, const std::vector<std::string> &args, bool restricted)
{
    std::vector<std::string> cmd = DesktopEntryCommand(entry, args);
    if (cmd.empty()) return kStartFileNotFound;
    if (restricted && EndsTheSession(cmd)) return refuseSessionEnder(entry.Path);
    const std::string program = cmd.front();
    cmd.erase(cmd.begin());
    // A program given with a slash is used as written; if it does not exist, the spawn error is
    // turned into the result.
    std::optional<std::string> exe = program.find('/') != std::string::npos ? program : FindExecutable(program);
    if (!exe) return kStartFileNotFound;
    if (restricted && EndsTheSession({*exe})) return refuseSessionEnder(*exe);
    return entry.Terminal ? startInTerminal(*exe, cmd) : start(*exe, cmd);
}

int TLinuxShell::openPath(const std::string &path, const std::vector<std::string> &args, bool restricted)
{
    std::error_code ec;
    const auto st = fs::status(path, ec);
    // Example: a missing "/tmp/x" gives file not found (2), while "/nope/x", whose folder is
    // missing too, gives path not found (3).
    if (!fs::exists(st)) {
        const fs::path parent = fs::absolute(path, ec).parent_path();
        return fs::is_directory(parent, ec) ? kStartFileNotFound : kStartPathNotFound;
    }
    // Only an executable regular file is run. Folders, documents and non-executable files all go
    // to xdg-open.
    if (fs::is_regular_file(st) && access(path.c_str(), X_OK) == 0) {
        if (restricted && EndsTheSession({fs::absolute(path, ec).string()})) return refuseSessionEnder(path);
        return startProgram(path, args);
    }
    if (restricted && fs::path(path).extension() == ".desktop") {
        // Some desktops start an entry that is opened.
        const auto entry = ReadDesktopEntry(path);
        if (entry && EndsTheSession(entry->Exec)) return refuseSessionEnder(path);
    }
    return openWithDesktop(fs::absolute(path, ec).lexically_normal().string());
}

int TLinuxShell::refuseSessionEnder(const std::string &what)
{
    NoteFailureReason(what + " ends the session or the machine; only a shortcut may start it");
    return kStartAccessDenied;
}

// SpawnAndWait answers a negative errno on spawn failure, or kStillRunning when the opener
// outlasts OpenerWaitLimit, which counts as started. Any other nonzero exit status except
// xdg-open's not-found code counts as no association.
int TLinuxShell::openWithDesktop(const std::string &target)
{
    const auto opener = FindExecutable("xdg-open");
    if (!opener) return kStartNoAssociation;
    const int r = SpawnAndWait(*opener, {target}, OpenerWaitLimit);
    if (r < 0) return StartErrnoToResult(-r);
    if (r == 0 || r == kStillRunning) return kStartStarted;
    if (r == kXdgOpenFileNotFound) return kStartFileNotFound;
    return kStartNoAssociation; // no handler, or the handler failed
}

int TLinuxShell::start(const std::string &path, const std::vector<std::string> &args)
{
    // Inside OpenAndWait the child is left unreaped and its pid stored for the waiting loop.
    // Otherwise it is started detached.
    if (tStartedForWait != nullptr) {
        const int err = SpawnUnreaped(path, args, TSpawnOutput::Discard, *tStartedForWait);
        return err == 0 ? kStartStarted : StartErrnoToResult(err);
    }
    const int err = SpawnDetached(path, args);
    return err == 0 ? kStartStarted : StartErrnoToResult(err);
}

int TLinuxShell::startProgram(const std::string &path, const std::vector<std::string> &args)
{
    // Shell command lines are never put in a terminal. A desktop entry for the program decides
    // through its Terminal key, and without one IsTerminalProgram's answer stands.
    if (IsTerminalProgram(path) && !IsShellCommand(path, args)) {
        // A desktop entry for it knows best; without one the list decides.
        const auto entry = FindDesktopEntry(fs::path(path).filename().string());
        if (!entry || entry->Terminal) return startInTerminal(path, args);
    }
    return start(path, args);
}

int TLinuxShell::startInTerminal(const std::string &program, const std::vector<std::string> &args)
{
    const auto cmd = TerminalCommand(program, args);
    if (!cmd) {
        NoteFailureReason("no terminal emulator is installed to run " + program +
                          " in (x-terminal-emulator, or a program listed for cmd in AppPaths.conf)");
        return kStartNoAssociation;
    }
    // TerminalCommand answers the whole argument list, so its first word is the terminal emulator
    // that is started.
    return start(cmd->front(), std::vector<std::string>(cmd->begin() + 1, cmd->end()));
}
