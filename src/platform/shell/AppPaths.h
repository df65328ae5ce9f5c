#pragma once
#include <string>
#include <vector>

// The Linux counterpart of the registered application paths: for a Windows program name
// (iexplore, winword, notepad...) an ordered list of Linux programs that do the same job.
//
// The table ships as "AppPaths.conf" in the data folder; a file of the same name in
// $XDG_CONFIG_HOME/Quorvane/ overrides it name by name. Format, one name a line:
//     name = program1 program2 ...     # comment
// Names are matched without regard to ASCII letter case; a later line for the same
// name replaces an earlier one.
class TAppPaths {
public:
    // Reads the shipped table and the user's override as they are now.
    static TAppPaths Load();
    // Parses one file's text into the table, replacing entries of the same name.
    void Merge(const std::string &text);
    // The Linux programs for a name, in order; empty when the name is not listed.
    std::vector<std::string> Candidates(const std::string &name) const;

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> FEntries;
};
