#pragma once
#include "platform/settingstools/ISettingsTools.h"

#include <string>
#include <vector>

class IShell;

// One program that can stand for a settings panel or an administration tool.
struct TToolCandidate {
    TSettingsTool Tool;
    const char *Desktop;   // desktop it belongs to, as named in XDG_CURRENT_DESKTOP; "" for any
    const char *Program;   // looked up on PATH
    const char *Arguments; // parameter text, split like a command line
};

// The table of candidates, in order; documented in SettingsTools.cpp.
const std::vector<TToolCandidate> &SettingsToolTable();

// The candidates for a tool in the order they are tried: those of the running desktops
// (the colon-separated XDG_CURRENT_DESKTOP, letter case ignored) first, then the others,
// each group in table order.
std::vector<TToolCandidate> SettingsToolCandidates(TSettingsTool tool, const std::string &currentDesktops);

// Starts the first installed candidate through the program-start layer; when a start
// fails, the next installed candidate is tried.
class TDesktopSettingsTools : public ISettingsTools {
public:
    explicit TDesktopSettingsTools(IShell &shell) : FShell(shell) {}
    bool Start(TSettingsTool tool) override;

private:
    IShell &FShell;
};
