#pragma once
// Recording doubles of the interfaces between the subsystems that launch threads and
// dialogs work with (internal commands, key sender, script runner, modal host, ink
// window), with the platform doubles. Each records what the logic asked of it, in order,
// and answers what the test set; those that launch threads reach are safe to call from
// any thread.
#include "common/PlatformDoubles.h"
#include "exec/IInternalCommands.h"
#include "exec/LaunchServices.h"
#include "exec/ModalHost.h"

#include <mutex>
#include <string>
#include <vector>

class TShortcut;

struct TInternalCommandsDouble : IInternalCommands {
    TStartResult Answer = kStartActionRan;
    std::string Reason;
    std::vector<std::string> Names;
    std::mutex M;
    int ExecuteInternalCommand(const std::string &name) override;
};

struct TKeySenderDouble : IKeySender {
    std::vector<std::string> Sent;
    std::string ThrowOn;
    std::mutex M;
    bool SendKeys(const std::string &text, bool wait) override;
};

struct TScriptRunnerDouble : IScriptRunner {
    bool Answer = true;
    std::string Reason;
    bool RanOnMainThread = false;
    std::vector<std::string> FirstLines;
    bool RunScript(const TShortcut &profile) override;
};

struct TModalHostDouble : IModalHost {
    int Depth = 0, Entered = 0, Left = 0, HandedForeground = 0;
    void EnterModal() override
    {
        ++Depth;
        ++Entered;
    }
    void LeaveModal(bool handForeground) override
    {
        --Depth;
        ++Left;
        if (handForeground) ++HandedForeground;
    }
};

struct TInkWindowDouble : IInkWindow {
    std::vector<std::string> Operations;
    bool RanOnMainThread = false;
    bool Foreground = false;
    int Activations = 0;
    void RunAppOperation(const std::string &operation) override;
    bool IsForegroundWindow() override { return Foreground; }
    void ActivateNextWindow() override { ++Activations; }
};
