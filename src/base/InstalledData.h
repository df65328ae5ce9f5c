#pragma once
#include <string>

// The folder of the program's data files (sounds, help, tables, recognizer data):
// share/quorvane/ beside the bin/ folder of the running executable, which holds in a
// build tree and in an installed tree alike; the configured install location otherwise.
std::string QvDataDir();
// A data file's full path (which may not exist).
std::string QvDataFile(const std::string &name);
// The running executable's full path.
std::string QvExecutablePath();
// $XDG_CONFIG_HOME, or ~/.config when unset or not absolute.
std::string XdgConfigHome();
// The program's own configuration folder, <XDG_CONFIG_HOME>/Quorvane (per-user store,
// application-paths override, notices shown once). Not created here.
std::string QvConfigFolder();
