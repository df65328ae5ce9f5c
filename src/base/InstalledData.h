#pragma once
#include <string>

// The folder of the program's data files (sounds, help, tables, recognizer data):
// share/quorvane/ beside the bin/ folder of the running executable, which holds in a
// build tree and in an installed tree alike; the configured install location otherwise.
std::string QvDataDir();
// A data file's full path (which may not exist).
std::string QvDataFile(const std::string &name);
// The running executable's full path: where it was started from, even after its file was
// replaced while it ran (a package upgrade), so that the path still starts the program.
std::string QvExecutablePath();
// The path in `target`, the link /proc/self/exe: the kernel names a file removed or
// replaced since it was started "PATH (deleted)"; that suffix is taken off unless a file
// of that very name exists.
std::string ExecutablePathFromLink(const std::string &target);
// $XDG_CONFIG_HOME, or ~/.config when unset or not absolute.
std::string XdgConfigHome();
// The program's own configuration folder, <XDG_CONFIG_HOME>/Quorvane (per-user store,
// application-paths override, notices shown once). Not created here.
std::string QvConfigFolder();
