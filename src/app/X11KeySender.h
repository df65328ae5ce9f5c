#pragma once
// Sends key sequences to the focused window of the X display named by DISPLAY.
#include "exec/LaunchServices.h"

class TX11KeySender : public IKeySender {
public:
    // Throws std::runtime_error when there is no X display or it cannot synthesize
    // keys, and EConvertError for a repeat count that is not a number. One sequence
    // at a time per process: a second caller waits for the first.
    bool SendKeys(const std::string &text, bool wait) override;
};
