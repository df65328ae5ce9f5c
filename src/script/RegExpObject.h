#pragma once
// "VBScript.RegExp": Test, Execute (a collection of matches with their sub-matches)
// and Replace with $ substitutions.
#include "ScriptInterfaces.h"

#include <memory>

struct TScriptObjectState;

namespace scriptobjects {

TDispatchRef CreateRegExp(const std::shared_ptr<TScriptObjectState> &state);

} // namespace scriptobjects
