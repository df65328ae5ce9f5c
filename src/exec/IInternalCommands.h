#pragma once
#include <string>

// Carries out "Internal:" commands. Answers a start result (base/StartResults.h):
// kStartActionRan when done, kStartFailed when it failed and kStartNothingDone for a
// name that is not a known command.
class IInternalCommands {
public:
    virtual ~IInternalCommands() = default;
    virtual int ExecuteInternalCommand(const std::string &name) = 0;
};

// True when the target, trimmed, begins with "Internal:Quorvane_" (ASCII case ignored):
// an operation of the application's own window rather than a command.
bool IsAppOperation(const std::string &target);
