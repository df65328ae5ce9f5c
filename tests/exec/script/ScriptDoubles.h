#pragma once
// Recording stand-ins for what a script reaches: message boxes, program starts,
// internal commands, keystrokes and the main window.
#include "exec/InternalCommands.h"
#include "exec/LaunchServices.h"
#include "exec/script/ScriptInterfaces.h"
#include "exec/script/ScriptMessages.h"
#include "platform/IShell.h"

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

struct ShellDouble : IShell {
    std::vector<std::pair<std::string, std::string>> opened;
    int answer = 42;
    int Open(const std::string &target, const std::string &parameters) override
    {
        opened.emplace_back(target, parameters);
        return answer;
    }
};

struct InternalDouble : IInternalCommands {
    std::vector<std::string> names;
    int ExecuteInternalCommand(const std::string &name) override
    {
        names.push_back(name);
        return 33;
    }
};

struct KeysDouble : IKeySender {
    std::vector<std::string> sent;
    bool SendKeys(const std::string &text, bool wait) override
    {
        if (wait) throw std::logic_error("scripts send without waiting");
        if (text.find("{a x}") != std::string::npos) throw std::runtime_error("bad repeat count");
        sent.push_back(text);
        return true;
    }
};

struct MainFormDouble : IMainForm {
    std::vector<std::string> operations;
    void RunAppOperation(const std::string &op) override { operations.push_back(op); }
    bool IsForegroundWindow() override { return false; }
    void ActivateNextWindow() override {}
};

// All doubles, and the host services that point at them.
struct HostDoubles {
    MessagesDouble messages;
    ShellDouble shell;
    InternalDouble internal;
    KeysDouble keys;
    MainFormDouble form;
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
