#pragma once
#include "platform/shell/IShell.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct TDesktopEntry;

// The desktop's "open" on Linux, resolving a target the way the Windows shell would:
//  1. a target with a URL scheme (https:, mailto:, file:...) goes to the desktop's
//     default handler, xdg-open found on PATH;
//  2. a target containing "/" (a leading ~/ expanded): an executable file is started,
//     a folder or another existing file goes to xdg-open; missing gives 2, or 3 when
//     its folder is missing too;
//  3. a bare name: the exact name on PATH, then a case-insensitive match on PATH, then
//     the application-paths table, then a desktop entry, then a file of that name in
//     the current folder (as in 2); else 2. A match on PATH that is not executable
//     gives 5.
// Programs start detached with the parameter text split into arguments by shell-like
// quoting, never through a shell. A program that needs a terminal (a desktop entry with
// Terminal=true, a shell, top... see Terminal.h) starts inside the user's terminal
// emulator; without one installed the result is 31. xdg-open is awaited for a few seconds at most: it can
// block until the application it started ends, and still running counts as started.
// OpenAndWait opens the same way and then waits for the program started (or the terminal
// it runs in); an address or document handed to xdg-open is not waited for.
//
// OpenWord is the narrow form for a word that named no shortcut, in this order:
//  1. an address, as in 1;
//  2. a target containing "/" (a leading ~/ expanded), as in 2;
//  3. a bare name: a name of the application-paths table (its first program found on
//     PATH), then a desktop entry found as in 3 that is not marked NoDisplay, then an
//     existing file or folder of that name in the current folder opened as in 2, except
//     that an executable file there is not run (2);
//  else 2. A name that is only a program on PATH is not started. A program that ends the
// session or the machine (halt, poweroff, reboot, shutdown, systemctl, loginctl, the
// desktops' log-out programs...), named by the program, the file a link points to, or
// any word of a desktop entry's command, is refused with 5, however it was found.
class TLinuxShell : public IShell {
public:
    int Open(const std::string &target, const std::string &parameters) override;
    int OpenWord(const std::string &word) override;
    int OpenAndWait(const std::string &target, const std::string &parameters, int &exitCode,
                    const std::function<bool()> &keepWaiting) override;

    std::chrono::milliseconds OpenerWaitLimit{3000};

    // The first executable of that exact name in the PATH folders.
    static std::optional<std::string> FindExecutable(const std::string &name);

private:
    int openPath(const std::string &path, const std::vector<std::string> &args, bool restricted = false);
    int startEntry(const TDesktopEntry &entry, const std::vector<std::string> &args, bool restricted);
    // Notes why a session-ending program was not started; returns 5.
    int refuseSessionEnder(const std::string &what);
    int openWithDesktop(const std::string &target);
    int start(const std::string &path, const std::vector<std::string> &args);
    // start(), or inside a terminal for a terminal program no desktop entry describes otherwise.
    int startProgram(const std::string &path, const std::vector<std::string> &args);
    int startInTerminal(const std::string &program, const std::vector<std::string> &args);
};

// True when the text begins with a URL scheme: a letter, then letters, digits, "+", "-"
// or ".", then ":" (at least two characters before the colon).
bool HasUrlScheme(const std::string &target);
