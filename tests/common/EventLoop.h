#pragma once
#include <functional>

// Runs the Qt event loop until `done` answers true or `timeoutMs` has passed; answers
// whether it became true.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 5000);
