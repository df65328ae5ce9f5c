#pragma once
// Sends key sequences to the focused window of the X display named by DISPLAY.
#include "exec/LaunchServices.h"

#include <chrono>

class TX11KeySender : public IKeySender {
public:
    // Throws std::runtime_error when there is no X display or it cannot synthesize
    // keys, and EConvertError for a repeat count that is not a number. One sequence
    // at a time per process: a second caller waits for the first.
    // Once the sequences are stopped (StopKeySequences) it types nothing and answers false.
    bool SendKeys(const std::string &text, bool wait) override;

    // Before the process ends: stops the sequences of every thread and waits, up to
    // `limit`, until the one being typed has let go of its keys on the X server. Answers
    // false when it had not by then.
    static bool StopAndRelease(std::chrono::milliseconds limit);
};
