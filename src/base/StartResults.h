#pragma once
// Start results: the outcome of starting a program or opening a document, folder,
// address or built-in command, in the convention of the desktop shell's start call. A
// result above 32 (compared unsigned) is success; 32 or below is an error code.
#include <cstdint>
#include <string>

using TStartResult = std::int32_t;

constexpr TStartResult kStartNothingDone = 0;       // no command of that name, or left to the window
constexpr TStartResult kStartFileNotFound = 2;      // ENOENT
constexpr TStartResult kStartPathNotFound = 3;      // a folder of the path is missing
constexpr TStartResult kStartAccessDenied = 5;      // EACCES, EPERM, not executable
constexpr TStartResult kStartOutOfMemory = 8;       // ENOMEM, E2BIG, EAGAIN
constexpr TStartResult kStartFailed = 9;            // "failed Execution": the action itself failed
constexpr TStartResult kStartSharingViolation = 26; // ETXTBSY
constexpr TStartResult kStartNoAssociation = 31;    // nothing can open or run the target
constexpr TStartResult kStartDllNotFound = 32;      // the highest error code
constexpr TStartResult kStartActionRan = 33;        // an action ran that was not a shell start
constexpr TStartResult kStartStarted = 42;          // a program started or a target opened
constexpr TStartResult kStartNotFound = 60000;      // nothing matched and nothing was opened

// True for a successful start result (above 32, compared unsigned).
constexpr bool StartSucceeded(TStartResult code) { return static_cast<std::uint32_t>(code) > 32u; }

// The success flag of a start result and, for the known error codes, their message;
// `message` is left as passed in for any other code.
bool StartResultText(TStartResult code, std::string &message);
