#include "DebugViewSocket.h"

#include "base/InstalledData.h"
#include "platform/ini/Registry.h"
#include "platform/shell/Spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A descriptor closed when it goes out of scope.
class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd()
    {
        if (FFd >= 0) close(FFd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int get() const { return FFd; }
    int release()
    {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

private:
    int FFd;
};

bool privateFolder(const std::string &dir, bool followLink)
{
    struct stat st {};
    if ((followLink ? stat(dir.c_str(), &st) : lstat(dir.c_str(), &st)) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string cacheHome()
{
    const char *v = std::getenv("XDG_CACHE_HOME");
    if (v && v[0] == '/') return v;
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/') return std::string();
    return std::string(home) + "/.cache";
}

// $XDG_CACHE_HOME/Quorvane/runtime, made private when asked to; "" when it is not
// (or cannot be made) a folder of this user closed to everyone else.
std::string fallbackFolder(bool create)
{
    const std::string cache = cacheHome();
    if (cache.empty()) return std::string();
    const std::string dir = cache + "/Quorvane/runtime";
    if (create) {
        std::error_code ec;
        fs::create_directories(cache + "/Quorvane", ec);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
        struct stat st {};
        if (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) != 0)
            chmod(dir.c_str(), 0700);
    }
    return privateFolder(dir, false) ? dir : std::string();
}

bool makeAddress(const std::string &path, sockaddr_un &addr, socklen_t &len)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

// A datagram socket connected to the viewer at `path`; -1 when none listens there. Only
// a socket file of this user is taken for the viewer.
int connectToViewer(const std::string &path)
{
    sockaddr_un addr;
    socklen_t len = 0;
    if (!makeAddress(path, addr, len)) return -1;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) return -1;
    TFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return -1;
    int rc;
    while ((rc = connect(fd.get(), reinterpret_cast<const sockaddr *>(&addr), len)) != 0 && errno == EINTR) {}
    return rc == 0 ? fd.release() : -1;
}

// The child's end, without blocking: nullopt while it runs, else its wait status.
std::optional<int> endedStatus(pid_t pid)
{
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {}
    if (r == pid) return status;
    if (r < 0) return 0; // not our child any more; nothing to wait for
    return std::nullopt;
}

} // namespace

std::string DebugViewSocketPath(bool createFolder)
{
    std::string dir;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && privateFolder(runtime, true)) dir = runtime;
    else dir = fallbackFolder(createFolder);
    if (dir.empty()) return std::string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::string path = dir + "/" + kDebugViewSocketName;
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return std::string();
    return path;
}

// ---------------------------------------------------------------------------------------
// Sending side

bool TUnixDebugViewer::FindViewer()
{
    TFd fd(connectToViewer(DebugViewSocketPath()));
    return fd.get() >= 0;
}

TViewerDelivery TUnixDebugViewer::Deliver(const std::vector<std::uint8_t> &message)
{
    TFd fd(connectToViewer(DebugViewSocketPath()));
    if (fd.get() < 0) return TViewerDelivery::vdNoViewer;

    const bool stalled = FStalled.load();
    if (!stalled) {
        timeval tv{};
        tv.tv_sec = kSendTimeout.count() / 1000;
        tv.tv_usec = static_cast<suseconds_t>((kSendTimeout.count() % 1000) * 1000);
        setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    const ssize_t n = send(fd.get(), message.data(), message.size(), MSG_NOSIGNAL | (stalled ? MSG_DONTWAIT : 0));
    if (n == static_cast<ssize_t>(message.size())) {
        FStalled.store(false);
        return TViewerDelivery::vdDelivered;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        FStalled.store(true);
        return TViewerDelivery::vdDropped;
    }
    // The viewer went away between the connect and the send.
    if (n < 0 && (errno == ECONNREFUSED || errno == ENOENT || errno == ENOTCONN)) return TViewerDelivery::vdNoViewer;
    return TViewerDelivery::vdDropped; // too long for one message, interrupted, ...
}

std::string TUnixDebugViewer::ConfiguredViewerPath()
{
    return TRegistryStore().ReadString(kDebugViewerKey, kDebugViewerValue).value_or(std::string());
}

std::string TUnixDebugViewer::DefaultViewerPath()
{
    const std::string exe = QvExecutablePath();
    if (exe.empty()) return std::string();
    return (fs::path(exe).parent_path() / kDebugViewerProgram).string();
}

bool TUnixDebugViewer::FileExists(const std::string &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool TUnixDebugViewer::StartViewer(const std::string &path, std::chrono::milliseconds wait)
{
    // The viewer's output goes where the program's goes when that is a terminal, so that
    // it never holds a pipe that someone reads to its end.
    pid_t pid = -1;
    if (SpawnUnreaped(path, {}, TSpawnOutput::KeepTerminal, pid) != 0) return false;

    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool running = true;
    for (;;) {
        if (FindViewer()) {
            if (running) ReapLater(pid);
            return true;
        }
        if (running) {
            if (const auto status = endedStatus(pid)) {
                running = false;
                if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return false;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (running) ReapLater(pid);
    return false;
}

// ---------------------------------------------------------------------------------------
// Receiving side

TDebugViewListener::TDebugViewListener(std::string path) : FPath(std::move(path))
{
    sockaddr_un addr;
    socklen_t len = 0;
    if (!makeAddress(FPath, addr, len))
        throw std::runtime_error(FPath.empty() ? "no private folder for the socket"
                                               : "the socket path is too long: " + FPath);
    TFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) throw std::runtime_error(std::string("cannot make a socket: ") + std::strerror(errno));
    const int on = 1;
    if (setsockopt(fd.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0)
        throw std::runtime_error(std::string("cannot ask for sender credentials: ") + std::strerror(errno));

    if (bind(fd.get(), reinterpret_cast<const sockaddr *>(&addr), len) != 0) {
        if (errno != EADDRINUSE) throw std::runtime_error("cannot listen on " + FPath + ": " + std::strerror(errno));
        // Still in use, or left behind by a viewer that ended without removing it.
        TFd probe(connectToViewer(FPath));
        if (probe.get() >= 0) throw std::runtime_error("another viewer is already listening on " + FPath);
        struct stat st {};
        if (lstat(FPath.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode))
            throw std::runtime_error(FPath + " exists and is not a socket");
        unlink(FPath.c_str());
        if (bind(fd.get(), reinterpret_cast<const sockaddr *>(&addr), len) != 0)
            throw std::runtime_error("cannot listen on " + FPath + ": " + std::strerror(errno));
    }
    chmod(FPath.c_str(), 0600);
    struct stat st {};
    if (lstat(FPath.c_str(), &st) == 0) {
        FDev = st.st_dev;
        FIno = st.st_ino;
    }
    FFd = fd.release();
}

TDebugViewListener::~TDebugViewListener()
{
    if (StillReachable()) unlink(FPath.c_str());
    close(FFd);
}

bool TDebugViewListener::StillReachable() const
{
    struct stat st {};
    return lstat(FPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == FDev && st.st_ino == FIno;
}

std::optional<TDebugViewListener::TReceived> TDebugViewListener::Receive()
{
    // The size of the waiting message first, so that any length arrives whole.
    ssize_t size;
    char probe;
    while ((size = recv(FFd, &probe, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT)) < 0 && errno == EINTR) {}
    if (size < 0) return std::nullopt;

    TReceived r;
    r.Bytes.resize(static_cast<std::size_t>(size));
    iovec iov{r.Bytes.empty() ? static_cast<void *>(&probe) : static_cast<void *>(r.Bytes.data()),
              r.Bytes.empty() ? 1 : r.Bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    while ((n = recvmsg(FFd, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {}
    if (n < 0) return std::nullopt;
    r.Bytes.resize(static_cast<std::size_t>(n));
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
            ucred cred;
            std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
            r.SenderUid = cred.uid;
            r.SameUser = cred.uid == getuid();
        }
    }
    return r;
}
