#include "base/InstalledData.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string QvExecutablePath()
{
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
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
