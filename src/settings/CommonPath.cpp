#include "CommonPath.h"

#include "base/DataDir.h"
#include "base/StrUtil.h"
#include "platform/folders/XdgDirs.h"

#include <filesystem>
#include <optional>

namespace {

// The documents folder of xdg-user-dirs. One set to the home folder itself is switched
// off (that is how xdg-user-dirs disables a folder), so it counts as missing.
std::string documentsFolder()
{
    const std::optional<std::string> dir = XdgUserDir("DOCUMENTS");
    if (!dir) return {};
    auto bare = [](std::string p) {
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        return p;
    };
    return bare(*dir) == bare(XdgHome()) ? std::string() : *dir;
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
