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
int SpawnAndWait(const std::string &path, const std::vector<std::string> &args, std::chrono::milliseconds limit);

// Where a started program's standard output and error go: /dev/null, or the caller's
// own when they are a terminal (a program whose output the user is watching).
enum class TSpawnOutput { Discard, KeepTerminal };

// Starts `path` detached as SpawnDetached does, with the given output, but leaves the
// child to the caller: it waits for it itself or hands it to ReapLater. Answers 0 or the
// errno of the failed start; `pid` is set on success.
int SpawnUnreaped(const std::string &path, const std::vector<std::string> &args, TSpawnOutput output, pid_t &pid);
// Reaps the child in the background when it ends (one waiting thread per child, so no
// process-wide SIGCHLD handling takes other components' children).
void ReapLater(pid_t pid);

// The ShellExecute result code for an errno of a failed start.
int StartErrnoToResult(int err);
