// Linked into every test program that reaches the trace channel: traces of the code
// under test never start a viewer.
#include "diag/TraceChannel.h"

#include <gtest/gtest.h>

namespace {
class TQuietTraces : public ::testing::Environment {
public:
    void SetUp() override { TraceChannel().SuppressViewerStart(); }
};

[[maybe_unused]] ::testing::Environment *const gQuietTraces = ::testing::AddGlobalTestEnvironment(new TQuietTraces);
} // namespace
