#pragma once
// The real executors of the running program, created once and shared by every launch
// thread: the program-start layer, the internal commands, the keystroke sender and the
// script runner. Each unit that brings a real implementation plugs it in here.
#include "exec/LaunchServices.h"

#include <memory>

class IDesktopWindows;
class IKnownFolders;
class IModalHost;
class IScriptMessages;
class TQtScriptMessages;
class TScriptRunner;

class TProgramServices {
public:
    // With `consoleMessages`, scripts print their messages to standard output instead of
    // showing message boxes.
    explicit TProgramServices(bool consoleMessages = false);
    ~TProgramServices();
    TProgramServices(const TProgramServices &) = delete;
    TProgramServices &operator=(const TProgramServices &) = delete;

    // Borrowed pointers to the executors, valid while this object lives.
    TLaunchServices Launch() const;
    IShell &Shell() const { return *FShell; }
    IScriptMessages &Messages() const { return *FMessages; }
    // What scripts reach besides the executors (WScript.Shell's windows and folders).
    IDesktopWindows &Windows() const { return *FWindows; }
    IKnownFolders &Folders() const { return *FFolders; }
    // The window whose application operations scripts reach through App (borrowed).
    void SetInkWindow(IInkWindow *window);
    // The window that scripts' message boxes make way for (borrowed; see exec/ModalHost.h).
    void SetModalHost(IModalHost *host);

private:
    std::unique_ptr<IShell> FShell;
    std::unique_ptr<IInternalCommands> FInternal;
    std::unique_ptr<IKeySender> FKeys;
    std::unique_ptr<IDesktopWindows> FWindows;
    std::unique_ptr<IKnownFolders> FFolders;
    std::unique_ptr<IScriptMessages> FMessages;
    std::unique_ptr<IScriptRunner> FScripts;
    TScriptRunner *FScriptRunner = nullptr; // FScripts as what it is
    TQtScriptMessages *FBoxes = nullptr;    // FMessages when it shows boxes
};
