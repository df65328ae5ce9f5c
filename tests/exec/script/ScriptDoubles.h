#pragma once
// What a script reaches, recorded: message boxes here, program starts, internal
// commands, keystrokes and the main window through the shared doubles.
#include "common/Doubles.h"
#include "exec/script/ScriptInterfaces.h"
#include "exec/script/ScriptMessages.h"

#include <QString>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Readable test output for texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

struct MessagesDouble : IScriptMessages {
    std::vector<QString> shown;
    std::vector<std::pair<int, QString>> boxes; // MsgBox buttons and title
    int answer = 1;
    std::function<void()> whileShown;
    void ShowMessage(const QString &text) override
    {
        shown.push_back(text);
        if (whileShown) whileShown();
    }
    int MsgBox(const QString &text, int buttons, const QString &title) override
    {
        shown.push_back(text);
        boxes.emplace_back(buttons, title);
        if (whileShown) whileShown();
        return answer;
    }
    std::vector<QString> inputs; // what InputBox answers, in turn; none left is Cancel
    bool InputBox(const QString &prompt, const QString &, const QString &byDefault, QString &text) override
    {
        shown.push_back(prompt);
        if (whileShown) whileShown();
        if (inputs.empty()) return false;
        text = inputs.front() == "<default>" ? byDefault : inputs.front();
        inputs.erase(inputs.begin());
        return true;
    }
};

// All doubles, and the host services that point at them.
struct HostDoubles {
    MessagesDouble messages;
    TShellDouble shell;
    TInternalCommandsDouble internal;
    TKeySenderDouble keys;
    TMainFormDouble form;
    HostDoubles() { keys.ThrowOn = "{a x}"; }
    TScriptHostServices services()
    {
        TScriptHostServices s;
        s.Messages = &messages;
        s.Shell = &shell;
        s.Internal = &internal;
        s.Keys = &keys;
        s.MainForm = &form;
        return s;
    }
};
