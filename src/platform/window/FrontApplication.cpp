#include "FrontApplication.h"

#include "base/StrUtil.h"
#include "platform/window/WindowOrder.h"
#include "platform/x11/X11Connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Adds the application unless one with the same names is listed already.
void AddOnce(std::vector<TApplicationWindow> &apps, TApplicationWindow app)
{
    if (app.Names.empty()) return;
    std::vector<std::string> key;
    for (const std::string &n : app.Names) key.push_back(LowerAscii(n));
    for (const TApplicationWindow &known : apps) {
        std::vector<std::string> other;
        for (const std::string &n : known.Names) other.push_back(LowerAscii(n));
        if (other == key) return;
    }
    apps.push_back(std::move(app));
}

// ---- X11 ------------------------------------------------------------------------

std::unique_ptr<TX11Connection> TryConnect()
{
    try {
        return std::make_unique<TX11Connection>();
    } catch (const std::runtime_error &) {
        return nullptr;
    }
}

// WM_CLASS as names: the class, then the instance name when it differs.
std::vector<std::string> ClassNames(Display *dpy, Window w)
{
    std::vector<std::string> names;
    XClassHint hint{};
    if (!XGetClassHint(dpy, w, &hint)) return names;
    const std::string instance = hint.res_name ? hint.res_name : "";
    const std::string cls = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    if (!cls.empty()) names.push_back(cls);
    if (!instance.empty() && LowerAscii(instance) != LowerAscii(cls)) names.push_back(instance);
    return names;
}

bool IsPanelOrDesktop(Display *dpy, Window w)
{
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char *data = nullptr;
    bool skip = false;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        const Atom dock = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DOCK", False);
        const Atom desktop = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
        const auto *atoms = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; format == 32 && i < count; ++i)
            skip = skip || atoms[i] == dock || atoms[i] == desktop;
        XFree(data);
    }
    return skip;
}

// ---- sway -----------------------------------------------------------------------

constexpr std::uint32_t kSwayGetTree = 4;
constexpr std::size_t kSwayTreeMax = 64u << 20; // a larger answer is no layout tree
constexpr int kSwayTimeoutMs = 500;

bool WriteAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, char *data, std::size_t size, std::chrono::steady_clock::time_point deadline)
{
    while (size > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

QJsonObject ParseTree(std::string_view tree)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(tree.data(), static_cast<qsizetype>(tree.size())));
    return doc.isObject() ? doc.object() : QJsonObject();
}

QJsonArray Children(const QJsonObject &node)
{
    QJsonArray all = node.value(QStringLiteral("nodes")).toArray();
    for (const QJsonValue &v : node.value(QStringLiteral("floating_nodes")).toArray()) all.append(v);
    return all;
}

bool IsView(const QJsonObject &node)
{
    const QString type = node.value(QStringLiteral("type")).toString();
    return (type == QStringLiteral("con") || type == QStringLiteral("floating_con")) && Children(node).isEmpty() &&
           (node.contains(QStringLiteral("app_id")) || node.contains(QStringLiteral("window_properties")));
}

// A view's names: the app id of a Wayland window, the class and instance of an X11 one.
std::vector<std::string> ViewNames(const QJsonObject &view)
{
    std::vector<std::string> names;
    const QString appId = view.value(QStringLiteral("app_id")).toString();
    if (!appId.isEmpty()) {
        names.push_back(appId.toStdString());
        return names;
    }
    const QJsonObject props = view.value(QStringLiteral("window_properties")).toObject();
    const std::string cls = props.value(QStringLiteral("class")).toString().toStdString();
    const std::string instance = props.value(QStringLiteral("instance")).toString().toStdString();
    if (!cls.empty()) names.push_back(cls);
    if (!instance.empty() && LowerAscii(instance) != LowerAscii(cls)) names.push_back(instance);
    return names;
}

unsigned long XWindowOf(const QJsonObject &view)
{
    return static_cast<unsigned long>(view.value(QStringLiteral("window")).toDouble(0));
}

// The chain of containers from the root down to the focused view; empty when none is.
bool FocusedPath(const QJsonObject &node, std::vector<QJsonObject> &path)
{
    path.push_back(node);
    if (node.value(QStringLiteral("focused")).toBool() && IsView(node)) return true;
    for (const QJsonValue &child : Children(node))
        if (FocusedPath(child.toObject(), path)) return true;
    path.pop_back();
    return false;
}

// The view most recently focused within `node`, following its focus order.
std::optional<QJsonObject> RecentView(const QJsonObject &node, int depth = 0)
{
    if (IsView(node)) return node;
    if (depth > 64) return std::nullopt;
    const QJsonArray children = Children(node);
    for (const QJsonValue &id : node.value(QStringLiteral("focus")).toArray())
        for (const QJsonValue &child : children)
            if (child.toObject().value(QStringLiteral("id")) == id)
                if (auto view = RecentView(child.toObject(), depth + 1)) return view;
    return std::nullopt;
}

void CollectViews(const QJsonObject &node, std::vector<QJsonObject> &views, int depth = 0)
{
    if (depth > 64) return;
    if (IsView(node)) views.push_back(node);
    for (const QJsonValue &child : Children(node)) CollectViews(child.toObject(), views, depth + 1);
}

} // namespace

std::vector<std::string> X11FrontApplication(unsigned long own)
{
    const auto connection = TryConnect();
    if (!connection) return {};
    TWindowId window = ActiveWindow();
    if (window == 0) return {};
    if (window == own) window = NextWindowBelow({own});
    if (window == 0) return {};
    return ClassNames(connection->get(), window);
}

std::vector<TApplicationWindow> X11OpenApplications()
{
    std::vector<TApplicationWindow> apps;
    const auto connection = TryConnect();
    if (!connection) return apps;
    Display *dpy = connection->get();
    const long self = static_cast<long>(::getpid());
    for (const TDesktopWindow &w : DesktopWindows()) {
        if (w.Pid == self || IsPanelOrDesktop(dpy, w.Id)) continue;
        AddOnce(apps, TApplicationWindow{w.Title, ClassNames(dpy, w.Id)});
    }
    return apps;
}

std::optional<std::vector<std::string>> SwayFrontApplication(std::string_view tree, unsigned long own)
{
    const QJsonObject root = ParseTree(tree);
    if (root.isEmpty()) return std::nullopt;
    std::vector<QJsonObject> path;
    if (!FocusedPath(root, path)) return std::vector<std::string>();
    if (own == 0 || XWindowOf(path.back()) != own) return ViewNames(path.back());
    // The program's own window has the focus: the keys go to the view focused before it,
    // the nearest in its workspace's focus order.
    for (std::size_t i = path.size() - 1; i-- > 0;) {
        const QJsonObject &container = path[i];
        const QJsonValue ownBranch = path[i + 1].value(QStringLiteral("id"));
        const QJsonArray children = Children(container);
        for (const QJsonValue &id : container.value(QStringLiteral("focus")).toArray()) {
            if (id == ownBranch) continue;
            for (const QJsonValue &child : children)
                if (child.toObject().value(QStringLiteral("id")) == id)
                    if (auto view = RecentView(child.toObject())) return ViewNames(*view);
        }
        if (container.value(QStringLiteral("type")).toString() == QStringLiteral("workspace")) break;
    }
    return std::vector<std::string>();
}

std::optional<std::vector<TApplicationWindow>> SwayOpenApplications(std::string_view tree, long ownPid)
{
    const QJsonObject root = ParseTree(tree);
    if (root.isEmpty()) return std::nullopt;
    std::vector<QJsonObject> views;
    CollectViews(root, views);
    std::vector<TApplicationWindow> apps;
    for (const QJsonObject &v : views) {
        if (static_cast<long>(v.value(QStringLiteral("pid")).toDouble(0)) == ownPid) continue;
        AddOnce(apps, TApplicationWindow{v.value(QStringLiteral("name")).toString().toStdString(), ViewNames(v)});
    }
    return apps;
}

std::optional<std::string> SwayTree(const std::string &socketPath)
{
    sockaddr_un addr{};
    if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path) return std::nullopt;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSwayTimeoutMs);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0) {
        // A message: "i3-ipc", the payload's length and the message type, both 32-bit in
        // the machine's byte order, then the payload (none for GET_TREE).
        char header[14];
        std::memcpy(header, "i3-ipc", 6);
        const std::uint32_t length = 0, type = kSwayGetTree;
        std::memcpy(header + 6, &length, 4);
        std::memcpy(header + 10, &type, 4);
        char reply[14];
        if (WriteAll(fd, header, sizeof header) && ReadAll(fd, reply, sizeof reply, deadline) &&
            std::memcmp(reply, "i3-ipc", 6) == 0) {
            std::uint32_t size = 0, answered = 0;
            std::memcpy(&size, reply + 6, 4);
            std::memcpy(&answered, reply + 10, 4);
            std::string payload(size, '\0');
            if (answered == kSwayGetTree && size <= kSwayTreeMax && ReadAll(fd, payload.data(), size, deadline))
                result = std::move(payload);
        }
    }
    ::close(fd);
    return result;
}

namespace {

bool EnvSet(const char *name)
{
    const char *v = std::getenv(name);
    return v && *v;
}

std::optional<std::string> SessionSwayTree()
{
    if (!EnvSet("SWAYSOCK")) return std::nullopt;
    return SwayTree(std::getenv("SWAYSOCK"));
}

// On a Wayland compositor other than sway the X server knows only its own windows, and
// what it calls active may be stale while a Wayland window has the focus.
bool OtherWayland() { return EnvSet("WAYLAND_DISPLAY") && !EnvSet("SWAYSOCK"); }

} // namespace

std::vector<std::string> TDesktopFrontApplication::FrontApplication(unsigned long own)
{
    if (const auto tree = SessionSwayTree())
        if (auto names = SwayFrontApplication(*tree, own)) return *names;
    if (OtherWayland()) return {};
    return X11FrontApplication(own);
}

std::vector<TApplicationWindow> TDesktopFrontApplication::OpenApplications()
{
    if (const auto tree = SessionSwayTree())
        if (auto apps = SwayOpenApplications(*tree, static_cast<long>(::getpid()))) return *apps;
    if (OtherWayland()) return {};
    return X11OpenApplications();
}
