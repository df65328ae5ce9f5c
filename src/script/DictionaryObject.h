#pragma once
// "Scripting.Dictionary": keys and items in the order they were added, keys compared
// as binary text or, in text mode, with letter case ignored.
#include "ScriptInterfaces.h"

struct TScriptObjectState;

namespace scriptobjects {

TDispatchRef CreateDictionary(TScriptObjectState &state);

} // namespace scriptobjects
