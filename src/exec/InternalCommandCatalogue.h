#pragma once
// The catalogue of "Internal:" commands and the executor that carries them out on this
// system. Names match after trimming both ends and ignoring ASCII letter case.
#include "IInternalCommands.h"
#include "platform/folders/IKnownFolders.h"
#include "platform/session/ISessionEnd.h"
#include "platform/settingstools/ISettingsTools.h"

#include <string>
#include <vector>

class IShell;
class ITrashBin;

enum class TInternalAction {
    OpenFolder,   // open a special folder in the file manager
    StartTool,    // start a settings panel or an administration tool
    EmptyTrash,   // empty the user's trash without asking
    EndSession,   // log out, power off or reboot
    AppOperation, // carried out by the main window, never by the executor
};

struct TInternalCommandEntry {
    const char *Name; // as the catalogue stores and returns it
    const char *Text; // display text
    TInternalAction Action;
    TKnownFolder Folder = TKnownFolder::Desktop;      // OpenFolder
    TSettingsTool Tool = TSettingsTool::ControlPanel; // StartTool
    TSessionEnd Session = TSessionEnd::Logout;        // EndSession
};

struct TInternalCommandCategory {
    const char *Text;
    std::vector<TInternalCommandEntry> Commands;
};

// The categories with their commands, in catalogue order.
const std::vector<TInternalCommandCategory> &InternalCommandCatalogue();

// The catalogue entry for a name, or nullptr when the name is none of them.
const TInternalCommandEntry *FindInternalCommand(const std::string &name);

// True when the name is a catalogue command that ends the session or the machine (log
// out, shut down, reboot, power off).
bool IsSessionEndingCommand(const std::string &name);

// The platform pieces the executor works through; all borrowed, and each must be safe
// to call from any launch thread.
struct TInternalPlatform {
    IShell *Shell = nullptr;
    IKnownFolders *Folders = nullptr;
    ISettingsTools *Tools = nullptr;
    ITrashBin *Trash = nullptr;
    ISessionEnd *Session = nullptr;
};

// Carries out a catalogue command: kStartActionRan when done, kStartFailed when it
// failed, kStartNothingDone for a name that is not in the catalogue or is one of the
// application's own operations. Shows nothing.
class TInternalCommands : public IInternalCommands {
public:
    explicit TInternalCommands(const TInternalPlatform &platform) : FPlatform(platform) {}
    int ExecuteInternalCommand(const std::string &name) override;

private:
    int openFolder(TKnownFolder folder);
    TInternalPlatform FPlatform;
};
