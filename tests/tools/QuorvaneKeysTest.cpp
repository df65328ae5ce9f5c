// quorvane-keys as a user runs it: printed events, exit statuses, no display.
#include "app/ProgramServices.h"
#include "common/TempDir.h"
#include "exec/LaunchThread.h"
#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct KeysRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

KeysRun RunKeys(const QStringList &args, bool withDisplay = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!withDisplay) env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QV_BIN_DIR "/quorvane-keys"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

TEST(QuorvaneKeysTest, PrintShowsEachEventWithoutADisplay)
{
    const KeysRun r = RunKeys({"--print", "+{LEFT}", "{NUMLOCK}{bogus}"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "down VK_SHIFT scan=0x2a flags=0\n"
                     "down VK_LEFT scan=0x4b flags=1\n"
                     "up VK_LEFT scan=0x4b flags=3\n"
                     "up VK_SHIFT scan=0x2a flags=2\n"
                     "toggle VK_NUMLOCK\n");
    EXPECT_EQ(r.err, "quorvane-keys: Invalid Key Name\n");
}

TEST(QuorvaneKeysTest, ExitStatusIsThatOfTheFirstSequenceThatFailed)
{
    struct Case {
        QStringList args;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {{"--print", "a", "b{"}, 1, "quorvane-keys: No Close\n"},
        {{"--print", ""}, 1, ""},
        {{"--print", "{TAB 2x}", "b{"},
         2,
         "quorvane-keys: '2X' is not a valid integer value\nquorvane-keys: No Close\n"},
        {{"abc"}, 3, "quorvane-keys: Cannot send keys: no X display (DISPLAY is not set)\n"},
        {{"--print"},
         2,
         "quorvane-keys: no key sequence to send\nusage: quorvane-keys [--print] [--wait] [--] SEQUENCE...\n"
         "Try 'quorvane-keys --help' for more information.\n"},
        {{"--print", "--", "-x"}, 0, ""}, // a sequence that begins with "-"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const KeysRun r = RunKeys(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
    }
}

// Without a display the Text shortcut cannot be typed: the word is reported failed.
TEST(QuorvaneKeysTest, TextShortcutWithoutDisplayFails)
{
    ScopedEnv env;
    env.unset("DISPLAY");
    auto list = std::make_shared<TShortcutList>();
    auto profile = TShortcut::CreateNew("hello", TProgramType::ptText, "");
    profile->HeaderName = "hi";
    list->Add(std::move(profile));
    TProgramServices services;
    std::string status;
    QEventLoop loop;
    auto *thread = new TLaunchThread("hi", {list}, services.Launch());
    thread->OnTerminate = [&](TLaunchThread &done) {
        status = CommandResultText(done);
        loop.quit();
    };
    thread->start();
    loop.exec();
    EXPECT_EQ(status, "Command : hi - Failed");
}

} // namespace
