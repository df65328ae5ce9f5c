#pragma once
#include <optional>
#include <string>
#include <vector>

// An application's desktop entry, reduced to what starting it needs.
struct TDesktopEntry {
    std::string Path;              // the .desktop file
    std::vector<std::string> Exec; // program and arguments, field codes still in place
    std::string Name;
    std::string Icon;
    bool Terminal = false;  // Terminal=true: the program runs inside a terminal emulator
    bool NoDisplay = false; // NoDisplay=true: not shown in menus (a helper, not an application)
};

// Reads one desktop entry file. Empty when it is not a usable application entry
// (no [Desktop Entry] group, not Type=Application, Hidden=true, no Exec, or an Exec
// whose program is empty or a field code such as %U, %f, %i or %c).
std::optional<TDesktopEntry> ReadDesktopEntry(const std::string &path);

// The file name of the program an entry starts, when it names the application: the Exec
// program, after "env VAR=value..." when the line starts so. Empty when that program only
// starts something named later on the line (sh -c ..., flatpak run ..., java -jar ...):
// see IsLauncherProgram.
std::string DesktopEntryProgram(const TDesktopEntry &e);

// The first application entry, in the XDG data directories' order of precedence
// ($XDG_DATA_HOME, then $XDG_DATA_DIRS), whose file name, the last dotted part of its
// file name (org.gnome.gedit -> gedit), DesktopEntryProgram or Name (when the Name is a
// single word) equals `name` without regard to ASCII letter case. With `shownOnly`,
// entries marked NoDisplay are passed over (they still hide entries of the same id in
// later folders).
std::optional<TDesktopEntry> FindDesktopEntry(const std::string &name, bool shownOnly = false);

// Every application entry of the XDG data directories, each desktop id once (the one of
// highest precedence), in precedence order.
std::vector<TDesktopEntry> ListDesktopEntries();
// The folders desktop entries are read from: <dir>/applications for $XDG_DATA_HOME and
// each of $XDG_DATA_DIRS, whether or not they exist.
std::vector<std::string> DesktopEntryFolders();

// The argument list to start an entry with: field codes expanded or removed as the
// Desktop Entry rules say, the parameter words put in place of the first file or URL
// code (%f %F %u %U), or appended when there is none.
std::vector<std::string> DesktopEntryCommand(const TDesktopEntry &e, const std::vector<std::string> &params);
