#include "base/CommandLine.h"

#include <cstdio>
#include <cstring>

const char *QvVersion() { return QV_VERSION; }

TArgKind ClassifyArg(const char *arg)
{
    if (std::strcmp(arg, "--") == 0) return TArgKind::EndOfOptions;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return TArgKind::Help;
    if (std::strcmp(arg, "--version") == 0) return TArgKind::Version;
    if (arg[0] == '-' && arg[1] != '\0') return TArgKind::Option;
    return TArgKind::Operand;
}

int PrintHelp(const TProgramHelp &help)
{
    std::fputs(help.Usage, stdout);
    std::fputs(help.Details, stdout);
    std::fflush(stdout);
    return 0;
}

int PrintVersion(const TProgramHelp &help)
{
    std::printf("%s %s\n", help.Program, QvVersion());
    std::fflush(stdout);
    return 0;
}

int UsageError(const TProgramHelp &help, const std::string &problem)
{
    std::fprintf(stderr, "%s: %s\n", help.Program, problem.c_str());
    std::fputs(help.Usage, stderr);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", help.Program);
    return kExitUsage;
}

int UnknownOption(const TProgramHelp &help, const std::string &option)
{
    return UsageError(help, "unknown option " + option);
}
