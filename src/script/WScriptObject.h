#pragma once
// The WScript object every script finds: Echo, Sleep, Quit, the script's name and
// arguments, CreateObject, the standard streams.
#include "ScriptInterfaces.h"

#include <memory>

struct TScriptObjectState;

namespace scriptobjects {

// Not noted among the objects of the run: the caller keeps it for the run.
TDispatchRef CreateWScript(const std::shared_ptr<TScriptObjectState> &state);

} // namespace scriptobjects
