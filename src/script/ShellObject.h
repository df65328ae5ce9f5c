#pragma once
// "WScript.Shell" (Run, Exec and its pipes, SendKeys, Popup, the environment, special
// folders, AppActivate) and "WScript.Network"; the script's standard input as a stream.
#include "ScriptInterfaces.h"

#include <memory>

struct TScriptObjectState;

namespace scriptobjects {

TDispatchRef CreateShell(const std::shared_ptr<TScriptObjectState> &state);
TDispatchRef CreateNetwork(TScriptObjectState &state);
// A reading text stream on the script's own standard input (WScript.StdIn).
TDispatchRef CreateStdInStream(const std::shared_ptr<TScriptObjectState> &state);

} // namespace scriptobjects
