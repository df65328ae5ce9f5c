#pragma once
// What a program is, by its name, where that decides whether a word may start it.
#include <string>
#include <vector>

// True when the program (a file name or a path; letter case ignored) ends the session or
// the machine: halt, poweroff, reboot, shutdown, systemctl, loginctl, the desktops' log-out
// programs, and the D-Bus tools that can ask logind or a session manager to do so.
bool IsSessionEndingProgram(const std::string &nameOrPath);

// True when a command line would end the session or the machine: its program, the file
// that program links to, or any blank-separated word of its arguments (sh -c "systemctl
// poweroff", env reboot, pkexec halt) names such a program.
bool EndsTheSession(const std::vector<std::string> &command);

// True when the program (a file name) only starts something named later on its command
// line: shells, interpreters, sandboxed-application runners and the like (sh, bash,
// python3, perl, java, wine, flatpak, snap, env, pkexec, sudo...). Such a name says
// nothing of the application.
bool IsLauncherProgram(const std::string &name);
