#include "LinuxInternalCommands.h"

#include "exec/InternalCommandCatalogue.h"
#include "platform/folders/KnownFolders.h"
#include "platform/session/DBusSessionEnd.h"
#include "platform/settingstools/SettingsTools.h"
#include "platform/trash/TrashBin.h"

TLinuxInternalCommands::TLinuxInternalCommands(IShell &shell)
    : FFolders(std::make_unique<TXdgKnownFolders>()),
      FTools(std::make_unique<TDesktopSettingsTools>(shell)),
      FTrash(std::make_unique<TFreedesktopTrash>()),
      FSession(std::make_unique<TDBusSessionEnd>())
{
    TInternalPlatform p;
    p.Shell = &shell;
    p.Folders = FFolders.get();
    p.Tools = FTools.get();
    p.Trash = FTrash.get();
    p.Session = FSession.get();
    FCommands = std::make_unique<TInternalCommands>(p);
}

TLinuxInternalCommands::~TLinuxInternalCommands() = default;

int TLinuxInternalCommands::ExecuteInternalCommand(const std::string &name)
{
    return FCommands->ExecuteInternalCommand(name);
}
