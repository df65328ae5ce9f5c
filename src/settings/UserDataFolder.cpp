#include "UserDataFolder.h"

#include "base/InstalledData.h"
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

constexpr const char *kProfilesName = "Quorvane/Profiles.plist";
constexpr const char *kOptionsName = "Quorvane/Options.ini";
constexpr const char *kInkSamplesName = "Quorvane/InkSamples";

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// True when the folder's Quorvane folder holds the shortcut file, the options file or
// taught ink samples.
bool holdsDataFiles(const std::string &folder)
{
    std::error_code ec;
    for (const char *name : {kProfilesName, kOptionsName, kInkSamplesName})
        if (std::filesystem::exists(withSlash(folder) + name, ec)) return true;
    return false;
}

std::string dataFile(const std::string &relative)
{
    const std::string path = withSlash(UserDataFolder()) + relative;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return path;
}

} // namespace

std::string UserDataFolder()
{
    const std::string docs = documentsFolder();
    const std::string config = XdgConfigHome();
    if (Trim(docs).empty()) return config;
    // The user's files stay where they are: an empty documents folder does not take over.
    if (!holdsDataFiles(docs) && holdsDataFiles(config)) return config;
    return docs;
}

std::string ProfilesFilePath() { return dataFile(kProfilesName); }

std::string OptionsFilePath() { return dataFile(kOptionsName); }

std::string InkSamplesFolderPath() { return withSlash(UserDataFolder()) + kInkSamplesName; }
