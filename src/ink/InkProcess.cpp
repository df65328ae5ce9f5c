#include "ink/InkProcess.h"

#include <cstdlib>
#include <unistd.h>

namespace {
const char kMarker[] = "QV_OMP_LIMIT_SET";
}

void PrepareInkProcess(char **argv)
{
    if (std::getenv(kMarker) != nullptr) {
        // The runtime has read the limit while this process was loaded.
        unsetenv(kMarker);
        unsetenv("OMP_THREAD_LIMIT");
        return;
    }
    if (std::getenv("OMP_THREAD_LIMIT") != nullptr || argv == nullptr || argv[0] == nullptr) return;
    setenv("OMP_THREAD_LIMIT", "1", 1);
    setenv(kMarker, "1", 1);
    execv("/proc/self/exe", argv);
    // Could not execute again: run on as we are.
    unsetenv(kMarker);
    unsetenv("OMP_THREAD_LIMIT");
}
