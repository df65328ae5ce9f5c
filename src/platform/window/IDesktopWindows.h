#pragma once
// The desktop's top-level windows as the window manager lists them, and bringing one of
// them to the foreground (what a script's WScript.Shell.AppActivate needs).
#include <string>
#include <vector>

struct TDesktopWindow {
    unsigned long Id = 0; // the X window
    std::string Title;    // UTF-8; empty when the window has none
    long Pid = 0;         // the process that owns it; 0 when the window does not tell
};

class IDesktopWindows {
public:
    virtual ~IDesktopWindows() = default;
    // The windows the window manager manages, bottom to top of the stacking order;
    // empty without a display or window manager.
    virtual std::vector<TDesktopWindow> List() = 0;
    // Asks the window manager to make `window` the active window and waits (about a
    // second at most) until it is. Answers whether it became active.
    virtual bool Activate(unsigned long window) = 0;
};
