/*
 * Starts programs with posix_spawn, never through a shell, and looks after reaping them.
 * SpawnUnreaped does the start itself. SpawnDetached hands the child at once to a waiting thread.
 * SpawnAndWait waits up to a limit, through a pidfd when the kernel offers one, and passes a child
 * still running at the limit to that same thread. StartErrnoToResult turns the errno of a failed
 * start into a start result code.
 */
#include "Spawn.h"

#include "base/StartResults.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

void ReapLater(pid_t pid)
{
    // One detached thread per child blocks in waitpid, retrying only on EINTR, so the child is
    // reaped whenever it ends and the caller need not keep its pid.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

int SpawnUnreaped(const std::string &path, const std::vector<std::string> &args, TSpawnOutput output, pid_t &pid)
{
    std::vector<char *> argv;
    // argv is the path, then the arguments, then the terminating null; the pointers borrow the
    // strings, which outlive the spawn call.
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // Output and error keep the caller's own only when KeepTerminal is asked and that descriptor
    // is a terminal; otherwise they open /dev/null.
    for (int out : {1, 2})
        if (output == TSpawnOutput::Discard || !isatty(out))
            posix_spawn_file_actions_addopen(&fa, out, "/dev/null", O_WRONLY, 0);
    // Closes every descriptor numbered 3 and up in the child, so only the three standard ones
    // reach it.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // An empty mask and default handling of every signal mean the child inherits neither blocked
    // nor ignored signals; SETSID gives it a session of its own.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // glibc's posix_spawn runs the child in a vfork-style clone and hands the errno of a
    // failed exec back to the caller, so exec failures are reported here.
    const int rc = posix_spawn(&pid, path.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return rc;
}

int SpawnDetached(const std::string &path, const std::vector<std::string> &args, pid_t *pidOut)
{
    pid_t pid = -1;
    const int rc = SpawnUnreaped(path, args, TSpawnOutput::Discard, pid);
    if (rc != 0) return rc;
    if (pidOut) *pidOut = pid;
    ReapLater(pid);
    return 0;
}

int SpawnAndWait(const std::string &path, const std::vector<std::string> &args, std::chrono::milliseconds limit)
{
    pid_t pid = -1;
    const int rc = SpawnUnreaped(path, args, TSpawnOutput::Discard, pid);
    // A failed start comes back negated so it cannot be taken for an exit status of 0..255;
    // kStillRunning, 1000, lies outside both ranges.
    if (rc != 0) return -rc;

    int status = 0;
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        int n;
        while ((n = poll(&p, 1, int(limit.count()))) < 0 && errno == EINTR) {}
        close(pidfd);
        // poll answers 0 on timeout, the child still running; the pidfd becomes readable once the
        // child has ended, and waitpid then collects its status.
        if (n == 0) {
            ReapLater(pid);
            return kStillRunning;
        }
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    } else {
        // Kernels without pidfd: poll the child's state.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) break;
            if (r < 0 && errno != EINTR) return -ECHILD;
            if (std::chrono::steady_clock::now() >= deadline) {
                ReapLater(pid);
                return kStillRunning;
            }
            // Checks the child's state every 2 ms until the deadline.
            usleep(2000);
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A signalled child is mapped the way a shell does it: one killed by SIGTERM (15) gives 143.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int StartErrnoToResult(int err)
{
    switch (err) {
    case ENOENT: return kStartFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return kStartPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kStartAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN: return kStartOutOfMemory;
    case ETXTBSY: return kStartSharingViolation;
    default: return kStartNoAssociation; // ENOEXEC and the like: nothing can run this file
    }
}
