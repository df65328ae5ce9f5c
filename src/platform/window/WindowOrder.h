#pragma once
// Handing the foreground to another top-level window, through the window manager's
// extended hints (_NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW).
#include "platform/window/IDesktopWindows.h"
#include "platform/window/IWindowOrder.h"

#include <chrono>
#include <optional>
#include <vector>

using TWindowId = unsigned long; // an X window id

// Gives the foreground to the first window below the program's own top-level window
// `ownWindows.front()` in the stacking order, skipping every one of `ownWindows`,
// windows that are not shown (unmapped, minimized, on another desktop) and panels and
// desktop windows. When the first own window is not in the stacking list (or none is
// given) the walk starts at the top. Answers the window activated, 0 when there was none
// or no display.
TWindowId ActivateNextWindow(const std::vector<TWindowId> &ownWindows);
// The window ActivateNextWindow would activate, left as it is; 0 when none.
TWindowId NextWindowBelow(const std::vector<TWindowId> &ownWindows);
// The same, walking upwards from the own window (from the bottom when it is not listed).
TWindowId ActivatePreviousWindow(const std::vector<TWindowId> &ownWindows);
// Asks the window manager to activate `window` as a pager would, so that focus-stealing
// prevention lets it through, and waits (up to about a second) until it is the active
// window. Answers whether it became active.
bool ForceForegroundWindow(TWindowId window);
// The window the window manager reports as active; 0 when none or no display.
TWindowId ActiveWindow();

// The window manager's frame around a top-level window, in pixels on each side.
struct TFrameExtents {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};
// The frame the window manager puts around `window` (_NET_FRAME_EXTENTS). When the
// window has none yet (not mapped, or not framed yet), asks the window manager for its
// estimate (_NET_REQUEST_FRAME_EXTENTS, which it answers for a window not yet mapped)
// and waits up to `wait` for it. Nothing when there is no display, the window manager
// does not answer in time, or the values are not plausible.
std::optional<TFrameExtents> FrameExtents(TWindowId window, std::chrono::milliseconds wait);

// IWindowOrder through the functions above.
class TX11WindowOrder : public IWindowOrder {
public:
    void ActivateNextWindow(unsigned long own) override { ::ActivateNextWindow({own}); }
};

// The window manager's managed windows (_NET_CLIENT_LIST_STACKING), bottom to top, with
// their titles (_NET_WM_NAME, else WM_NAME) and processes (_NET_WM_PID).
std::vector<TDesktopWindow> DesktopWindows();

// IDesktopWindows through the functions above.
class TX11DesktopWindows : public IDesktopWindows {
public:
    std::vector<TDesktopWindow> List() override { return DesktopWindows(); }
    bool Activate(unsigned long window) override { return ForceForegroundWindow(window); }
};
