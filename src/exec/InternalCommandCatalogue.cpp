#include "InternalCommandCatalogue.h"

#include "base/StartResults.h"
#include "base/StrUtil.h"
#include "platform/shell/IShell.h"
#include "platform/trash/ITrashBin.h"

#include <exception>

namespace {

using A = TInternalAction;
using F = TKnownFolder;
using T = TSettingsTool;

TInternalCommandEntry folder(const char *name, const char *text, F f)
{
    TInternalCommandEntry e{name, text, A::OpenFolder};
    e.Folder = f;
    return e;
}

TInternalCommandEntry tool(const char *name, const char *text, T t)
{
    TInternalCommandEntry e{name, text, A::StartTool};
    e.Tool = t;
    return e;
}

TInternalCommandEntry session(const char *name, const char *text, TSessionEnd s)
{
    TInternalCommandEntry e{name, text, A::EndSession};
    e.Session = s;
    return e;
}

std::vector<TInternalCommandCategory> buildCatalogue()
{
    return {
        {"Special Folders",
         {
             folder("Internal:Open_DESKTOP", "Open Desktop", F::Desktop),
             folder("Internal:Open_ADMINTOOLS", "Open AdminTools Folder", F::AdminTools),
             folder("Internal:Open_ALTSTARTUP", "Open ALTSTARTUP Folder", F::AltStartup),
             folder("Internal:Open_APPDATA", "Open  Application Data Folder", F::AppData),
             folder("Internal:Open_CDBURN_AREA", "Open CD Burner Folder", F::CdBurnArea),
             folder("Internal:Open_COMMON_ADMINTOOLS", "Open Common AdminTools Folder", F::CommonAdminTools),
             folder("Internal:Open_COMMON_ALTSTARTUP", "Open Common Alt Statup Folder", F::CommonAltStartup),
             folder("Internal:Open_COMMON_APPDATA", "Open Common Application Data Folder", F::CommonAppData),
             folder("Internal:Open_COMMON_DESKTOPDIRECTORY", "Open Common Desktop Folder", F::CommonDesktop),
             folder("Internal:Open_COMMON_DOCUMENTS", "Open Common Documents Folder", F::CommonDocuments),
             folder("Internal:Open_COMMON_FAVORITES", "Open Common Favvorites Folder", F::CommonFavorites),
             folder("Internal:Open_COMMON_MUSIC", "Open Common Music Folder", F::CommonMusic),
             folder("Internal:Open_COMMON_PICTURES", "Open Common Pictures Folder", F::CommonPictures),
             folder("Internal:Open_COMMON_PROGRAMS", "Open Common Programs Folder", F::CommonPrograms),
             folder("Internal:Open_COMMON_STARTMENU", "Open Common StartMenu Folder", F::CommonStartMenu),
             folder("Internal:Open_COMMON_STARTUP", "Open Common Startup Folder", F::CommonStartup),
             folder("Internal:Open_COMMON_TEMPLATES", "Open Common Templates Folder", F::CommonTemplates),
             folder("Internal:Open_COMMON_VIDEO", "Open Common Video Folder", F::CommonVideo),
             folder("Internal:Open_COMPUTERSNEARME", "Open Computes Near me Folder", F::ComputersNearMe),
             // The network connections "folder" is a settings panel on Linux desktops.
             tool("Internal:Open_CONNECTIONS", "Open Network Connections Folder", T::NetworkConnections),
             folder("Internal:Open_COOKIES", "Open Cookies Folder", F::Cookies),
             folder("Internal:Open_HISTORY", "Open History Folder", F::History),
             folder("Internal:Open_INTERNET", "Open Internet Folder", F::Internet),
             folder("Internal:Open_INTERNET_CACHE", "Open Internet Cache Folder", F::InternetCache),
             folder("Internal:Open_LOCAL_APPDATA", "Open Local Application Data Folder", F::LocalAppData),
             folder("Internal:Open_MYDOCUMENTS", "Open My Documents Folder", F::MyDocuments),
             folder("Internal:Open_MYMUSIC", "Open My Music Folder", F::MyMusic),
             folder("Internal:Open_MYPICTURES", "Open My Pictures Folder", F::MyPictures),
             folder("Internal:Open_MYVIDEO", "Open My Video Folder", F::MyVideo),
             folder("Internal:Open_PHOTOALBUMS", "Open Photo Albums Folder", F::PhotoAlbums),
             folder("Internal:Open_PLAYLISTS", "Open Playlists Folder", F::Playlists),
             folder("Internal:Open_PRINTHOOD", "Open Printhood Folder", F::PrintHood),
             folder("Internal:Open_PROFILE", "Open Profile Folder", F::Profile),
             folder("Internal:Open_PROGRAM_FILES", "Open Program Files Folder", F::ProgramFiles),
             folder("Internal:Open_RESOURCES", "Open Resources Folder", F::Resources),
             folder("Internal:Open_SYSTEM32", "Open System32 Folder", F::System),
             folder("Internal:Open_WINDOWS", "Open Windows Folder", F::Windows),
             folder("Internal:Open_RecycleBin", "Open RecycleBin Folder", F::RecycleBin),
         }},
        {"System Commands",
         {
             {"Internal:clean_RecycleBin", "Clean Recycle Bin", A::EmptyTrash},
             // The control panel "folder" is the desktop's settings application.
             tool("Internal:Open_cp", "Open Control Panel", T::ControlPanel),
             session("Internal:shutdown", "Shutdown System", TSessionEnd::PowerOff),
             session("Internal:reboot", "Reboot System", TSessionEnd::Reboot),
             session("Internal:logout", "Logout of the System", TSessionEnd::Logout),
             session("Internal:poweroff", "PowerOff System", TSessionEnd::PowerOff),
             // Opens the accessibility settings, whatever the display text says.
             tool("Internal:Open_Hardware", "Hardware", T::Accessibility),
         }},
        {"Control Panel Items",
         {
             tool("Internal:Open_AddRemoveSoftware", "Open AddRemove Program", T::Software),
             tool("Internal:Open_Display", "Open Display", T::Display),
             tool("Internal:Joystick_Settings", "Joystick Settings", T::GameControllers),
             tool("Internal:Mouse_Settings", "Mouse Settings", T::Mouse),
             tool("Internal:Multimedia_Settings", "Multimedia Settings", T::Sound),
             tool("Internal:Modem_Settings", "Modem Settings", T::Modem),
             tool("Internal:System_Settings", "System Settings", T::SystemInfo),
             tool("Internal:DateTime_Settings", "DateTime Settings", T::DateTime),
             tool("Internal:Firewall_Settings", "Firewall Settings", T::Firewall),
             tool("Internal:Bluetooth_Settings", "Bluetooth Settings", T::Bluetooth),
             tool("Internal:Open_Network_Connections", "Open Network Connections", T::NetworkConnections),
             tool("Internal:ODBC_Settings", "ODBC Settings", T::DataSources),
             tool("Internal:Power_Settings", "Power Settings", T::Power),
             tool("Internal:TabletPC_Settings", "TabletPC Settings", T::PenTablet),
             tool("Internal:Phone_Settings", "Phone Settings", T::Phone),
             tool("Internal:Security_Settings", "Security Settings", T::Security),
         }},
        {"Admin Tools",
         {
             tool("Internal:Open_Computer_Management", "Open Computer Management", T::ComputerManagement),
             tool("Internal:Open_Performance_Monitor", "Open Performance Monitor", T::PerformanceMonitor),
             tool("Internal:Open_Services", "Open Services", T::Services),
             tool("Internal:Open_Task_Scheduler", "Open Task Scheduler", T::TaskScheduler),
             tool("Internal:Open_Device_Manager", "Open Device Manager", T::DeviceManager),
             tool("Internal:Open_Disk_Manager", "Open Disk Manager", T::Disks),
             tool("Internal:Open_Event_Viewer", "Open Event Viewer", T::EventViewer),
         }},
        {"Quorvane Operations",
         {
             {"Internal:Quorvane_Options", "Quorvane Options", A::AppOperation},
             {"Internal:Quorvane_New_Command", "Quorvane New Shortcut", A::AppOperation},
             {"Internal:Quorvane_Exit", "Quorvane Exit", A::AppOperation},
             {"Internal:Quorvane_Editor", "Quorvane Shortcut Editor", A::AppOperation},
             {"Internal:Quorvane_Update", "Quorvane Check Updates", A::AppOperation},
         }},
    };
}

} // namespace

const std::vector<TInternalCommandCategory> &InternalCommandCatalogue()
{
    static const std::vector<TInternalCommandCategory> catalogue = buildCatalogue();
    return catalogue;
}

const TInternalCommandEntry *FindInternalCommand(const std::string &name)
{
    const std::string wanted = UpperAscii(Trim(name));
    for (const auto &category : InternalCommandCatalogue())
        for (const auto &entry : category.Commands)
            if (UpperAscii(Trim(entry.Name)) == wanted) return &entry;
    return nullptr;
}

bool IsSessionEndingCommand(const std::string &name)
{
    const TInternalCommandEntry *entry = FindInternalCommand(name);
    return entry != nullptr && entry->Action == TInternalAction::EndSession;
}

int TInternalCommands::ExecuteInternalCommand(const std::string &name)
{
    const TInternalCommandEntry *entry = FindInternalCommand(name);
    if (!entry) return kStartNothingDone;
    try {
        switch (entry->Action) {
        case A::OpenFolder: return openFolder(entry->Folder);
        case A::StartTool:
            return FPlatform.Tools && FPlatform.Tools->Start(entry->Tool) ? kStartActionRan : kStartFailed;
        case A::EmptyTrash: return FPlatform.Trash && FPlatform.Trash->Empty() ? kStartActionRan : kStartFailed;
        case A::EndSession:
            return FPlatform.Session && FPlatform.Session->End(entry->Session) ? kStartActionRan : kStartFailed;
        case A::AppOperation: return kStartNothingDone;
        }
    } catch (const std::exception &) {
        // A platform failure is a failed command, never an error for the caller.
    }
    return kStartFailed;
}

int TInternalCommands::openFolder(TKnownFolder f)
{
    if (!FPlatform.Folders || !FPlatform.Shell) return kStartFailed;
    const std::string target = FPlatform.Folders->Locate(f);
    if (target.empty()) return kStartFailed;
    return StartSucceeded(FPlatform.Shell->Open(target, std::string())) ? kStartActionRan : kStartFailed;
}
