#pragma once
// Which application the user is working in, and which applications have windows open:
// what decides the shortcuts meant for one application.
#include <string>
#include <vector>

// An application as one of its windows tells it.
struct TApplicationWindow {
    std::string Title; // the window's title, UTF-8; may be empty
    // The names the application goes by, matched against a shortcut's application ids:
    // on X11 the WM_CLASS class, then its instance name; on Wayland the app id.
    std::vector<std::string> Names;
};

class IFrontApplication {
public:
    virtual ~IFrontApplication() = default;
    // The names of the application whose window has the keyboard focus; when that is the
    // program's own window `own`, of the window the keys would go to once it hands the
    // focus back (the first shown window below it). Empty when nothing tells (no display,
    // a compositor that does not say). May be called from any thread.
    virtual std::vector<std::string> FrontApplication(unsigned long own) = 0;
    // The applications with windows open now, each once (by its names), bottom to top;
    // the windows of this process are left out.
    virtual std::vector<TApplicationWindow> OpenApplications() = 0;
};
