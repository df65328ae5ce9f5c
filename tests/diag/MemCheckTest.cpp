// The "/memcheck" switch: a program with the checker, run as a user runs it.
#include "diag/MemCheck.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct MemCheckTest : ::testing::Test {
    TempDir tmp;
    std::string log;

    void SetUp() override
    {
        // No documents folder: the data folder is the configuration folder.
        log = tmp.str() + "/config/Quorvane/" + kMemCheckLogName;
    }

    int run(const QString &program, const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(tmp.str() + "/home"));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(tmp.str() + "/config"));
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        p.setProcessEnvironment(env);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    int probe(const QStringList &args) { return run(QStringLiteral(QV_BIN_DIR "/qv_memcheck_probe"), args); }
};

TEST_F(MemCheckTest, WithoutTheSwitchThereIsNoLog)
{
    EXPECT_EQ(probe({"memcheck"}), 0);
    EXPECT_FALSE(fs::exists(log));
}

TEST_F(MemCheckTest, TheLogTellsWhatTheBuildCanDo)
{
    for (const char *sw : {"/memcheck", "/MemCheck"}) {
        fs::remove(log);
        EXPECT_EQ(probe({sw}), 0) << sw;
        const std::vector<std::string> lines = ReadLines(log);
        if (MemCheckAvailable()) {
            ASSERT_EQ(lines.size(), 2u) << sw;
            EXPECT_EQ(lines[0].rfind("Memory check of process ", 0), 0u) << lines[0];
            EXPECT_EQ(lines[1], "Leak check at exit: no leaked blocks.");
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{"The memory checker is not part of this build; it comes with "
                                                      "the sanitizer build (QV_SANITIZE=ON)."})
                << sw;
        }
    }
}

TEST_F(MemCheckTest, LeakedBlocksAreWrittenAtExit)
{
    const int status = probe({"/memcheck", "leak"});
    const std::string text = ReadFileText(log);
    if (MemCheckAvailable()) {
        EXPECT_NE(status, 0); // the sanitizer ends a leaking program with a failure
        EXPECT_NE(text.find("Direct leak of 4242 byte(s) in 1 object(s)"), std::string::npos) << text;
        EXPECT_NE(text.find("leakOneBlock"), std::string::npos) << text; // where it was allocated
        EXPECT_NE(text.find("Leak check at exit: leaked blocks found (listed above).\n"), std::string::npos) << text;
    } else {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ReadLines(log).size(), 1u) << text;
    }
}

TEST_F(MemCheckTest, TheProgramAcceptsTheSwitch)
{
    // Without a display the program ends at once, after the checker has started.
    const int status = run(QStringLiteral(QV_BIN_DIR "/quorvane"), {"/MemCheck"}); // letter case ignored
    if (MemCheckAvailable()) EXPECT_NE(status, 0); // its own status, or the sanitizer's for leaks
    else EXPECT_EQ(status, 1);
    const std::vector<std::string> lines = ReadLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind(MemCheckAvailable() ? "Memory check of process " : "The memory checker is not part", 0),
              0u)
        << lines[0];
}

} // namespace
