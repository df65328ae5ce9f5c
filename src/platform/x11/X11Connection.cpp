#include "X11Connection.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

// A request that fails (a window that went away meanwhile, a key code the server
// refused) must not end the program, which is what Xlib's default handler does.
int IgnoreXError(Display *, XErrorEvent *) { return 0; }

} // namespace

TX11Connection::TX11Connection()
{
    static std::once_flag handlerInstalled;
    std::call_once(handlerInstalled, [] { XSetErrorHandler(IgnoreXError); });
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name) throw std::runtime_error("no X display (DISPLAY is not set)");
    FDisplay = XOpenDisplay(name);
    if (!FDisplay) throw std::runtime_error(std::string("cannot open the X display \"") + name + "\"");
}

TX11Connection::~TX11Connection()
{
    if (FDisplay) XCloseDisplay(FDisplay);
}
