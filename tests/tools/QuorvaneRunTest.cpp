// quorvane-run as a user runs it, with stand-in programs first on PATH.
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <thread>

namespace {

struct RunResult {
    int exitCode = -1;
    QStringList lines;
    QStringList errors; // standard error's lines
};

class QuorvaneRunTest : public ::testing::Test {
protected:
    TempDir tmp;
    std::string rec;

    void SetUp() override
    {
        rec = tmp.str() + "/rec";
        std::filesystem::create_directories(rec);
        std::filesystem::create_directories(tmp.path() / "bin");
        std::filesystem::create_directories(tmp.path() / "home");
    }

    RunResult run(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", QString::fromStdString(tmp.str() + "/bin"));
        env.insert("HOME", QString::fromStdString(tmp.str() + "/home"));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(tmp.str() + "/home/.config"));
        env.insert("XDG_DATA_HOME", QString::fromStdString(tmp.str() + "/home/.local/share"));
        env.insert("XDG_DATA_DIRS", QString::fromStdString(tmp.str() + "/sys"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(tmp.str()));
        p.start(QStringLiteral(QV_BIN_DIR "/quorvane-run"), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        RunResult r;
        r.exitCode = p.exitCode();
        r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        r.errors = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        return r;
    }
};

} // namespace

TEST_F(QuorvaneRunTest, MailStartsTheFirstInstalledAlternative)
{
    WriteRecordingProgram(tmp, "bin/WinMail", rec, "WinMail");
    const RunResult r = run({"mail"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines, QStringList{"Command : MAIL - Ok"});
    EXPECT_TRUE(WaitForFile(rec + "/WinMail.args"));
}

TEST_F(QuorvaneRunTest, StatusOfTheFirstWordThatDidNotSucceed)
{
    WriteRecordingProgram(tmp, "bin/firefox", rec, "firefox");
    tmp.write("bin/oexpress", "not executable");
    const RunResult r = run({"ff", "zzz", "Mail"});
    EXPECT_EQ(r.lines, (QStringList{"Command : FF - Ok", "Command : zzz - Not Found", "Command : Mail - Failed"}));
    EXPECT_EQ(r.exitCode, 2);
    // The status lines keep their texts; why each word failed goes to standard error.
    EXPECT_EQ(r.errors, (QStringList{"quorvane-run: \"zzz\" is no shortcut or built-in word, and no program, file, "
                                     "folder or address of that name was found",
                                     "quorvane-run: outlook: file not found", "quorvane-run: WinMail: file not found",
                                     "quorvane-run: oexpress: access denied"}));
    EXPECT_EQ(run({"mail", "zzz"}).exitCode, 1);
}

TEST_F(QuorvaneRunTest, TheUsersShortcutWinsOverTheBuiltInWord)
{
    WriteRecordingProgram(tmp, "bin/WinMail", rec, "WinMail");
    WriteRecordingProgram(tmp, "bin/mymailer", rec, "mymailer");
    tmp.write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    tmp.write("home/Documents/Quorvane/Profiles.plist", "[{0B5E4B7A-3C1D-4E2F-9A8B-7C6D5E4F3A2B}]\n"
                                                        "HeaderName=Mail\n"
                                                        "ProgramType=1\n"
                                                        "Parameter=--compose\n"
                                                        "ProgramName=nosuchmailer|mymailer\n");
    const RunResult r = run({" mail ", "zzz"});
    EXPECT_EQ(r.lines, (QStringList{"Command : MAIL - Ok", "Command : zzz - Not Found"}));
    ASSERT_TRUE(WaitForFile(rec + "/mymailer.args"));
    const auto args = ReadLines(rec + "/mymailer.args"); // the stand-in's pid, then its arguments
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], "--compose");
    EXPECT_FALSE(std::filesystem::exists(rec + "/WinMail.args"));
}

TEST_F(QuorvaneRunTest, AppRunsTheWordsAsIfThatApplicationWereInFront)
{
    WriteRecordingProgram(tmp, "bin/WinMail", rec, "WinMail");
    WriteRecordingProgram(tmp, "bin/geditmail", rec, "geditmail");
    tmp.write("home/.config/Quorvane/Profiles.plist", "[{0B5E4B7A-3C1D-4E2F-9A8B-7C6D5E4F3A2C}]\n"
                                                      "HeaderName=Mail\n"
                                                      "ProgramType=1\n"
                                                      "ProgramName=geditmail\n"
                                                      "Applications=gedit\n");
    // Without --app no application is in front: the built-in word.
    RunResult r = run({"mail"});
    EXPECT_EQ(r.lines, QStringList{"Command : MAIL - Ok"});
    EXPECT_TRUE(WaitForFile(rec + "/WinMail.args"));
    EXPECT_FALSE(std::filesystem::exists(rec + "/geditmail.args"));

    r = run({"--app", "Gedit", "mail"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines, QStringList{"Command : MAIL - Ok"});
    EXPECT_TRUE(WaitForFile(rec + "/geditmail.args"));

    for (const QStringList &bad : {QStringList{"--app"}, QStringList{"--app", " ", "mail"},
                                   QStringList{"--app=a;b", "mail"}, QStringList{"--app", "x", "--list"}}) {
        r = run(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.lines.isEmpty()) << bad.join(' ').toStdString();
    }
}

TEST_F(QuorvaneRunTest, ScriptShortcutsShowTheirMessagesOnTheConsole)
{
    tmp.write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    tmp.write("home/Documents/Quorvane/Profiles.plist", "[{11111111-3C1D-4E2F-9A8B-7C6D5E4F3A2B}]\n"
                                                        "HeaderName=hello\nProgramType=3\nScriptType=0\n"
                                                        "ScriptLineCount=2\nScriptLine0=App.ShowMessage \"hi\"\n"
                                                        "ScriptLine1=MsgBox \"there\"\n"
                                                        "[{22222222-3C1D-4E2F-9A8B-7C6D5E4F3A2B}]\n"
                                                        "HeaderName=jshello\nProgramType=3\nScriptType=1\n"
                                                        "ScriptLineCount=1\nScriptLine0=App.showmessage('from js');\n"
                                                        "[{33333333-3C1D-4E2F-9A8B-7C6D5E4F3A2B}]\n"
                                                        "HeaderName=broken\nProgramType=3\nScriptType=0\n"
                                                        "ScriptLineCount=2\nScriptLine0=App.ShowMessage \"never\"\n"
                                                        "ScriptLine1=If Then\n");
    const RunResult r = run({"--console", "hello", "jshello", "broken"});
    EXPECT_EQ(r.lines, (QStringList{"hi", "there", "Command : HELLO - Ok", "from js", "Command : JSHELLO - Ok",
                                    "Command : broken - Failed"}));
    EXPECT_EQ(r.exitCode, 1);
    // Why it failed: the script error's three lines on standard error.
    ASSERT_EQ(r.errors.size(), 3) << r.errors.join('\n').toStdString();
    EXPECT_TRUE(r.errors[0].startsWith("quorvane-run: Error : "));
    EXPECT_TRUE(r.errors[1].startsWith("quorvane-run: Line : 2 Column: ")); // counted from 1
    EXPECT_EQ(r.errors[2], "quorvane-run: Source: If Then");
}

TEST_F(QuorvaneRunTest, ListPrintsTheCommandList)
{
    const RunResult r = run({"--list"});
    EXPECT_EQ(r.exitCode, 0);
    // The empty second line is dropped by the split above.
    ASSERT_EQ(r.lines.size(), 42);
    EXPECT_EQ(r.lines[0], "List of Available Commands");
    EXPECT_TRUE(r.lines[1].startsWith("IE "));
}

TEST_F(QuorvaneRunTest, InternalWordsOpenTheirLinuxCounterparts)
{
    WriteRecordingProgram(tmp, "bin/xdg-open", rec, "xdg-open");
    WriteRecordingProgram(tmp, "bin/xfce4-power-manager-settings", rec, "power");
    tmp.write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
    std::filesystem::create_directories(tmp.path() / "home/Desk");

    const RunResult r = run({"desktop", "power", "date"});
    EXPECT_EQ(r.lines, (QStringList{"Command : DESKTOP - Ok", "Command : POWER - Ok", "Command : date - Failed"}));
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].startsWith("quorvane-run: Internal:DateTime_Settings: none of its programs is installed ("))
        << r.errors[0].toStdString();
    ASSERT_TRUE(WaitForFile(rec + "/xdg-open.args"));
    EXPECT_EQ(ReadLines(rec + "/xdg-open.args").back(), tmp.str() + "/home/Desk");
    EXPECT_TRUE(WaitForFile(rec + "/power.args"));
}

TEST_F(QuorvaneRunTest, DirectlyExecuteOffLeavesUnmatchedWordsAlone)
{
    WriteRecordingProgram(tmp, "bin/someprog", rec, "someprog");
    tmp.write("home/.local/share/applications/someprog.desktop", "[Desktop Entry]\nType=Application\nExec=someprog\n");
    tmp.write("home/.config/Quorvane/Options.ini", "[Options]\nDirectlyExecute=0\n");
    const RunResult off = run({"someprog"});
    EXPECT_EQ(off.exitCode, 2);
    EXPECT_EQ(off.lines, QStringList{"Command : someprog - Not Found"});
    EXPECT_FALSE(std::filesystem::exists(rec + "/someprog.args"));

    tmp.write("home/.config/Quorvane/Options.ini", "[Options]\nDirectlyExecute=1\n");
    const RunResult on = run({"someprog"});
    EXPECT_EQ(on.lines, QStringList{"Command : SOMEPROG - Ok"});
    EXPECT_TRUE(WaitForFile(rec + "/someprog.args"));
}

// An unmatched word goes to the desktop as written, and only as what the desktop would
// open for it: a program that is merely on PATH does not start.
TEST_F(QuorvaneRunTest, UnmatchedWordsOpenAsWrittenAndNeverAProgramOnPathOnly)
{
    WriteRecordingProgram(tmp, "bin/xdg-open", rec, "xdg-open");
    WriteRecordingProgram(tmp, "bin/yes", rec, "yes");
    WriteRecordingProgram(tmp, "bin/halt", rec, "halt");
    tmp.write("home/Notes.txt", "text");
    const RunResult url = run({"https://example.com/Some/Path?q=AbC"});
    EXPECT_EQ(url.lines, QStringList{"Command : HTTPS://EXAMPLE.COM/SOME/PATH?Q=ABC - Ok"});
    ASSERT_TRUE(WaitForFile(rec + "/xdg-open.args"));
    EXPECT_EQ(ReadLines(rec + "/xdg-open.args").back(), "https://example.com/Some/Path?q=AbC");
    std::filesystem::remove(rec + "/xdg-open.args");

    const RunResult file = run({"~/Notes.txt"});
    EXPECT_EQ(file.lines, QStringList{"Command : ~/NOTES.TXT - Ok"});
    ASSERT_TRUE(WaitForFile(rec + "/xdg-open.args"));
    EXPECT_EQ(ReadLines(rec + "/xdg-open.args").back(), tmp.str() + "/home/Notes.txt");

    const RunResult programs = run({"yes", "halt"}); // "reboot" is a built-in word: never here
    EXPECT_EQ(programs.lines, (QStringList{"Command : yes - Not Found", "Command : halt - Not Found"}));
    EXPECT_EQ(programs.exitCode, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(rec + "/yes.args"));
    EXPECT_FALSE(std::filesystem::exists(rec + "/halt.args"));
}

TEST_F(QuorvaneRunTest, AnApplicationOperationFailsWithoutARunningWindow)
{
    std::filesystem::create_directories(tmp.path() / "runtime");
    tmp.write("home/.config/Quorvane/Profiles.plist", "[{0B5E4B7A-3C1D-4E2F-9A8B-7C6D5E4F3A2C}]\n"
                                                      "HeaderName=bye\n"
                                                      "ProgramType=1\n"
                                                      "ProgramName=Internal:Quorvane_Exit\n");
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", tmp.str() + "/runtime"); // no window listens there
    const RunResult r = run({"bye"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.lines, QStringList{"Command : bye - Failed"});
}
