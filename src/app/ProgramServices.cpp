#include "ProgramServices.h"

#include "LinuxInternalCommands.h"
#include "app/X11KeySender.h"
#include "platform/folders/KnownFolders.h"
#include "platform/shell/LinuxShell.h"
#include "platform/window/WindowOrder.h"
#include "script/ScriptMessages.h"
#include "script/ScriptRunner.h"

TProgramServices::TProgramServices(bool consoleMessages)
    : FShell(std::make_unique<TLinuxShell>()),
      FInternal(std::make_unique<TLinuxInternalCommands>(*FShell)),
      FKeys(std::make_unique<TX11KeySender>()),
      FWindows(std::make_unique<TX11DesktopWindows>()),
      FFolders(std::make_unique<TXdgKnownFolders>())
{
    // The script runner borrows the executors made above: keep it last.
    if (consoleMessages) FMessages = std::make_unique<TConsoleScriptMessages>();
    else {
        auto boxes = std::make_unique<TQtScriptMessages>();
        FBoxes = boxes.get();
        FMessages = std::move(boxes);
    }
    TScriptHostServices host;
    host.Messages = FMessages.get();
    host.Shell = FShell.get();
    host.Internal = FInternal.get();
    host.Keys = FKeys.get();
    host.Windows = FWindows.get();
    host.Folders = FFolders.get();
    auto runner = std::make_unique<TScriptRunner>(host);
    FScriptRunner = runner.get();
    FScripts = std::move(runner);
}

void TProgramServices::SetInkWindow(IInkWindow *window) { FScriptRunner->Services.InkWindow = window; }

void TProgramServices::SetModalHost(IModalHost *host)
{
    if (FBoxes) FBoxes->Host = host;
}

TProgramServices::~TProgramServices() = default;

TLaunchServices TProgramServices::Launch() const
{
    TLaunchServices s;
    s.Shell = FShell.get();
    s.Internal = FInternal.get();
    s.Keys = FKeys.get();
    s.Scripts = FScripts.get();
    return s;
}
