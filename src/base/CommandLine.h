#pragma once
// The command-line conventions every program of the project follows:
//   --help, -h   its usage and options (one screen) on standard output; exit status 0
//   --version    "PROGRAM VERSION" on standard output; exit status 0
//   an unknown option: "PROGRAM: unknown option OPT" and the usage line on standard
//                error; exit status kExitUsage (2), as for every other usage error
//   --           ends the options: every later argument is taken as it is, even one that
//                begins with "-" ("-" alone is always an argument, never an option)
#include <string>

inline constexpr int kExitUsage = 2;

// The project's version ("0.1.0").
const char *QvVersion();

struct TProgramHelp {
    const char *Program; // "quorvane-run"
    const char *Usage;   // "usage: quorvane-run [--console] WORD...\n" (more lines may follow)
    const char *Details; // what follows the usage in --help: a description and the options
};

// What an argument before any "--" is.
enum class TArgKind { Operand, Help, Version, EndOfOptions, Option };
TArgKind ClassifyArg(const char *arg);

// Print as described above; each answers the exit status to end with.
int PrintHelp(const TProgramHelp &help);
int PrintVersion(const TProgramHelp &help);
// "PROGRAM: PROBLEM" and the usage on standard error.
int UsageError(const TProgramHelp &help, const std::string &problem);
int UnknownOption(const TProgramHelp &help, const std::string &option);
