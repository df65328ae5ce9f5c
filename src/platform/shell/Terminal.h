#pragma once
// Programs that need a terminal, and the user's terminal emulator to run them in.
//
// A program without a window of its own (a shell, a full-screen terminal program) that is
// started detached has no terminal: it ends at once or runs unseen. Such a program starts
// inside the user's terminal emulator instead when it is
//  - an application whose desktop entry says Terminal=true, or
//  - a program found by name or path that no desktop entry describes and whose name is
//    on the list below (with a desktop entry, the entry's Terminal key decides):
//      shells:      sh bash dash zsh fish ksh mksh tcsh csh
//      full-screen: top htop btop atop vi vim nvim nano emacs mc less man tmux screen
//    except a shell given a command (-c, alone or among other one-letter options) or a
//    script file to run: that is a command, not a session, and starts without a terminal
//    (sh -c 'make >log', bash backup.sh), unless -i asks for an interactive shell. The
//    arguments of -o, -O, +o, +O, --rcfile and --init-file are no script file.
//
// The terminal emulator is x-terminal-emulator (the desktop's configured terminal on
// Debian-based systems) when it is on PATH, else the first installed program that the
// application-paths table (AppPaths.h) lists for "cmd", the Windows command prompt's
// name, which the user's AppPaths.conf can change. The program follows the terminal's
// option for a command to run: "--" for gnome-terminal and kgx, "-x" for
// xfce4-terminal, mate-terminal and terminator, "-e" for the others (x-terminal-emulator
// takes -e by Debian's rule).
#include <optional>
#include <string>
#include <vector>

// True when the program's name (a path's last part) is on the list above.
bool IsTerminalProgram(const std::string &program);

// True for a shell on the list above whose arguments give it a command or a script to run.
bool IsShellCommand(const std::string &program, const std::vector<std::string> &args);

// The terminal emulator's path followed by the arguments that make it run `program`
// with `args`; nothing when no terminal emulator is installed.
std::optional<std::vector<std::string>> TerminalCommand(const std::string &program,
                                                        const std::vector<std::string> &args);
