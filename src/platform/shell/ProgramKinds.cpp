/*
 * Classifies programs by their file name, ignoring letter case, against two fixed lists: programs
 * that end the session or the machine, and programs that only start something named later.
 * EndsTheSession builds on IsSessionEndingProgram. It tests every blank-separated word of every
 * argument, then the file that a first argument containing a slash really resolves to.
 */
#include "ProgramKinds.h"

#include "base/StrUtil.h"

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// Matched by name alone, whatever the arguments, so a dbus-send or busctl command counts as
// session-ending whatever it sends.
constexpr const char *kSessionEnders[] = {
    "halt",
    "poweroff",
    "reboot",
    "shutdown",
    "systemctl",
    "loginctl",
    "telinit",
    "init",
    "kexec",
    "logout",
    "openrc-shutdown",
    "gnome-session-quit",
    "xfce4-session-logout",
    "lxqt-leave",
    "lxde-logout",
    "lxsession-logout",
    "cinnamon-session-quit",
    "mate-session-save",
    "budgie-session-quit",
    "dbus-send",
    "gdbus",
    "qdbus",
    "qdbus6",
    "busctl",
};

// Unlike kSessionEnders, this list is compared with the name exactly as given; no path is stripped
// first.
constexpr const char *kLaunchers[] = {
    "sh",   "bash",    "dash", "zsh",        "env",      "python", "python3", "perl", "ruby",  "java",   "mono",
    "wine", "flatpak", "snap", "gtk-launch", "xdg-open", "pkexec", "sudo",    "doas", "nohup", "setsid",
};
} // namespace

bool IsSessionEndingProgram(const std::string &nameOrPath)
{
    const std::string name = PathFileName(nameOrPath);
    for (const char *ender : kSessionEnders)
        if (SameTextAscii(name, ender)) return true;
    return false;
}

bool EndsTheSession(const std::vector<std::string> &command)
{
    for (const std::string &arg : command) {
        std::istringstream words(arg);
        for (std::string w; words >> w;) {
            // Words of a command line still in its quotes: sh -c 'systemctl poweroff'
            const auto first = w.find_first_not_of("\"'(");
            // Quotes and parentheses are trimmed from both ends, and a trailing ";" or ")" as
            // well. Example: in sh -c "'reboot;'" the word 'reboot;' trims to reboot. A word made
            // only of such characters gives npos and is skipped.
            const auto last = w.find_last_not_of("\"';)");
            if (first != std::string::npos && IsSessionEndingProgram(w.substr(first, last - first + 1))) return true;
        }
    }
    // Only a path is resolved. fs::canonical follows every link, so a link /usr/local/bin/off
    // pointing at systemctl is caught. A path that cannot be resolved sets the error code rather
    // than throwing, and then only the words above count.
    if (!command.empty() && command.front().find('/') != std::string::npos) {
        std::error_code ec;
        const fs::path real = fs::canonical(command.front(), ec);
        if (!ec && IsSessionEndingProgram(real.filename().string())) return true;
    }
    return false;
}

bool IsLauncherProgram(const std::string &name)
{
    for (const char *launcher : kLaunchers)
        if (SameTextAscii(name, launcher)) return true;
    return false;
}
