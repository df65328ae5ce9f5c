#pragma once
#include <string>

// The special folders the internal commands can open.
enum class TKnownFolder {
    Desktop,
    AdminTools,
    AltStartup,
    AppData,
    CdBurnArea,
    CommonAdminTools,
    CommonAltStartup,
    CommonAppData,
    CommonDesktop,
    CommonDocuments,
    CommonFavorites,
    CommonMusic,
    CommonPictures,
    CommonPrograms,
    CommonStartMenu,
    CommonStartup,
    CommonTemplates,
    CommonVideo,
    ComputersNearMe,
    Cookies,
    History,
    Internet,
    InternetCache,
    LocalAppData,
    MyDocuments,
    MyMusic,
    MyPictures,
    MyVideo,
    PhotoAlbums,
    Playlists,
    PrintHood,
    Profile,
    ProgramFiles,
    Resources,
    System,
    Windows,
    RecycleBin,
};

// Finds where a special folder is on this system.
class IKnownFolders {
public:
    virtual ~IKnownFolders() = default;
    // What to hand to the desktop's "open": an existing folder's absolute path or a
    // location URL such as trash:///. Empty when the folder has no counterpart here or
    // does not exist.
    virtual std::string Locate(TKnownFolder folder) = 0;
};
