#include "ProgramServices.h"

#include "LinuxInternalCommands.h"
#include "platform/shell/LinuxShell.h"
#include "platform/x11/X11KeySender.h"

TProgramServices::TProgramServices()
    : FShell(std::make_unique<TLinuxShell>()),
      FInternal(std::make_unique<TLinuxInternalCommands>(*FShell)),
      FKeys(std::make_unique<TX11KeySender>())
{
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
