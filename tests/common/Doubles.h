#pragma once
// Recording doubles of the interfaces at the platform boundary and between the
// subsystems, shared by every test. Each records what the logic asked of it, in order,
// and answers what the test set. Doubles that launch threads reach are safe to call from
// any thread.
#include "base/StartResults.h"
#include "exec/IInternalCommands.h"
#include "exec/LaunchServices.h"
#include "script/ScriptMessages.h"
#include "exec/ModalHost.h"
#include "platform/folders/IKnownFolders.h"
#include "platform/keyboard/IKeyboard.h"
#include "platform/session/ISessionEnd.h"
#include "platform/settingstools/ISettingsTools.h"
#include "platform/shell/IShell.h"
#include "platform/sound/IErrorSound.h"
#include "platform/trash/ITrashBin.h"
#include "platform/window/IDesktopWindows.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TShortcut;

// The desktop's "open": answers Answers[target] when listed, else Answer. OpenWord
// answers the same way, records its words apart, in Words, and notes WordReasons[word]
// (when set) as the failure reason, as the real shell notes why it refused a word.
// OpenAndWait records as Open does, and its targets in Waited too; the program "ends"
// with ExitCode.
struct TShellDouble : IShell {
    TStartResult Answer = kStartStarted;
    std::map<std::string, TStartResult> Answers;
    std::map<std::string, std::string> WordReasons;
    std::vector<std::pair<std::string, std::string>> Calls; // target, parameters
    std::vector<std::string> Words;
    std::vector<std::string> Waited;
    int ExitCode = 0;
    std::mutex M;
    int Open(const std::string &target, const std::string &parameters) override;
    int OpenWord(const std::string &word) override;
    int OpenAndWait(const std::string &target, const std::string &parameters, int &exitCode,
                    const std::function<bool()> &keepWaiting) override;
    // The targets asked for, in order.
    std::vector<std::string> Targets();
};

// A failing answer notes Reason (when set) as the failure reason, as the real executor
// notes why a folder could not be opened.
struct TInternalCommandsDouble : IInternalCommands {
    TStartResult Answer = kStartActionRan;
    std::string Reason;
    std::vector<std::string> Names;
    std::mutex M;
    int ExecuteInternalCommand(const std::string &name) override;
};

// Records every sequence. A sequence containing ThrowOn (when set) raises
// std::runtime_error, as a bad repeat count does; a caller that asks to wait raises
// std::logic_error (launch threads and scripts never wait).
struct TKeySenderDouble : IKeySender {
    std::vector<std::string> Sent;
    std::string ThrowOn;
    std::mutex M;
    bool SendKeys(const std::string &text, bool wait) override;
};

// Records the first line of every script it is asked to run and whether it ran on the
// main thread.
// A failing run notes Reason (when set) as the failure reason, as the real runner notes
// the script error.
struct TScriptRunnerDouble : IScriptRunner {
    bool Answer = true;
    std::string Reason;
    bool RanOnMainThread = false;
    std::vector<std::string> FirstLines;
    bool RunScript(const TShortcut &profile) override;
};

// Records the modal protocol: how deep the scopes are and how often each end was asked
// for; WhileEntered runs after each EnterModal.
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

struct TMainFormDouble : IInkWindow {
    std::vector<std::string> Operations;
    bool RanOnMainThread = false;
    bool Foreground = false;
    int Activations = 0;
    void RunAppOperation(const std::string &operation) override;
    bool IsForegroundWindow() override { return Foreground; }
    void ActivateNextWindow() override { ++Activations; }
};

// A script's message boxes: records each text (and MsgBox's buttons and title, Popup's
// seconds), answers Answer to MsgBox and Popup, and to InputBox the next of Inputs
// ("<default>" for the default text; none left is Cancel). WhileShown, when set, runs
// while a box is "open".
struct TScriptMessagesDouble : IScriptMessages {
    std::vector<QString> Shown;
    std::vector<std::pair<int, QString>> Boxes;
    std::vector<int> PopupSeconds;
    int Answer = 1;
    std::vector<QString> Inputs;
    std::function<void()> WhileShown;
    void ShowMessage(const QString &text) override;
    int MsgBox(const QString &text, int buttons, const QString &title) override;
    int Popup(const QString &text, int buttons, const QString &title, int seconds) override;
    bool InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text) override;
};

struct TKnownFoldersDouble : IKnownFolders {
    std::string Answer = "/somewhere";
    std::vector<TKnownFolder> Asked;
    std::string Locate(TKnownFolder folder) override;
};

// The desktop's windows: List answers Windows; Activate records the window and answers
// whether it is one of them.
struct TDesktopWindowsDouble : IDesktopWindows {
    std::vector<TDesktopWindow> Windows;
    std::vector<unsigned long> Activated;
    std::vector<TDesktopWindow> List() override { return Windows; }
    bool Activate(unsigned long window) override;
};

struct TSettingsToolsDouble : ISettingsTools {
    bool Answer = true;
    std::vector<TSettingsTool> Started;
    bool Start(TSettingsTool tool) override;
};

struct TTrashBinDouble : ITrashBin {
    bool Answer = true;
    int Emptied = 0;
    bool Empty() override;
};

// Never reaches a real session. Fail makes End raise, as a vanished bus does.
struct TSessionEndDouble : ISessionEnd {
    bool Answer = true;
    bool Fail = false;
    std::vector<TSessionEnd> Ended;
    bool End(TSessionEnd what) override;
};

struct TErrorSoundDouble : IErrorSound {
    std::vector<std::string> Played;
    void Play(const std::string &file) override { Played.push_back(file); }
};

// A keyboard with the US layout that records each event as "+NAME.scan.flags" (down)
// or "-NAME.scan.flags" (up), with "VK_" taken off the name; "NUMLOCK~" for a Num Lock
// toggle and "wait" for a pump.
struct TKeyboardDouble : IKeyboard {
    std::vector<std::string> Events;
    void KeyEvent(TVirtualKey vk, std::uint8_t scan, std::uint32_t flags) override;
    std::optional<TKeyCode> VkKeyScan(char32_t ch) override;
    unsigned MapVirtualKey(TVirtualKey vk) override;
    void ToggleNumLock() override { Events.push_back("NUMLOCK~"); }
    void PumpKeyMessages() override { Events.push_back("wait"); }
    // The events separated by blanks.
    std::string Joined() const;
};
