// Script shortcuts run through the launch thread with the real script runner.
#include "script/ScriptRunner.h"
#include "ScriptDoubles.h"
#include "exec/LaunchThread.h"
#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace {

using namespace std::chrono_literals;

class ScriptRunnerTest : public ::testing::Test {
protected:
    HostDoubles h;
    TScriptRunner runner{h.services(), 400ms};

    struct Outcome {
        bool Succeeded = false;
        int ResultCode = 0;
        std::string Status;
    };

    Outcome launch(const std::string &word, const std::string &script, int scriptType = 0)
    {
        auto list = std::make_shared<TShortcutList>();
        auto p = TShortcut::CreateNew(script, TProgramType::ptScript, "");
        p->HeaderName = word;
        p->ScriptType = scriptType;
        list->Add(std::move(p));
        TLaunchServices services;
        services.Shell = &h.shell;
        services.Internal = &h.internal;
        services.Keys = &h.keys;
        services.Scripts = &runner;
        auto *t = new TLaunchThread(word, {list}, services);
        Outcome o;
        QEventLoop loop;
        t->OnTerminate = [&](TLaunchThread &done) {
            o.Succeeded = done.Succeeded;
            o.ResultCode = done.ResultCode;
            o.Status = CommandResultText(done);
            loop.quit();
        };
        t->start();
        loop.exec();
        return o;
    }
};

TEST_F(ScriptRunnerTest, ScriptShortcutsOfBothLanguagesRunOnTheMainThread)
{
    bool onMain = false;
    h.messages.WhileShown = [&] { onMain = QThread::currentThread() == QCoreApplication::instance()->thread(); };
    Outcome o = launch("hello", "App.ShowMessage \"hi\"\nApp.Execute \"notepad\", \"a.txt\"");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 33);
    EXPECT_EQ(o.Status, "Command : HELLO - Ok");
    EXPECT_TRUE(onMain);
    o = launch("js", "App.ShowMessage('from ' + 'js');", 1);
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(h.messages.Shown, (std::vector<QString>{"hi", "from js"}));
    EXPECT_EQ(h.shell.Calls, (std::vector<std::pair<std::string, std::string>>{{"notepad", "a.txt"}}));
}

TEST_F(ScriptRunnerTest, ScriptErrorsAndUnknownLanguagesFail)
{
    const struct {
        const char *script;
        int type;
    } cases[] = {
        {"App.ShowMessage \"x\"\nIf Then", 0}, // syntax error: nothing shown
        {"App.ShowMessage('x'", 1},
        {"App.ShowMessage \"x\"", 2}, // no engine for this type
        {"x = 1 / 0", 0},
    };
    for (const auto &c : cases) {
        const Outcome o = launch("bad", c.script, c.type);
        EXPECT_FALSE(o.Succeeded) << c.script;
        EXPECT_EQ(o.ResultCode, 33) << c.script;
        EXPECT_EQ(o.Status, "Command : bad - Failed");
        EXPECT_FALSE(runner.LastError.isEmpty());
    }
    EXPECT_TRUE(h.messages.Shown.empty());
}

TEST_F(ScriptRunnerTest, AScriptErrorIsTheWordsFailureReasonInThreeLines)
{
    auto list = std::make_shared<TShortcutList>();
    auto p = TShortcut::CreateNew("App.ShowMessage \"x\"\nIf Then", TProgramType::ptScript, "");
    p->HeaderName = "broken";
    list->Add(std::move(p));
    TLaunchServices services;
    services.Scripts = &runner;
    auto *t = new TLaunchThread("broken", {list}, services);
    std::string reason;
    QEventLoop loop;
    t->OnTerminate = [&](TLaunchThread &done) {
        reason = LaunchFailureReason(done);
        loop.quit();
    };
    t->start();
    loop.exec();
    const QStringList lines = QString::fromStdString(reason).split('\n');
    ASSERT_EQ(lines.size(), 3) << reason;
    EXPECT_EQ(lines[0], QStringLiteral("Error : ") + runner.LastError);
    EXPECT_TRUE(lines[1].startsWith("Line : 2 Column: ")) << reason; // counted from 1
    EXPECT_EQ(lines[2], "Source: If Then");
    EXPECT_EQ(runner.LastErrorText.toStdString(), reason);
}

TEST_F(ScriptRunnerTest, RunawayScriptIsStoppedAndFails)
{
    for (int type : {0, 1}) {
        const Outcome o = launch("spin", type == 0 ? "Do : Loop" : "for (;;) {}", type);
        EXPECT_FALSE(o.Succeeded) << type;
        EXPECT_EQ(runner.LastError, ScriptTimeLimitMessage(400ms));
    }
}

TEST_F(ScriptRunnerTest, TimeInMessageBoxesDoesNotCount)
{
    // Each box stays open longer than the whole limit; the script itself is quick.
    h.messages.WhileShown = [] { QThread::msleep(300); };
    const Outcome o = launch("slowuser", "For i = 1 To 3 : MsgBox i : Next");
    EXPECT_TRUE(o.Succeeded) << runner.LastError.toStdString();
    EXPECT_EQ(h.messages.Shown.size(), 3u);
}

} // namespace
