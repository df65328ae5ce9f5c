#include "base/InstalledData.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

// A program whose file was replaced while it ran (a package upgrade) still names the path
// it was started from, so that an autostart entry written then starts the new program.
TEST(InstalledData, ExecutablePathFromLinkDropsTheKernelsDeletedMark)
{
    TempDir dir;
    const std::string upgraded = dir.write("bin/quorvane", "new");
    const std::string oddName = dir.write("bin/tool (deleted)", "a file really named so");
    struct Case {
        std::string Target, Want;
    };
    const Case cases[] = {
        {upgraded, upgraded},                                         // running file in place
        {upgraded + " (deleted)", upgraded},                          // replaced by an upgrade
        {dir.str() + "/bin/gone (deleted)", dir.str() + "/bin/gone"}, // removed altogether
        {oddName, oddName},                                           // the name is the file's own
        {" (deleted)", " (deleted)"},                                 // nothing before the mark
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(ExecutablePathFromLink(c.Target), c.Want) << c.Target;
}

TEST(InstalledData, ExecutablePathIsTheRunningProgram)
{
    const std::filesystem::path exe = QvExecutablePath();
    EXPECT_TRUE(exe.is_absolute());
    EXPECT_EQ(exe.filename(), "base_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(exe));
}
