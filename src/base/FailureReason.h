#pragma once
// Why an action failed, in words for the user ("the folder /home/ann/Desktop does not
// exist"), handed from where the failure is found (the program-start layer, the internal
// commands, the script host) to where the outcome is reported (the launch thread, and
// through it the status line's tooltip and quorvane-run's standard error) without going
// through every interface in between. Kept per thread: whoever reports an outcome clears
// the note before the step and takes it afterwards; code that finds a failure notes it.
#include <string>

// Replaces the calling thread's note.
void NoteFailureReason(const std::string &text);
// The calling thread's note, which is cleared; empty when nothing was noted.
std::string TakeFailureReason();
