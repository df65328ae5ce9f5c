#include "CommonPath.h"

#include "platform/DataDir.h"
#include "store/StrUtil.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/Documents" or
// with an absolute path; empty when the file or the line is missing.
std::string documentsFolder()
{
    std::ifstream in(XdgConfigHome() + "/user-dirs.dirs");
    std::string line, found;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos || Trim(t.substr(0, eq)) != "XDG_DOCUMENTS_DIR") continue;
        std::string v = Trim(t.substr(eq + 1));
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0 && (v.size() == 5 || v[5] == '/')) {
            const char *home = std::getenv("HOME");
            v = std::string(home ? home : "") + v.substr(5);
        }
        found = v; // the last definition counts, as in a shell
    }
    // Only an absolute folder is a place to keep data in.
    return !found.empty() && found[0] == '/' ? found : std::string();
}

std::string dataFile(const std::string &relative)
{
    std::string folder = GetDataFolder();
    if (folder.empty() || folder.back() != '/') folder += '/';
    const std::string path = folder + relative;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return path;
}

} // namespace

std::string GetDataFolder()
{
    const std::string docs = documentsFolder();
    if (!Trim(docs).empty()) return docs;
    return XdgConfigHome();
}

std::string ProfilesFilePath() { return dataFile("Quorvane/Profiles.plist"); }

std::string OptionsFilePath() { return dataFile("Quorvane/Options.ini"); }
