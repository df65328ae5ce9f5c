#include "ProgramServices.h"

#include "LinuxInternalCommands.h"
#include "platform/shell/LinuxShell.h"

TProgramServices::TProgramServices()
    : FShell(std::make_unique<TLinuxShell>()),
      FInternal(std::make_unique<TLinuxInternalCommands>(*FShell))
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
