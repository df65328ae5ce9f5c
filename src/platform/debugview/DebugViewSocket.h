#pragma once
// The debug viewer's socket: a Unix-domain datagram socket, so that each send is one
// whole message and messages from one sender arrive in the order sent.
//
// Where it lives: "quorvane-debugview.socket" in $XDG_RUNTIME_DIR when that is an
// absolute path to a folder of this user that no one else may enter (mode 0700);
// otherwise in $XDG_CACHE_HOME/Quorvane/runtime (~/.cache when the variable is unset),
// a folder of this user with mode 0700 that the viewer creates.
//
// Who may talk to whom: only this user can create or reach a socket in such a folder.
// On top of that the sender talks only to a socket file owned by its own user, and the
// viewer takes only messages whose sender credentials carry its own user id.
#include "IDebugViewer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// The name of the socket file inside its folder.
constexpr const char *kDebugViewSocketName = "quorvane-debugview.socket";

// The socket's full path, or "" when no private folder is available (or the path is too
// long for a Unix-domain socket). With `createFolder` the fallback folder is created
// (mode 0700), or its mode corrected when it belongs to this user; without it nothing
// is created or changed.
std::string DebugViewSocketPath(bool createFolder = false);

// The registry key and value that name the viewer program.
constexpr const char *kDebugViewerKey = "Software\\Quorvane\\Debug";
constexpr const char *kDebugViewerValue = "FilePath";
// The viewer program's file name, looked for beside the executable.
constexpr const char *kDebugViewerProgram = "quorvane-debugview";

// The sending side, for the program.
//
// Each delivery opens a socket, connects it to the viewer's (that connect is the
// look-up) and sends. A viewer whose queue is full gets at most kSendTimeout to make
// room; then the text is dropped, and further texts are dropped at once without waiting
// until one is taken again, so that a viewer that stopped reading costs the program one
// wait, not one per text.
//
// StartViewer starts the program in a session of its own with standard input on
// /dev/null and standard output and error those of this process when they are
// terminals (else /dev/null), so that the viewer never holds a pipe that someone reads
// to its end. It waits until the viewer listens, the program fails (ends with a nonzero
// status or by a signal) or the wait is over; a program that ended with status 0 may have
// handed over to another process, so the wait goes on for the socket. The viewer is
// reaped in the background when it ends.
class TUnixDebugViewer : public IDebugViewer {
public:
    static constexpr std::chrono::milliseconds kSendTimeout{200};

    bool FindViewer() override;
    TViewerDelivery Deliver(const std::vector<std::uint8_t> &message) override;
    // "FilePath" in [Software\Quorvane\Debug] of the user's Registry.ini.
    std::string ConfiguredViewerPath() override;
    std::string DefaultViewerPath() override;
    bool FileExists(const std::string &path) override;
    bool StartViewer(const std::string &path, std::chrono::milliseconds wait) override;

private:
    std::atomic<bool> FStalled{false};
};

// The receiving side, for the viewer.
class TDebugViewListener {
public:
    // Binds the socket at `path`. A socket file left behind by a viewer that is gone is
    // replaced; a viewer that still listens there is not. Throws std::runtime_error with
    // the reason when the socket cannot be made.
    explicit TDebugViewListener(std::string path);
    // Closes the socket and removes its file, unless another viewer has taken the path.
    ~TDebugViewListener();
    TDebugViewListener(const TDebugViewListener &) = delete;
    TDebugViewListener &operator=(const TDebugViewListener &) = delete;

    const std::string &Path() const { return FPath; }
    // The socket, for poll(2).
    int Handle() const { return FFd; }

    struct TReceived {
        std::vector<std::uint8_t> Bytes;
        uid_t SenderUid = static_cast<uid_t>(-1);
        bool SameUser = false; // sent by this user (the only messages to act on)
    };
    // Takes one waiting message without blocking; nullopt when none is waiting.
    std::optional<TReceived> Receive();

    // False once the socket file at Path() is gone or is another socket (the runtime
    // folder was cleared, or another viewer took over): this viewer can no longer be
    // found.
    bool StillReachable() const;

private:
    std::string FPath;
    int FFd = -1;
    dev_t FDev = 0;
    ino_t FIno = 0;
};
