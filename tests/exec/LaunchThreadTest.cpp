#include "exec/LaunchThread.h"
#include "base/StrUtil.h"
#include "common/Doubles.h"
#include "exec/IInternalCommands.h"
#include "platform/shell/IShell.h"
#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <map>
#include <mutex>
#include <stdexcept>

namespace {

struct Outcome {
    bool Succeeded = false;
    int ResultCode = -1;
    std::string CommandText, RecognizedText, Status, Reason;
    bool endOnMainThread = false;
};

class LaunchThreadTest : public ::testing::Test {
protected:
    TShellDouble shell;
    TInternalCommandsDouble internal;
    TKeySenderDouble keys;
    TScriptRunnerDouble scripts;
    TInkWindowDouble form;
    std::shared_ptr<TShortcutList> list = std::make_shared<TShortcutList>();

    void SetUp() override
    {
        shell.Answer = kStartFileNotFound; // targets a test did not list are not found
        keys.ThrowOn = "{bad count}";
    }

    TShortcut &add(const std::string &header, TProgramType kind, const std::string &target,
                   const std::string &param = "")
    {
        auto p = TShortcut::CreateNew(target, kind, param);
        p->HeaderName = header;
        TShortcut &ref = *p;
        list->Add(std::move(p));
        return ref;
    }

    Outcome run(const std::string &word, std::vector<TProfileSnapshot> lists = {}, bool directly = true,
                std::vector<std::string> front = {})
    {
        if (lists.empty()) lists.push_back(list);
        TLaunchServices services;
        services.Shell = &shell;
        services.Internal = &internal;
        services.Keys = &keys;
        services.Scripts = &scripts;
        auto *t = new TLaunchThread(word, std::move(lists), services);
        t->InkWindow = &form;
        t->DirectlyExecute = directly;
        t->FrontApplication = std::move(front);
        Outcome o;
        QEventLoop loop;
        t->OnTerminate = [&](TLaunchThread &done) {
            o.Succeeded = done.Succeeded;
            o.ResultCode = done.ResultCode;
            o.CommandText = done.CommandText;
            o.RecognizedText = done.RecognizedText;
            o.Status = CommandResultText(done);
            o.Reason = LaunchFailureReason(done);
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

TEST_F(LaunchThreadTest, FirstPassMatchesTrimmedAnyCase)
{
    add("Paint", TProgramType::ptProcess, "mspaint", "-x 'a b'");
    shell.Answers["mspaint"] = 42;
    const Outcome o = run("  paint \t");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 42);
    EXPECT_EQ(o.CommandText, "PAINT");
    EXPECT_EQ(o.Status, "Command : PAINT - Ok");
    EXPECT_TRUE(o.endOnMainThread);
    ASSERT_EQ(shell.Calls.size(), 1u);
    EXPECT_EQ(shell.Calls[0], (std::pair<std::string, std::string>{"mspaint", "-x 'a b'"}));
}

TEST_F(LaunchThreadTest, SecondPassWithoutBlanks)
{
    add("powerpnt", TProgramType::ptProcess, "impress");
    shell.Answers["impress"] = 42;
    Outcome o = run("power pnt");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.CommandText, "POWERPNT");

    shell.Answers["impress"] = 5; // found but failed: the blank comes back
    o = run("power pnt");
    EXPECT_FALSE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 5);
    EXPECT_EQ(o.CommandText, "POWER PNT");
    EXPECT_EQ(o.Status, "Command : power pnt - Failed");
}

TEST_F(LaunchThreadTest, AlternativesInOrder)
{
    add("mail", TProgramType::ptProcess, "outlook|WinMail|oexpress", "p");
    shell.Answers = {{"outlook", 2}, {"WinMail", 42}, {"oexpress", 42}};
    Outcome o = run("Mail");
    EXPECT_TRUE(o.Succeeded);
    ASSERT_EQ(shell.Calls.size(), 2u);
    EXPECT_EQ(shell.Calls[1], (std::pair<std::string, std::string>{"WinMail", "p"}));

    shell.Calls.clear();
    shell.Answers = {{"outlook", 2}, {"WinMail", 5}, {"oexpress", 31}};
    o = run("mail");
    EXPECT_FALSE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 31); // the last piece's code
    EXPECT_EQ(shell.Calls.size(), 3u);
    EXPECT_EQ(o.Status, "Command : mail - Failed");
}

TEST_F(LaunchThreadTest, TwoBarsInARowEndTheAlternatives)
{
    add("x", TProgramType::ptProcess, "first||second");
    run("x");
    ASSERT_EQ(shell.Calls.size(), 1u);
    EXPECT_EQ(shell.Calls[0].first, "first");
}

TEST_F(LaunchThreadTest, BarsAndBlanksOnlyFallThroughToTheShell)
{
    add("ab", TProgramType::ptProcess, " | ");
    shell.Answers["ab"] = 42;
    const Outcome o = run("a b");
    // The pass starts nothing and "succeeds" with 60000, so the blank-free text stays and
    // is offered to the shell.
    EXPECT_TRUE(shell.Calls.empty());
    EXPECT_EQ(shell.Words, std::vector<std::string>{"ab"});
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.CommandText, "AB");
}

TEST_F(LaunchThreadTest, UnknownKindIsSkipped)
{
    add("w", TProgramType::ptUnknown, "");
    add("w", TProgramType::ptProcess, "real");
    shell.Answers["real"] = 42;
    EXPECT_TRUE(run("w").Succeeded);
    ASSERT_EQ(shell.Calls.size(), 1u);
    EXPECT_EQ(shell.Calls[0].first, "real");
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
        shell.Words.clear();
        shell.Answers["gimp"] = answer;
        const Outcome o = run("gimp");
        EXPECT_EQ(o.Succeeded, ok) << answer;
        EXPECT_EQ(o.ResultCode, code) << answer;
        EXPECT_EQ(o.Status, status) << answer;
        EXPECT_EQ(shell.Words, std::vector<std::string>{"gimp"});
        EXPECT_TRUE(shell.Calls.empty()); // never the unrestricted open of a shortcut's target
    }
}

// What is opened gets the word as written, trimmed; only the status line shows capitals.
TEST_F(LaunchThreadTest, TheWordKeepsItsLetterCase)
{
    shell.Answer = kStartStarted;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" https://example.com/Some/Path?q=AbC ", "https://example.com/Some/Path?q=AbC"},
        {"~/Notes.txt", "~/Notes.txt"},
        {"My Notes", "My Notes"},
    };
    for (const auto &[written, opened] : cases) {
        shell.Words.clear();
        const Outcome o = run(written);
        EXPECT_EQ(shell.Words, std::vector<std::string>{opened});
        EXPECT_EQ(o.CommandText, UpperAscii(opened));
    }
}

TEST_F(LaunchThreadTest, WithoutDirectExecutionNothingIsOffered)
{
    add("ab", TProgramType::ptProcess, " | ");
    shell.Answers["zzz"] = 42;
    EXPECT_EQ(run("zzz", {}, false).Status, "Command : zzz - Not Found");
    EXPECT_EQ(run("a b", {}, false).Status, "Command : a b - Not Found");
    EXPECT_TRUE(shell.Calls.empty());
    EXPECT_TRUE(shell.Words.empty());
}

TEST_F(LaunchThreadTest, AppOperationRunsOnTheMainThread)
{
    add("opts", TProgramType::ptProcess, "  Internal:Quorvane_Options ");
    add("both", TProgramType::ptProcess, "Internal:quorvane_editor|never");
    Outcome o = run("opts");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 33);
    EXPECT_TRUE(form.RanOnMainThread);
    o = run("both");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(form.Operations, (std::vector<std::string>{"Internal:Quorvane_Options", "Internal:quorvane_editor"}));
    EXPECT_TRUE(shell.Calls.empty());
    EXPECT_TRUE(internal.Names.empty());
}

TEST_F(LaunchThreadTest, InternalCommandsGoToTheExecutor)
{
    add("cp", TProgramType::ptProcess, "Internal:open_cp");
    add("alt", TProgramType::ptProcess, " Internal:open_cp|Internal:open_DESKTOP");
    EXPECT_TRUE(run("cp").Succeeded);
    internal.Answer = 0; // unknown command: a failure
    const Outcome o = run("cp");
    EXPECT_FALSE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 0);
    EXPECT_EQ(o.Status, "Command : cp - Failed");
    // A piece with a leading blank is not an internal command: it goes to the shell.
    run("alt");
    ASSERT_EQ(shell.Calls.size(), 1u);
    EXPECT_EQ(shell.Calls[0].first, " Internal:open_cp");
    EXPECT_EQ(internal.Names.back(), "Internal:open_DESKTOP");
}

TEST_F(LaunchThreadTest, TextShortcutTypesLinesWithEnterBetween)
{
    auto &p = add("sig", TProgramType::ptText, "line 1\nline 2\n{BOGUS}");
    (void)p;
    form.Foreground = true;
    const Outcome o = run("sig");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 33);
    EXPECT_EQ(form.Activations, 1);
    EXPECT_EQ(keys.Sent, (std::vector<std::string>{"line 1", "{ENTER}", "line 2", "{ENTER}", "{BOGUS}"}));
}

TEST_F(LaunchThreadTest, ErrorInsideExecuteIsAFailureNotNotFound)
{
    add("bad", TProgramType::ptText, "{bad count}");
    add("later", TProgramType::ptProcess, "never"); // no later pass or step runs
    const Outcome o = run("bad");
    EXPECT_FALSE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 9);
    EXPECT_EQ(o.Status, "Command : bad - Failed");
    EXPECT_TRUE(shell.Calls.empty());
}

TEST_F(LaunchThreadTest, ScriptShortcutRunsOnTheMainThread)
{
    add("s", TProgramType::ptScript, "App.ShowMessage 1");
    Outcome o = run("s");
    EXPECT_TRUE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 33);
    EXPECT_TRUE(scripts.RanOnMainThread);
    EXPECT_EQ(scripts.FirstLines, (std::vector<std::string>{"App.ShowMessage 1"}));

    scripts.Answer = false; // a script error
    o = run("s");
    EXPECT_FALSE(o.Succeeded);
    EXPECT_EQ(o.ResultCode, 33);
    EXPECT_EQ(o.Status, "Command : s - Failed");
}

TEST_F(LaunchThreadTest, ListsAreSearchedInOrderInEachPass)
{
    auto user = std::make_shared<TShortcutList>();
    auto mine = TShortcut::CreateNew("mine-app", TProgramType::ptProcess, "");
    mine->HeaderName = "mail";
    user->Add(std::move(mine));
    add("mail", TProgramType::ptProcess, "builtin-app");
    shell.Answers = {{"mine-app", 42}, {"builtin-app", 42}};
    EXPECT_TRUE(run("mail", {user, list}).Succeeded);
    ASSERT_EQ(shell.Calls.size(), 1u);
    EXPECT_EQ(shell.Calls[0].first, "mine-app");
}

TEST_F(LaunchThreadTest, ApplicationShortcutsComeBeforeEveryApplicationsAndBuiltInWords)
{
    auto user = std::make_shared<TShortcutList>();
    auto shortcut = [&](const std::string &word, const std::string &apps, const std::string &target) {
        auto p = TShortcut::CreateNew(target, TProgramType::ptProcess, "");
        p->HeaderName = word;
        p->Applications = SplitApplicationIds(apps);
        user->Add(std::move(p));
    };
    shortcut("save", "", "global-save"); // first in the file, yet after the front application's own
    shortcut("save", "gedit", "gedit-save");
    shortcut("save", "Navigator; XTerm", "term-save");
    shortcut("save", "GEDIT", "gedit-save-again"); // the same word for the same application: the first wins
    shortcut("only", "gedit", "gedit-only");
    shortcut("calc", "gedit", "gedit-calc");
    add("calc", TProgramType::ptProcess, "builtin-calc"); // `list` stands for the built-in words
    for (const char *target :
         {"global-save", "gedit-save", "term-save", "gedit-save-again", "gedit-only", "gedit-calc", "builtin-calc"})
        shell.Answers[target] = 42;

    struct Case {
        std::vector<std::string> front;
        const char *word;
        const char *ran; // nullptr: nothing matched
    };
    const Case cases[] = {
        {{}, "save", "global-save"},                     // no application known: every application's
        {{"gedit", "Gedit"}, "save", "gedit-save"},      // the application's own first
        {{"org.gnome.GEDIT"}, "save", "global-save"},    // whole ids only
        {{"Gedit"}, "SAVE", "gedit-save"},               // letter case of word and id ignored
        {{"navigator", "firefox"}, "save", "term-save"}, // by the instance name
        {{"xterm", "XTerm"}, "save", "term-save"},       // by the class
        {{"mousepad"}, "save", "global-save"},           // another application
        {{"mousepad"}, "only", nullptr},                 // another application's word is no word here
        {{}, "only", nullptr},
        {{"gedit"}, "on ly", "gedit-only"},     // the pass without blanks too
        {{"gedit"}, "calc", "gedit-calc"},      // before the built-in word
        {{"mousepad"}, "calc", "builtin-calc"}, // built-in words still apply
    };
    for (const Case &c : cases) {
        shell.Calls.clear();
        shell.Words.clear();
        const Outcome o = run(c.word, {user, list}, true, c.front);
        const std::string front = c.front.empty() ? "(none)" : c.front[0];
        if (c.ran) {
            EXPECT_TRUE(o.Succeeded) << c.word << " in " << front;
            ASSERT_EQ(shell.Calls.size(), 1u) << c.word << " in " << front;
            EXPECT_EQ(shell.Calls[0].first, c.ran) << c.word << " in " << front;
        } else {
            EXPECT_EQ(o.ResultCode, kStartNotFound) << c.word << " in " << front;
            EXPECT_TRUE(shell.Calls.empty()) << c.word << " in " << front;
            EXPECT_EQ(shell.Words.size(), 1u) << "the unmatched-word rules still apply";
        }
    }
}

TEST_F(LaunchThreadTest, SnapshotOutlivesTheOwnersCopy)
{
    add("w", TProgramType::ptProcess, "app");
    shell.Answers["app"] = 42;
    TProfileSnapshot snapshot = list;
    list.reset(); // the main thread drops its copy while the thread still holds one
    EXPECT_TRUE(run("w", {snapshot}).Succeeded);
}

TEST_F(LaunchThreadTest, TheFailureReasonSaysWhyForEveryStepTried)
{
    add("mail", TProgramType::ptProcess, "outlook|WinMail|oexpress");
    add("desk", TProgramType::ptProcess, "Internal:open_DESKTOP");
    add("broken", TProgramType::ptScript, "x = ");
    add("bad", TProgramType::ptText, "{bad count}");
    add("fine", TProgramType::ptProcess, "goodprog");
    shell.Answers = {{"outlook", 2}, {"WinMail", 5}, {"oexpress", 31}, {"goodprog", 42}};
    internal.Answer = kStartFailed;
    internal.Reason = "the folder /home/ann/Desktop does not exist";
    scripts.Answer = false;
    scripts.Reason = "Error : Syntax error\nLine : 0 Column: 4\nSource: x = ";
    struct Case {
        std::string word, status, reason;
    } cases[] = {
        {"mail", "Command : mail - Failed",
         "outlook: file not found\nWinMail: access denied\n"
         "oexpress: no application associated with the given filename extension"},
        {"desk", "Command : desk - Failed", "Internal:open_DESKTOP: the folder /home/ann/Desktop does not exist"},
        {"broken", "Command : broken - Failed", "Error : Syntax error\nLine : 0 Column: 4\nSource: x = "},
        {"bad", "Command : bad - Failed", "bad repeat count"},
        {"zzqx", "Command : zzqx - Not Found",
         "\"zzqx\" is no shortcut or built-in word, and no program, file, folder or address of that name was found"},
        {"fine", "Command : FINE - Ok", ""},
        // An unmatched word the desktop could not open: still "Not Found", with the reason
        // when there is more to say than that nothing was found.
        {"Notes.txt", "Command : Notes.txt - Not Found",
         "Notes.txt: no application associated with the given filename extension"},
        {"halt", "Command : halt - Not Found",
         "halt: halt ends the session or the machine; only a shortcut may start it"},
    };
    shell.Answers["Notes.txt"] = kStartNoAssociation;
    shell.Answers["halt"] = kStartAccessDenied;
    shell.WordReasons["halt"] = "halt ends the session or the machine; only a shortcut may start it";
    for (const Case &c : cases) {
        const Outcome o = run(c.word);
        EXPECT_EQ(o.Status, c.status);
        EXPECT_EQ(o.Reason, c.reason) << c.word;
    }
    // A note left by a step that did not fail never becomes a later word's reason.
    internal.Answer = kStartActionRan;
    EXPECT_EQ(run("desk").Reason, "");
    EXPECT_NE(run("zzqx", {}, false).Reason.find("DirectlyExecute is off"), std::string::npos);
}
