#pragma once
// What the launch thread needs from the rest of the program, each behind a small
// interface so that the thread's logic runs in tests against doubles.
#include <string>

class IShell;
class IInternalCommands;
class TShortcut;

// Sends a line in the keystroke sequence language. May throw std::runtime_error (a
// repeat count that is not a number); answers false when the sequence was cut short.
class IKeySender {
public:
    virtual ~IKeySender() = default;
    virtual bool SendKeys(const std::string &text, bool wait) = 0;
};

// Runs a Script shortcut. Called on the main thread; answers the script result flag
// (false when the engine reported an error or could not run the script).
class IScriptRunner {
public:
    virtual ~IScriptRunner() = default;
    virtual bool RunScript(const TShortcut &profile) = 0;
};

// The window that started a launch thread. RunAppOperation is called on the main
// thread; the others may be called from the launch thread.
class IInkWindow {
public:
    virtual ~IInkWindow() = default;
    virtual void RunAppOperation(const std::string &operation) = 0;
    // True when this window is the one that has the keyboard focus of the desktop.
    virtual bool IsForegroundWindow() = 0;
    // Gives the foreground to the first visible window below this one.
    virtual void ActivateNextWindow() = 0;
};

// The executors a launch thread uses; all borrowed and shared between threads, so each
// must be safe to call from any launch thread.
struct TLaunchServices {
    IShell *Shell = nullptr;
    IInternalCommands *Internal = nullptr;
    IKeySender *Keys = nullptr;
    IScriptRunner *Scripts = nullptr; // called on the main thread only
};
