#pragma once
// Replacing a file in one piece: the new contents go to a temporary file in the same
// folder, which is flushed to disk and then renamed over the target, so a reader sees
// either the old file or the new one, never a torn or empty file.
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

// Writes `content` to `path` atomically. The file keeps the permissions of the one it
// replaces; a new file gets 0666 less the umask. The process's umask is left alone, so
// a program another thread starts meanwhile inherits the usual one. Answers false (and leaves any previous file
// untouched, with no temporary file left behind) when any step fails; `error` then
// holds the reason.
bool WriteFileAtomically(const std::string &path, const std::string &content, std::string *error = nullptr);

// The byte-writing step of WriteFileAtomically, write(2) by default. Tests put a hook
// here to make a save fail part-way (a full disk, an I/O error). Answers the hook that
// was in place; an empty function puts write(2) back.
using TFileWriteHook = std::function<ssize_t(int fd, const char *data, std::size_t size)>;
TFileWriteHook SetFileWriteHook(TFileWriteHook hook);
