// quorvane-script as a user runs it from a terminal.
#include "common/TempDir.h"
#include "script/ScriptRunner.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct Result {
    int exitCode = -1;
    QString out, err;
};

class QuorvaneScriptTest : public ::testing::Test {
protected:
    TempDir tmp;

    Result run(const QStringList &args, bool withDisplay = true, const QByteArray &input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", QString::fromStdString(tmp.str() + "/bin:/usr/bin:/bin"));
        env.insert("HOME", QString::fromStdString(tmp.str()));
        if (!withDisplay) {
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            env.remove("QT_QPA_PLATFORM");
        }
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(tmp.str()));
        p.start(QStringLiteral(QV_BIN_DIR "/quorvane-script"), args);
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST_F(QuorvaneScriptTest, ConsoleMessagesGoToStandardOutput)
{
    tmp.write("hello.vbs",
              "App.ShowMessage \"hi\"\r\nr = MsgBox(\"a\" & vbCrLf & \"b\", vbYesNo)\r\nApp.ShowMessage r\r\n"
              "App.showmessage App.GetExeName\r\n");
    Result r = run({"--console", "hello.vbs"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // MsgBox answers its default button (Yes of Yes and No), as Enter would.
    EXPECT_EQ(r.out, "hi\na\nb\n6\n" QV_BIN_DIR "/quorvane-script\n");

    tmp.write("hello.js", "App.ShowMessage('js ' + (1 + 2));\n");
    r = run({"hello.js", "--console"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "js 3\n");

    // The engine named on the command line wins over the extension, in any letter case.
    tmp.write("script.txt", "App.ShowMessage(\"named\")");
    for (const char *engine : {"jscript", "JAVASCRIPT", "VBScript"}) {
        r = run({"--engine", engine, "--console", "script.txt"});
        EXPECT_EQ(r.exitCode, 0) << engine;
        EXPECT_EQ(r.out, "named\n") << engine;
    }
}

TEST_F(QuorvaneScriptTest, ScriptErrorPrintsTheThreeLineMessage)
{
    tmp.write("bad.vbs", "App.ShowMessage \"a\"\r\nx = (1 +\r\n");
    Result r = run({"--console", "bad.vbs"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error : Expected expression\nLine : 2 Column: 8\nSource: x = (1 +\n");

    tmp.write("bad.js", "var a = 1;\nvar b = ;\n");
    r = run({"--console", "bad.js"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("Error : SyntaxError")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("\nLine : 2 Column: 8\nSource: var b = ;\n")) << r.err.toStdString();

    tmp.write("run.vbs", "App.ShowMessage \"a\"\r\nApp.NoSuchMethod\r\n");
    r = run({"--console", "run.vbs"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "a\n");
    EXPECT_TRUE(r.err.contains("NoSuchMethod")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Line : 2 Column: 0\nSource: App.NoSuchMethod\n")) << r.err.toStdString();
}

TEST_F(QuorvaneScriptTest, UsageErrors)
{
    tmp.write("ok.vbs", "");
    tmp.write("ok.py", "");
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{}, "usage"},
        {{"--console"}, "usage"},
        {{"--engine"}, "usage"},
        {{"--bogus", "ok.vbs"}, "usage"},
        {{"--time-limit", "0", "--console", "ok.vbs"}, "time limit"},
        {{"--time-limit"}, "usage"},
        {{"--engine", "Python", "--console", "ok.vbs"}, "unknown engine"},
        {{"--console", "ok.py"}, "--engine"},
        {{"--console", "missing.vbs"}, "cannot read"},
    };
    for (const auto &c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    const Result r = run({"ok.vbs"}, false);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("display") && r.err.contains("--console")) << r.err.toStdString();
}

TEST_F(QuorvaneScriptTest, RunawayScriptsStopAtTheTimeLimit)
{
    tmp.write("spin.vbs", "WScript.Echo \"start\"\r\nDo : Loop\r\n");
    tmp.write("spin.js", "WScript.Echo('start');\nfor (;;) {}\n");
    for (const char *file : {"spin.vbs", "spin.js"}) {
        const Result r = run({"--console", "--time-limit", "0.5", file});
        EXPECT_EQ(r.exitCode, 1) << file;
        EXPECT_EQ(r.out, "start\n") << file;
        EXPECT_TRUE(r.err.contains("The script was stopped after running for 0.5 seconds")) << r.err.toStdString();
    }
    // The help tells the limit, the one Script shortcuts have, and how to lift it.
    const Result help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    const QString limit = QString::number(TScriptRunner::kDefaultTimeLimit.count() / 1000);
    EXPECT_TRUE(help.out.contains("instead of " + limit + "\n") && help.out.contains("--no-time-limit") &&
                help.out.contains("--time-limit"))
        << help.out.toStdString();
    // Lifted, a script runs past a limit that would have stopped it.
    tmp.write("slow.vbs", "WScript.Sleep 700\r\nWScript.Echo \"slept\"\r\n");
    EXPECT_EQ(run({"--console", "--time-limit", "0.3", "slow.vbs"}).exitCode, 1);
    const Result lifted = run({"--console", "--time-limit", "0.3", "--no-time-limit", "slow.vbs"});
    EXPECT_EQ(lifted.exitCode, 0) << lifted.err.toStdString();
    EXPECT_EQ(lifted.out, "slept\n");
}

TEST_F(QuorvaneScriptTest, ArgumentsQuitAndInputFromStandardInput)
{
    tmp.write("args.vbs", "WScript.Echo WScript.ScriptName, WScript.Arguments.Count, WScript.Arguments(1)\r\n"
                          "name = InputBox(\"Name?\", , \"anon\")\r\nWScript.Echo \"hello \" & name\r\n"
                          "again = InputBox(\"Again?\", , \"anon\")\r\nWScript.Echo \"[\" & again & \"]\"\r\n"
                          "WScript.Quit 7\r\n");
    const Result r = run({"--console", "args.vbs", "one", "--", "two words"}, true, "Ann\n");
    EXPECT_EQ(r.exitCode, 7) << r.err.toStdString();
    EXPECT_EQ(r.out, "args.vbs 2 two words\nName? [anon]: hello Ann\nAgain? [anon]: []\n");
    const Result dashes = run({"--console", "args.vbs", "--", "--console", "-x"});
    EXPECT_EQ(dashes.exitCode, 7);
    EXPECT_TRUE(dashes.out.startsWith("args.vbs 2 -x\n")) << dashes.out.toStdString();
}

TEST_F(QuorvaneScriptTest, StdInReadsTheScriptsStandardInput)
{
    tmp.write("filter.vbs",
              "WScript.StdOut.Write \"Name? \"\r\nWScript.Echo \"hello \" & WScript.StdIn.ReadLine\r\n"
              "Do Until WScript.StdIn.AtEndOfStream : WScript.Echo UCase(WScript.StdIn.ReadLine) : Loop\r\n"
              "On Error Resume Next\r\nx = WScript.StdIn.ReadLine\r\nWScript.Echo Err.Number\r\n");
    const Result r = run({"--console", "filter.vbs"}, true, "Ann\r\nsecond\nlast");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Name? hello Ann\nSECOND\nLAST\n62\n");
    tmp.write("filter.js", "var all = WScript.StdIn.ReadAll(); WScript.Echo(all.split('\\n').length, all.length);");
    const Result js = run({"--console", "filter.js"}, true, "a\nb\nc");
    EXPECT_EQ(js.out, "3 5\n") << js.err.toStdString();
}

TEST_F(QuorvaneScriptTest, ExecuteStartsTheProgramForReal)
{
    const std::string rec = tmp.str() + "/rec";
    std::filesystem::create_directories(rec);
    WriteRecordingProgram(tmp, "bin/recorder", rec, "recorder");
    WriteRecordingProgram(tmp, "bin/other", rec, "other");
    tmp.write("start.vbs", "App.Execute \"recorder\", \"one 'two three'\"\r\n"
                           "CreateObject(\"WScript.Shell\").Run \"other again\"\r\n");
    const Result r = run({"--console", "start.vbs"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(WaitForFile(rec + "/recorder.args"));
    ASSERT_TRUE(WaitForFile(rec + "/other.args"));
    // The process id, then the arguments.
    auto lines = ReadLines(rec + "/recorder.args");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), (std::vector<std::string>{"one", "two three"}));
    lines = ReadLines(rec + "/other.args");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), std::vector<std::string>{"again"});
}

} // namespace
