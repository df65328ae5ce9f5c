#include "Terminal.h"

#include "AppPaths.h"
#include "LinuxShell.h"
#include "base/StrUtil.h"

#include <cstring>

namespace {

// The option after which a terminal emulator takes the command to run.
const char *commandOption(const std::string &terminal)
{
    const std::string name = PathFileName(terminal);
    if (name == "gnome-terminal" || name == "kgx") return "--";
    if (name == "xfce4-terminal" || name == "mate-terminal" || name == "terminator") return "-x";
    return "-e";
}

} // namespace

bool IsTerminalProgram(const std::string &program)
{
    static const char *const kPrograms[] = {
        "sh",  "bash", "dash", "zsh",  "fish", "ksh", "mksh", "tcsh", "csh", // shells
        "top", "htop", "btop", "atop", "vi",   "vim", "nvim", "nano", "emacs", "mc", "less", "man", "tmux", "screen",
    };
    const std::string name = PathFileName(program);
    for (const char *p : kPrograms)
        if (name == p) return true;
    return false;
}

bool IsShellCommand(const std::string &program, const std::vector<std::string> &args)
{
    static const char *const kShells[] = {"sh", "bash", "dash", "zsh", "fish", "ksh", "mksh", "tcsh", "csh"};
    const std::string name = PathFileName(program);
    bool shell = false;
    for (const char *s : kShells) shell = shell || name == s;
    if (!shell) return false;
    bool command = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--") return command || i + 1 < args.size();          // a script follows
        if (a.size() < 2 || (a[0] != '-' && a[0] != '+')) return true; // a script file
        if (a[1] == '-') {
            // a long option (--login); these two take the next argument
            if (a == "--rcfile" || a == "--init-file") ++i;
            continue;
        }
        if (a[0] == '-' && a.find('i') != std::string::npos) return false; // an interactive shell asked for
        if (a[0] == '-' && a.find('c') != std::string::npos) command = true;
        // -o and -O (also +o, +O) take the next argument: an option's name, no script
        if (a.find_first_of("oO", 1) != std::string::npos) ++i;
    }
    return command;
}

std::optional<std::vector<std::string>> TerminalCommand(const std::string &program,
                                                        const std::vector<std::string> &args)
{
    std::optional<std::string> terminal = TLinuxShell::FindExecutable("x-terminal-emulator");
    if (!terminal)
        for (const std::string &candidate : TAppPaths::Load().Candidates("cmd"))
            if ((terminal = TLinuxShell::FindExecutable(candidate))) break;
    if (!terminal) return std::nullopt;
    std::vector<std::string> cmd{*terminal, commandOption(*terminal), program};
    cmd.insert(cmd.end(), args.begin(), args.end());
    return cmd;
}
