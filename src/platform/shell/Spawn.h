#pragma once
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts `path` with `args` (argv[1..]) detached from the caller: in a session of its
// own, with standard input, output and error on /dev/null, no inherited descriptors
// beyond those, default signal dispositions, and reaped in the background when it ends,
// so it never becomes a zombie. Never goes through a shell. Answers 0 or the errno of
// the failed start (exec failures included, reported back by the spawn itself).
int SpawnDetached(const std::string &path, const std::vector<std::string> &args, pid_t *pidOut = nullptr);

// Starts `path` as above and waits at most `limit` for it to end. Answers the errno of
// a failed start as a negative number, the exit status (0..255) when it ended, or
// kStillRunning when it is still running at the limit (it is then reaped later).
constexpr int kStillRunning = 1000;
int SpawnAndWait(const std::string &path, const std::vector<std::string> &args,
                 std::chrono::milliseconds limit);

// The ShellExecute result code for an errno of a failed start.
int StartErrnoToResult(int err);
