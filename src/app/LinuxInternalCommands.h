#pragma once
// The internal commands of the running program, carried out with this system's special
// folders, settings tools, trash and session manager.
#include "exec/IInternalCommands.h"

#include <memory>

class IShell;
class IKnownFolders;
class ISettingsTools;
class ITrashBin;
class ISessionEnd;
class TInternalCommands;

class TLinuxInternalCommands : public IInternalCommands {
public:
    // Folders and programs are opened through `shell`, which must outlive this object.
    explicit TLinuxInternalCommands(IShell &shell);
    ~TLinuxInternalCommands() override;
    int ExecuteInternalCommand(const std::string &name) override;

private:
    std::unique_ptr<IKnownFolders> FFolders;
    std::unique_ptr<ISettingsTools> FTools;
    std::unique_ptr<ITrashBin> FTrash;
    std::unique_ptr<ISessionEnd> FSession;
    std::unique_ptr<TInternalCommands> FCommands;
};
