#pragma once
// Recording doubles of the platform interfaces (shell, folders, windows, settings tools,
// trash, session end, sound, keyboard), shared by every test. Each records what the logic
// asked of it, in order, and answers what the test set. Doubles that launch threads reach
// are safe to call from any thread.
#include "base/StartResults.h"
#include "platform/folders/IKnownFolders.h"
#include "platform/keyboard/IKeyboard.h"
#include "platform/session/ISessionEnd.h"
#include "platform/settingstools/ISettingsTools.h"
#include "platform/shell/IShell.h"
#include "platform/sound/IErrorSound.h"
#include "platform/trash/ITrashBin.h"
#include "platform/window/IDesktopWindows.h"
#include "platform/window/IFrontApplication.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

struct TKnownFoldersDouble : IKnownFolders {
    std::string Answer = "/somewhere";
    std::vector<TKnownFolder> Asked;
    std::string Locate(TKnownFolder folder) override;
};

struct TDesktopWindowsDouble : IDesktopWindows {
    std::vector<TDesktopWindow> Windows;
    std::vector<unsigned long> Activated;
    std::vector<TDesktopWindow> List() override { return Windows; }
    bool Activate(unsigned long window) override;
};

// Answers the application set in Front (whatever window is own) and the Open list;
// records the own windows it was asked with.
struct TFrontApplicationDouble : IFrontApplication {
    std::vector<std::string> Front;
    std::vector<TApplicationWindow> Open;
    std::vector<unsigned long> AskedWith;
    std::mutex M;
    std::vector<std::string> FrontApplication(unsigned long own) override
    {
        std::lock_guard<std::mutex> lock(M);
        AskedWith.push_back(own);
        return Front;
    }
    std::vector<TApplicationWindow> OpenApplications() override { return Open; }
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
