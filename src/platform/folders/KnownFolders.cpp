#include "KnownFolders.h"

#include "XdgDirs.h"
#include "base/FailureReason.h"
#include "base/InstalledData.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using F = TKnownFolder;

bool isFolder(const std::string &p)
{
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// The folder when it exists; otherwise nothing, with the reason noted.
std::string existing(const std::string &p)
{
    if (isFolder(p)) return p;
    NoteFailureReason("the folder " + p + " does not exist");
    return std::string();
}

std::string withoutTrailingSlash(std::string p)
{
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// A user directory of user-dirs.dirs. A directory set to the home folder itself is
// switched off by the user (that is how xdg-user-dirs disables one), so it counts as
// missing; only the desktop keeps a home-folder value and falls back to ~/Desktop.
std::string userDir(const std::string &key)
{
    std::optional<std::string> dir = XdgUserDir(key);
    const std::string home = XdgHome();
    if (key == "DESKTOP") return existing(dir ? *dir : home + "/Desktop");
    if (!dir || withoutTrailingSlash(*dir) == withoutTrailingSlash(home)) {
        NoteFailureReason("no XDG_" + key + "_DIR folder is set in " + XdgConfigHome() + "/user-dirs.dirs");
        return std::string();
    }
    return existing(*dir);
}

// The first existing <dir>/<sub> of a list of base folders.
std::string firstIn(const std::vector<std::string> &dirs, const std::string &sub)
{
    std::string tried;
    for (const auto &d : dirs) {
        if (isFolder(d + sub)) return d + sub;
        tried += (tried.empty() ? "" : ", ") + d + sub;
    }
    NoteFailureReason("none of the folders " + tried + " exists");
    return std::string();
}

} // namespace

// The counterparts:
//   Desktop            XDG_DESKTOP_DIR (user-dirs.dirs), else ~/Desktop
//   MyDocuments        XDG_DOCUMENTS_DIR
//   MyMusic            XDG_MUSIC_DIR
//   MyPictures         XDG_PICTURES_DIR
//   MyVideo            XDG_VIDEOS_DIR
//   CommonDocuments    XDG_PUBLICSHARE_DIR, the folder shared with other users
//   CommonTemplates    XDG_TEMPLATES_DIR, the only templates folder file managers use
//   AppData            $XDG_CONFIG_HOME: where applications keep the user's settings
//   LocalAppData       $XDG_DATA_HOME: the user's application data on this machine
//   InternetCache      $XDG_CACHE_HOME
//   AltStartup         $XDG_CONFIG_HOME/autostart, the user's start-up programs
//   CommonStartup,
//   CommonAltStartup   the first existing <XDG_CONFIG_DIRS>/autostart (/etc/xdg/autostart)
//   CommonAppData      the first existing XDG_DATA_DIRS folder, shared application data
//   CommonPrograms,
//   CommonStartMenu    the first existing <XDG_DATA_DIRS>/applications, the menu entries
//                      of the installed programs
//   Profile            $HOME
//   ProgramFiles       /opt, where add-on programs are installed
//   System             /usr/bin, the system's programs
//   Windows            /usr, the installed operating system
//   Resources          /usr/share/themes, the desktop themes
//   RecycleBin         trash:///, the user's trash as file managers show it
// No counterpart: AdminTools, CommonAdminTools (no folder of administration tools),
// CdBurnArea (no staging folder for disc burning), CommonDesktop (no desktop shared by
// all users), CommonFavorites, Cookies, History, Internet (browser-specific),
// CommonMusic, CommonPictures, CommonVideo (no shared media folders), ComputersNearMe,
// PhotoAlbums, Playlists, PrintHood.
std::string TXdgKnownFolders::Locate(TKnownFolder folder)
{
    switch (folder) {
    case F::Desktop: return userDir("DESKTOP");
    case F::MyDocuments: return userDir("DOCUMENTS");
    case F::MyMusic: return userDir("MUSIC");
    case F::MyPictures: return userDir("PICTURES");
    case F::MyVideo: return userDir("VIDEOS");
    case F::CommonDocuments: return userDir("PUBLICSHARE");
    case F::CommonTemplates: return userDir("TEMPLATES");
    case F::AppData: return existing(XdgConfigHome());
    case F::LocalAppData: return existing(XdgDataHome());
    case F::InternetCache: return existing(XdgCacheHome());
    case F::AltStartup: return existing(XdgConfigHome() + "/autostart");
    case F::CommonStartup:
    case F::CommonAltStartup: return firstIn(XdgConfigDirs(), "/autostart");
    case F::CommonAppData: return firstIn(XdgDataDirs(), "");
    case F::CommonPrograms:
    case F::CommonStartMenu: return firstIn(XdgDataDirs(), "/applications");
    case F::Profile: return existing(XdgHome());
    case F::ProgramFiles: return existing("/opt");
    case F::System: return existing("/usr/bin");
    case F::Windows: return existing("/usr");
    case F::Resources: return existing("/usr/share/themes");
    case F::RecycleBin: return "trash:///";
    case F::AdminTools:
    case F::CommonAdminTools:
    case F::CdBurnArea:
    case F::CommonDesktop:
    case F::CommonFavorites:
    case F::Cookies:
    case F::History:
    case F::Internet:
    case F::CommonMusic:
    case F::CommonPictures:
    case F::CommonVideo:
    case F::ComputersNearMe:
    case F::PhotoAlbums:
    case F::Playlists:
    case F::PrintHood: break;
    }
    NoteFailureReason("this folder has no counterpart on this system");
    return std::string();
}
