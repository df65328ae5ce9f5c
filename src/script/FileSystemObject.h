#pragma once
// "Scripting.FileSystemObject" with its File and Folder objects, their collections and
// text streams; a text stream also writes WScript.StdOut and StdErr.
#include "ScriptInterfaces.h"

#include <cstdio>
#include <memory>

struct TScriptObjectState;

namespace scriptobjects {

TDispatchRef CreateFileSystemObject(const std::shared_ptr<TScriptObjectState> &state);
// A writing text stream on the script's standard output or standard error.
TDispatchRef CreateStdTextStream(TScriptObjectState &state, std::FILE *out);

} // namespace scriptobjects
