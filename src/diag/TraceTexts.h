#pragma once
// Trace texts that tell why a word did not succeed, so that a user who runs the debug
// viewer sees the reason behind a status line ending " - Failed" or " - Not Found".
// Each text begins like that status line and adds " - " and the reason:
//   "Command : mial - Not Found - no shortcut or built-in word matches it, and the
//    desktop has nothing of that name to open"
//   "Command : mail - Failed - outlook: file not found (result 2)"
#include <cstdint>
#include <string>
#include <string_view>

class TLaunchThread;

// "Command : WORD - Failed - REASON", or " - Not Found - " when `notFound`; WORD is the
// text as recognized, as in the status line.
std::string CommandFailureTrace(std::string_view recognizedText, bool notFound, std::string_view reason);

// A start result as a reason: "file not found (result 2)"; a code without a message of
// its own: "result 1234".
std::string StartResultReason(std::int32_t code);

// The trace for an ended launch that did not succeed, from what the thread knows at its
// end (its result code and whether unmatched words go to the desktop); "" when it
// succeeded.
std::string CommandOutcomeTrace(const TLaunchThread &t);
