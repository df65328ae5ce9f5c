#pragma once
// What a script reaches, recorded: message boxes here, program starts, internal
// commands, keystrokes and the main window through the shared doubles.
#include "common/Doubles.h"
#include "common/ScriptMessagesDouble.h"
#include "script/ScriptInterfaces.h"
#include "script/ScriptMessages.h"

#include <QString>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Readable test output for texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// All doubles, and the host services that point at them.
struct HostDoubles {
    TScriptMessagesDouble messages;
    TShellDouble shell;
    TInternalCommandsDouble internal;
    TKeySenderDouble keys;
    TInkWindowDouble form;
    TDesktopWindowsDouble windows;
    TKnownFoldersDouble folders;
    HostDoubles() { keys.ThrowOn = "{a x}"; }
    TScriptHostServices services()
    {
        TScriptHostServices s;
        s.Messages = &messages;
        s.Shell = &shell;
        s.Internal = &internal;
        s.Keys = &keys;
        s.InkWindow = &form;
        s.Windows = &windows;
        s.Folders = &folders;
        return s;
    }
};
