#include "exec/InternalCommands.h"
#include "exec/ULaunchThread.h"
#include "platform/IShell.h"
#include "store/UCmdProfiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <map>
#include <mutex>
#include <stdexcept>

namespace {

struct ShellDouble : IShell {
    std::map<std::string, int> answers; // target -> code; unknown targets give 2
    std::vector<std::pair<std::string, std::string>> calls;
    std::mutex m;
    int Open(const std::string &target, const std::string &parameters) override
    {
        std::lock_guard<std::mutex> g(m);
        calls.emplace_back(target, parameters);
        auto it = answers.find(target);
        return it == answers.end() ? 2 : it->second;
    }
};

struct InternalDouble : IInternalCommands {
    std::vector<std::string> names;
    int answer = 33;
    int ExecuteInternalCommand(const std::string &name) override
    {
        names.push_back(name);
        return answer;
    }
};

struct KeysDouble : IKeySender {
    std::vector<std::string> sent;
    bool SendKeys(const std::string &text, bool wait) override
    {
        EXPECT_FALSE(wait);
        if (text == "{bad count}") throw std::runtime_error("bad count");
        sent.push_back(text);
        return true;
    }
};

struct ScriptsDouble : IScriptRunner {
    bool answer = true;
    bool ranOnMainThread = false;
    std::vector<std::string> firstLines;
    bool RunScript(const TProgramProfile &p) override
    {
        ranOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        firstLines.push_back(p.Script.empty() ? "" : p.Script.front());
        return answer;
    }
};

struct MainFormDouble : IMainForm {
    std::vector<std::string> operations;
    bool ranOnMainThread = false;
    bool foreground = false;
    int activations = 0;
    void RunAppOperation(const std::string &op) override
    {
        ranOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        operations.push_back(op);
    }
    bool IsForegroundWindow() override { return foreground; }
    void ActivateNextWindow() override { ++activations; }
};

struct Outcome {
    bool Succeeded = false;
    int ResultCode = -1;
    std::string CommandText, RecognizedText, Status;
    bool endOnMainThread = false;
};

class LaunchThreadTest : public ::testing::Test {
protected:
    ShellDouble shell;
    InternalDouble internal;
    KeysDouble keys;
    ScriptsDouble scripts;
    MainFormDouble form;
    std::shared_ptr<TProgramProfileList> list = std::make_shared<TProgramProfileList>();

    TProgramProfile &add(const std::string &header, TProgramType kind, const std::string &target,
                         const std::string &param = "")
    {
        auto p = TProgramProfile::CreateNew(target, kind, param);
        p->HeaderName = header;
        TProgramProfile &ref = *p;
        list->Add(std::move(p));
        return ref;
    }

    Outcome run(const std::string &word, std::vector<TProfileSnapshot> lists = {}, bool directly = true)
    {
        if (lists.empty()) lists.push_back(list);
        TLaunchServices services;
        services.Shell = &shell;
        services.Internal = &internal;
        services.Keys = &keys;
        services.Scripts = &scripts;
        auto *t = new TLaunchThread(word, std::move(lists), services);
        t->MainForm = &form;
        t->DirectlyExecute = directly;
        Outcome o;
        QEventLoop loop;
        t->OnTerminate = [&](TLaunchThread &done) {
            o.Succeeded = done.Succeeded;
            o.ResultCode = done.ResultCode;
            o.CommandText = done.CommandText;
            o.RecognizedText = done.RecognizedText;
            o.Status = CommandResultText(done);
            o.endOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            loop.quit();
        };
        QTimer::singleShot(10000, &loop, [&] { loop.quit(); });
        t->start();
        loop.exec();
        return o;
    }
};

} // namespace

TEST(StartResult, SuccessFlagAndMessages)
{
    std::string m = "unchanged";
    EXPECT_TRUE(StartResultText(42, m));
    EXPECT_EQ(m, "unchanged");
    EXPECT_TRUE(StartResultText(33, m));
    EXPECT_FALSE(StartResultText(32, m));
    EXPECT_EQ(m, "dynamic-link library not found");
    EXPECT_FALSE(StartResultText(0, m));
    EXPECT_TRUE(StartResultText(-1, m)); // compared unsigned
    const std::vector<std::pair<int, std::string>> texts = {
        {2, "file not found"},     {3, "path not found"},        {5, "access denied"},
        {8, "not enough memory"},  {9, "failed Execution"},      {26, "sharing violation"},
        {27, "filename association incomplete or invalid"},      {28, "DDE request timed out"},
        {29, "DDE transaction failed"}, {30, "DDE busy"},
        {31, "no application associated with the given filename extension"},
    };
    for (const auto &[code, text] : texts) {
        std::string msg;
        EXPECT_FALSE(StartResultText(code, msg));
        EXPECT_EQ(msg, text);
    }
}

TEST_F(LaunchThreadTest, FirstPassMatchesTrimmedAnyCase)
{
    add("Paint", TProgramType::ptProcess, "mspaint", "-x 'a b'");
    shell.answers["mspaint"] = 42;
    const Outcome o = run("  paint \t");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 42);
    EXPECT_EQ(o.CommandText, "PAINT");
    EXPECT_EQ(o.Status, "Command : PAINT - Ok");
    EXPECT_TRUE(o.endOnMainThread);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0], (std::pair<std::string, std::string>{"mspaint", "-x 'a b'"}));
}

TEST_F(LaunchThreadTest, SecondPassWithoutBlanks)
{
    add("powerpnt", TProgramType::ptProcess, "impress");
    shell.answers["impress"] = 42;
    Outcome o = run("power pnt");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.CommandText, "POWERPNT");

    shell.answers["impress"] = 5; // found but failed: the blank comes back
    o = run("power pnt");
    EXPECT_FALSE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 5);
    EXPECT_EQ(o.CommandText, "POWER PNT");
    EXPECT_EQ(o.Status, "Command : power pnt - Failed");
}

TEST_F(LaunchThreadTest, AlternativesInOrder)
{
    add("mail", TProgramType::ptProcess, "outlook|WinMail|oexpress", "p");
    shell.answers = {{"outlook", 2}, {"WinMail", 42}, {"oexpress", 42}};
    Outcome o = run("Mail");
    EXPECT_TRUE(o.Succeeded);
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[1], (std::pair<std::string, std::string>{"WinMail", "p"}));

    shell.calls.clear();
    shell.answers = {{"outlook", 2}, {"WinMail", 5}, {"oexpress", 31}};
    o = run("mail");
    EXPECT_FALSE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 31); // the last piece's code
    EXPECT_EQ(shell.calls.size(), 3u);
    EXPECT_EQ(o.Status, "Command : mail - Failed");
}

TEST_F(LaunchThreadTest, TwoBarsInARowEndTheAlternatives)
{
    add("x", TProgramType::ptProcess, "first||second");
    run("x");
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].first, "first");
}

TEST_F(LaunchThreadTest, BarsAndBlanksOnlyFallThroughToTheShell)
{
    add("ab", TProgramType::ptProcess, " | ");
    shell.answers["AB"] = 42;
    const Outcome o = run("a b");
    // The pass starts nothing and "succeeds" with 60000, so the blank-free text stays and
    // is offered to the shell.
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].first, "AB");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.CommandText, "AB");
}

TEST_F(LaunchThreadTest, UnknownKindIsSkipped)
{
    add("w", TProgramType::ptUnknown, "");
    add("w", TProgramType::ptProcess, "real");
    shell.answers["real"] = 42;
    EXPECT_TRUE(run("w").Succeeded);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].first, "real");
}

TEST_F(LaunchThreadTest, StepFourOffersTheWordToTheShell)
{
    const std::vector<std::tuple<int, bool, int, std::string>> cases = {
        {42, true, 42, "Command : GIMP - Ok"},
        {32, false, 32, "Command : gimp - Failed"},
        {2, false, 60000, "Command : gimp - Not Found"},
        {0, false, 60000, "Command : gimp - Not Found"},
    };
    for (const auto &[answer, ok, code, status] : cases) {
        shell.calls.clear();
        shell.answers["GIMP"] = answer;
        const Outcome o = run("gimp");
        EXPECT_EQ(o.Succeeded, ok) << answer;
        EXPECT_EQ(o.ResultCode, code) << answer;
        EXPECT_EQ(o.Status, status) << answer;
        ASSERT_EQ(shell.calls.size(), 1u);
        EXPECT_EQ(shell.calls[0], (std::pair<std::string, std::string>{"GIMP", ""}));
    }
}

TEST_F(LaunchThreadTest, WithoutDirectExecutionNothingIsOffered)
{
    add("ab", TProgramType::ptProcess, " | ");
    shell.answers["ZZZ"] = 42;
    EXPECT_EQ(run("zzz", {}, false).Status, "Command : zzz - Not Found");
    EXPECT_EQ(run("a b", {}, false).Status, "Command : a b - Not Found");
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(LaunchThreadTest, AppOperationRunsOnTheMainThread)
{
    add("opts", TProgramType::ptProcess, "  Internal:Quorvane_Options ");
    add("both", TProgramType::ptProcess, "Internal:quorvane_editor|never");
    Outcome o = run("opts");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 33);
    EXPECT_TRUE(form.ranOnMainThread);
    o = run("both");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(form.operations, (std::vector<std::string>{"Internal:Quorvane_Options", "Internal:quorvane_editor"}));
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(internal.names.empty());
}

TEST_F(LaunchThreadTest, InternalCommandsGoToTheExecutor)
{
    add("cp", TProgramType::ptProcess, "Internal:open_cp");
    add("alt", TProgramType::ptProcess, " Internal:open_cp|Internal:open_DESKTOP");
    EXPECT_TRUE(run("cp").Succeeded);
    internal.answer = 0; // unknown command: a failure
    const Outcome o = run("cp");
    EXPECT_FALSE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 0);
    EXPECT_EQ(o.Status, "Command : cp - Failed");
    // A piece with a leading blank is not an internal command: it goes to the shell.
    run("alt");
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].first, " Internal:open_cp");
    EXPECT_EQ(internal.names.back(), "Internal:open_DESKTOP");
}

TEST_F(LaunchThreadTest, TextShortcutTypesLinesWithEnterBetween)
{
    auto &p = add("sig", TProgramType::ptText, "line 1\nline 2\n{BOGUS}");
    (void)p;
    form.foreground = true;
    const Outcome o = run("sig");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 33);
    EXPECT_EQ(form.activations, 1);
    EXPECT_EQ(keys.sent, (std::vector<std::string>{"line 1", "{ENTER}", "line 2", "{ENTER}", "{BOGUS}"}));
}

TEST_F(LaunchThreadTest, ErrorInsideExecuteIsAFailureNotNotFound)
{
    add("bad", TProgramType::ptText, "{bad count}");
    add("later", TProgramType::ptProcess, "never"); // no later pass or step runs
    const Outcome o = run("bad");
    EXPECT_FALSE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 9);
    EXPECT_EQ(o.Status, "Command : bad - Failed");
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(LaunchThreadTest, ScriptShortcutRunsOnTheMainThread)
{
    add("s", TProgramType::ptScript, "App.ShowMessage 1");
    Outcome o = run("s");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 33);
    EXPECT_TRUE(scripts.ranOnMainThread);
    EXPECT_EQ(scripts.firstLines, (std::vector<std::string>{"App.ShowMessage 1"}));

    scripts.answer = false; // a script error
    o = run("s");
    EXPECT_FALSE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 33);
    EXPECT_EQ(o.Status, "Command : s - Failed");
}

TEST_F(LaunchThreadTest, ListsAreSearchedInOrderInEachPass)
{
    auto user = std::make_shared<TProgramProfileList>();
    auto mine = TProgramProfile::CreateNew("mine-app", TProgramType::ptProcess, "");
    mine->HeaderName = "mail";
    user->Add(std::move(mine));
    add("mail", TProgramType::ptProcess, "builtin-app");
    shell.answers = {{"mine-app", 42}, {"builtin-app", 42}};
    EXPECT_TRUE(run("mail", {user, list}).Succeeded);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].first, "mine-app");
}

TEST_F(LaunchThreadTest, SnapshotOutlivesTheOwnersCopy)
{
    add("w", TProgramType::ptProcess, "app");
    shell.answers["app"] = 42;
    TProfileSnapshot snapshot = list;
    list.reset(); // the main thread drops its copy while the thread still holds one
    EXPECT_TRUE(run("w", {snapshot}).Succeeded);
}
