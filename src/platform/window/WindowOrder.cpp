#include "WindowOrder.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

constexpr auto kActivationTimeout = std::chrono::milliseconds(1000);

// Reads a window property (`type` may be AnyPropertyType) and hands its type, item
// format, data and item count to `use`; nothing happens when the window has none.
template <class F>
void ReadProperty(Display *dpy, Window w, Atom name, Atom type, F use)
{
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, w, name, 0, 1 << 16, False, type, &actualType, &format, &count, &after, &data) !=
            Success ||
        data == nullptr)
        return;
    use(actualType, format, data, count);
    XFree(data);
}

// The 32-bit items of a window property (Xlib hands them over as longs).
std::vector<unsigned long> CardinalProperty(Display *dpy, Window w, const char *name, Atom type)
{
    std::vector<unsigned long> out;
    ReadProperty(dpy, w, XInternAtom(dpy, name, False), type,
                 [&](Atom, int format, const unsigned char *data, unsigned long count) {
                     if (format != 32) return;
                     const auto *items = reinterpret_cast<const unsigned long *>(data);
                     out.assign(items, items + count);
                 });
    return out;
}

bool HasAtom(const std::vector<unsigned long> &atoms, Display *dpy, const char *name)
{
    const Atom a = XInternAtom(dpy, name, False);
    return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
}

// Shown on the current desktop, not minimized, not a panel or the desktop.
bool IsCandidate(Display *dpy, Window w, unsigned long currentDesktop)
{
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, w, &attr) || attr.map_state != IsViewable) return false;
    const auto types = CardinalProperty(dpy, w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (HasAtom(types, dpy, "_NET_WM_WINDOW_TYPE_DOCK") || HasAtom(types, dpy, "_NET_WM_WINDOW_TYPE_DESKTOP"))
        return false;
    const auto states = CardinalProperty(dpy, w, "_NET_WM_STATE", XA_ATOM);
    if (HasAtom(states, dpy, "_NET_WM_STATE_HIDDEN")) return false;
    const auto desktop = CardinalProperty(dpy, w, "_NET_WM_DESKTOP", XA_CARDINAL);
    if (!desktop.empty() && desktop[0] != 0xFFFFFFFFul && desktop[0] != currentDesktop) return false;
    return true;
}

TWindowId ActiveWindowOn(Display *dpy)
{
    const auto active = CardinalProperty(dpy, DefaultRootWindow(dpy), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : active[0];
}

bool Activate(Display *dpy, Window target)
{
    const Window root = DefaultRootWindow(dpy);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2; // source: a pager or similar tool acting for the user
    ev.xclient.data.l[1] = CurrentTime;
    ev.xclient.data.l[2] = 0;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(dpy);
    const auto deadline = std::chrono::steady_clock::now() + kActivationTimeout;
    while (ActiveWindowOn(dpy) != target) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::unique_ptr<TX11Connection> TryConnect()
{
    try {
        return std::make_unique<TX11Connection>();
    } catch (const std::runtime_error &) {
        return nullptr;
    }
}

TWindowId Walk(const std::vector<TWindowId> &own, bool downwards, bool activate = true)
{
    const auto connection = TryConnect();
    if (!connection) return 0;
    Display *dpy = connection->get();
    const Window root = DefaultRootWindow(dpy);
    const auto stacking = CardinalProperty(dpy, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW); // bottom to top
    const auto desktop = CardinalProperty(dpy, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const unsigned long currentDesktop = desktop.empty() ? 0 : desktop[0];

    const long n = static_cast<long>(stacking.size());
    long start = downwards ? n : -1; // just above the top, or just below the bottom
    if (!own.empty())
        if (const auto it = std::find(stacking.begin(), stacking.end(), own.front()); it != stacking.end())
            start = it - stacking.begin();
    const long step = downwards ? -1 : 1;
    for (long i = start + step; i >= 0 && i < n; i += step) {
        const Window w = stacking[static_cast<size_t>(i)];
        if (std::find(own.begin(), own.end(), w) != own.end()) continue;
        if (!IsCandidate(dpy, w, currentDesktop)) continue;
        if (activate) Activate(dpy, w);
        return w;
    }
    return 0;
}

} // namespace

TWindowId ActivateNextWindow(const std::vector<TWindowId> &ownWindows) { return Walk(ownWindows, true); }

TWindowId ActivatePreviousWindow(const std::vector<TWindowId> &ownWindows) { return Walk(ownWindows, false); }

TWindowId NextWindowBelow(const std::vector<TWindowId> &ownWindows) { return Walk(ownWindows, true, false); }

bool ForceForegroundWindow(TWindowId window)
{
    const auto connection = TryConnect();
    return connection && window && Activate(connection->get(), window);
}

namespace {

// A text property of a window as UTF-8: _NET_WM_NAME is UTF-8 already; WM_NAME is
// Latin-1 (STRING) or in the locale's encoding (COMPOUND_TEXT), taken here as Latin-1
// for the former and as it comes for the latter's ASCII part.
std::string WindowTitle(Display *dpy, Window w)
{
    std::string title;
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    ReadProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), utf8,
                 [&](Atom type, int format, const unsigned char *data, unsigned long count) {
                     if (type == utf8 && format == 8) title.assign(reinterpret_cast<const char *>(data), count);
                 });
    if (!title.empty()) return title;
    ReadProperty(dpy, w, XA_WM_NAME, AnyPropertyType,
                 [&](Atom type, int format, const unsigned char *data, unsigned long count) {
                     if (format != 8) return;
                     for (unsigned long i = 0; i < count; ++i) {
                         const unsigned char c = data[i];
                         if (c < 0x80 || type != XA_STRING) {
                             title.push_back(static_cast<char>(c));
                         } else { // Latin-1 to UTF-8
                             title.push_back(static_cast<char>(0xC0 | (c >> 6)));
                             title.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                         }
                     }
                 });
    return title;
}

} // namespace

std::vector<TDesktopWindow> DesktopWindows()
{
    std::vector<TDesktopWindow> out;
    const auto connection = TryConnect();
    if (!connection) return out;
    Display *dpy = connection->get();
    for (const unsigned long w :
         CardinalProperty(dpy, DefaultRootWindow(dpy), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
        TDesktopWindow d;
        d.Id = w;
        d.Title = WindowTitle(dpy, w);
        const auto pid = CardinalProperty(dpy, w, "_NET_WM_PID", XA_CARDINAL);
        d.Pid = pid.empty() ? 0 : static_cast<long>(pid[0]);
        out.push_back(std::move(d));
    }
    return out;
}

TWindowId ActiveWindow()
{
    const auto connection = TryConnect();
    return connection ? ActiveWindowOn(connection->get()) : 0;
}

namespace {

constexpr int kMaxFrameSide = 500; // a larger side is taken as a bad value, not a frame

std::optional<TFrameExtents> ReadFrameExtents(Display *dpy, Window w)
{
    const auto v = CardinalProperty(dpy, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (v.size() != 4) return std::nullopt;
    for (unsigned long side : v)
        if (side > static_cast<unsigned long>(kMaxFrameSide)) return std::nullopt;
    // The property's order is left, right, top, bottom.
    return TFrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                         static_cast<int>(v[3])};
}

} // namespace

std::optional<TFrameExtents> FrameExtents(TWindowId window, std::chrono::milliseconds wait)
{
    if (!window) return std::nullopt;
    const auto connection = TryConnect();
    if (!connection) return std::nullopt;
    Display *dpy = connection->get();
    if (auto known = ReadFrameExtents(dpy, window)) return known;
    if (wait.count() <= 0) return std::nullopt;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
    ev.xclient.format = 32;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(dpy);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (auto answered = ReadFrameExtents(dpy, window)) return answered;
    }
    return std::nullopt;
}
