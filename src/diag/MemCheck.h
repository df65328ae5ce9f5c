#pragma once
// The memory checker, switched on by the program argument "/memcheck" (ASCII case
// ignored). Its log is kMemCheckLogName in the data folder (<data folder>/Quorvane),
// replaced on every run with the switch.
//
// In a build with AddressSanitizer (which includes LeakSanitizer) the log begins with a
// line naming the process and the time; every report of the sanitizer from then on
// goes to the log (damaged blocks: a write past a block, a use after free, a double
// free, each ending the program), and at exit the leak check writes the blocks still
// allocated and not reachable, followed by a closing line with the outcome; standard
// error tells where the log is. A build without it writes a single line saying that the
// checker is not part of this build.
#include <string>

constexpr const char *kMemCheckLogName = "quorvane-memcheck.log";
constexpr const char *kMemCheckSwitch = "/memcheck";

// True when the checker is compiled into this build.
bool MemCheckAvailable();

// The log's full path (the folder is not created here).
std::string MemCheckLogPath();

// Looks for the switch among argv[1..argc-1] and, when it is there, starts the checker
// (opens the log, writes the opening line, arranges the check at exit). Answers whether
// the switch was given. Call it once, early in main (after anything that executes the
// program anew). Problems with the log (a folder that cannot be made) are told on
// standard error; the program runs on.
bool StartMemCheck(int argc, char **argv);
