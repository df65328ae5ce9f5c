#include "base/InstalledData.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string ExecutablePathFromLink(const std::string &target)
{
    static const std::string kDeleted = " (deleted)";
    std::error_code ec;
    if (target.size() > kDeleted.size() && target.ends_with(kDeleted) && !fs::exists(target, ec))
        return target.substr(0, target.size() - kDeleted.size());
    return target;
}

std::string QvExecutablePath()
{
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : ExecutablePathFromLink(p.string());
}

std::string QvDataDir()
{
    static const std::string dir = [] {
        std::error_code ec;
        const std::string exe = QvExecutablePath();
        if (!exe.empty()) {
            const fs::path beside = fs::path(exe).parent_path().parent_path() / "share" / "quorvane";
            if (fs::is_directory(beside, ec)) return beside.lexically_normal().string();
        }
        return std::string(QV_INSTALL_DATADIR);
    }();
    return dir;
}

std::string QvDataFile(const std::string &name) { return (fs::path(QvDataDir()) / name).string(); }

std::string XdgConfigHome()
{
    const char *v = std::getenv("XDG_CONFIG_HOME");
    if (v && v[0] == '/') return v;
    const char *home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

std::string QvConfigFolder() { return XdgConfigHome() + "/Quorvane"; }
