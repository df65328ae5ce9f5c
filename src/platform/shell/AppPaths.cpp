/*
 * Builds the name-to-programs table from the shipped file and then the user's file, so user lines
 * replace shipped ones of the same name. Lookups return the list stored under the first name that
 * matches without regard to ASCII case.
 */
#include "AppPaths.h"

#include "base/InstalledData.h"
#include "base/StrUtil.h"

#include <fstream>
#include <sstream>

namespace {
// A file that cannot be opened yields empty text, so Merge adds nothing for it.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

TAppPaths TAppPaths::Load()
{
    TAppPaths t;
    t.Merge(readFile(QvDataFile("AppPaths.conf")));
    t.Merge(readFile(QvConfigFolder() + "/AppPaths.conf"));
    return t;
}

void TAppPaths::Merge(const std::string &text)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = Trim(line.substr(0, eq));
        if (name.empty()) continue;
        std::vector<std::string> programs;
        std::istringstream words(line.substr(eq + 1));
        for (std::string w; words >> w;) programs.push_back(w);
        // Every stored entry with the name is replaced. A line with nothing after '=' stores an
        // empty list, so an override such as "notepad =" leaves that name with no programs.
        bool replaced = false;
        for (auto &e : FEntries)
            if (SameTextAscii(e.first, name)) e.second = programs, replaced = true;
        if (!replaced) FEntries.emplace_back(name, std::move(programs));
    }
}

std::vector<std::string> TAppPaths::Candidates(const std::string &name) const
{
    for (const auto &e : FEntries)
        if (SameTextAscii(e.first, name)) return e.second;
    return {};
}
