#include "base/FailureReason.h"

namespace {
thread_local std::string tNote;
} // namespace

void NoteFailureReason(const std::string &text) { tNote = text; }

std::string TakeFailureReason()
{
    std::string out;
    out.swap(tNote);
    return out;
}
