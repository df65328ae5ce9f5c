#pragma once
// IFrontApplication on a Linux desktop: through sway's IPC where the session is sway's
// ($SWAYSOCK; it names the app ids of Wayland windows and the classes of X11 ones), else
// through the X window manager's extended hints (_NET_ACTIVE_WINDOW, WM_CLASS). Other
// Wayland compositors do not say: only their X11 windows are known.
#include "platform/window/IFrontApplication.h"

#include <optional>
#include <string>
#include <string_view>

class TDesktopFrontApplication : public IFrontApplication {
public:
    std::vector<std::string> FrontApplication(unsigned long own) override;
    std::vector<TApplicationWindow> OpenApplications() override;
};

// The X11 answers alone.
std::vector<std::string> X11FrontApplication(unsigned long own);
std::vector<TApplicationWindow> X11OpenApplications();

// Sway's answers from its layout tree (the JSON answer to GET_TREE); `own` is the X window
// of the program's own window (0: none). Nothing when the text is no tree.
std::optional<std::vector<std::string>> SwayFrontApplication(std::string_view tree, unsigned long own);
std::optional<std::vector<TApplicationWindow>> SwayOpenApplications(std::string_view tree, long ownPid);
// Sway's layout tree asked through the socket `socketPath`; nothing when it does not answer.
std::optional<std::string> SwayTree(const std::string &socketPath);
