// The program-start layer against real processes: PATH, HOME and the XDG folders point
// into a temporary folder holding stand-in programs that record their arguments.
#include "platform/shell/LinuxShell.h"
#include "base/FailureReason.h"
#include "base/StartResults.h"
#include "common/TempDir.h"
#include "platform/shell/DesktopEntries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

class LinuxShellTest : public ::testing::Test {
protected:
    TempDir tmp;
    ScopedEnv env;
    TLinuxShell shell;
    std::string rec;

    void SetUp() override
    {
        rec = tmp.str() + "/rec";
        std::filesystem::create_directories(rec);
        std::filesystem::create_directories(tmp.path() / "bin");
        env.set("PATH", tmp.str() + "/bin");
        env.set("HOME", tmp.str() + "/home");
        env.set("XDG_CONFIG_HOME", tmp.str() + "/config");
        env.set("XDG_DATA_HOME", tmp.str() + "/data");
        env.set("XDG_DATA_DIRS", tmp.str() + "/sysdata");
    }

    std::string standIn(const std::string &name, const std::string &dir = "bin")
    {
        return WriteRecordingProgram(tmp, dir + "/" + name, rec, name);
    }
    // Arguments the stand-in `name` was started with (its first line is its pid).
    std::vector<std::string> argsOf(const std::string &name)
    {
        const std::string f = rec + "/" + name + ".args";
        if (!WaitForFile(f)) return {"<not started>"};
        auto lines = ReadLines(f);
        lines.erase(lines.begin());
        return lines;
    }
    bool started(const std::string &name) { return std::filesystem::exists(rec + "/" + name + ".args"); }
};

using Args = std::vector<std::string>;

} // namespace

TEST_F(LinuxShellTest, ExactNameOnPathGetsLiteralArguments)
{
    standIn("tool");
    EXPECT_EQ(shell.Open("tool", R"(a "b c" 'd e' $(touch x) ; `id` $HOME)"), kStartStarted);
    EXPECT_EQ(argsOf("tool"), (Args{"a", "b c", "d e", "$(touch", "x)", ";", "`id`", "$HOME"}));
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(LinuxShellTest, NameInOtherLetterCaseFound)
{
    standIn("gimp");
    EXPECT_EQ(shell.Open("GIMP", ""), kStartStarted);
    EXPECT_EQ(argsOf("gimp"), Args{});
}

TEST_F(LinuxShellTest, MissingAndNotExecutable)
{
    EXPECT_EQ(shell.Open("nosuchprogram", ""), 2);
    tmp.write("bin/plainfile", "data");
    EXPECT_EQ(shell.Open("plainfile", ""), 5);
    EXPECT_EQ(shell.Open("  ", ""), 2);
}

TEST_F(LinuxShellTest, ApplicationPathsTriesAliasesInOrder)
{
    // The shipped table maps WinMail to xdg-email first, then thunderbird.
    standIn("thunderbird");
    EXPECT_EQ(shell.Open("winmail", "-compose"), kStartStarted);
    EXPECT_EQ(argsOf("thunderbird"), Args{"-compose"});

    // The user's table overrides a name and adds new ones.
    tmp.write("config/Quorvane/AppPaths.conf", "# mine\nWinMail = mymail\nnewname = missing other # c\n");
    standIn("mymail");
    standIn("other");
    EXPECT_EQ(shell.Open("WinMail", ""), kStartStarted);
    EXPECT_TRUE(WaitForFile(rec + "/mymail.args"));
    EXPECT_EQ(shell.Open("NewName", "z"), kStartStarted);
    EXPECT_EQ(argsOf("other"), Args{"z"});
}

TEST_F(LinuxShellTest, DesktopEntryByFileNameOrExecProgram)
{
    standIn("realprog");
    tmp.write("data/applications/org.example.Writer.desktop",
              "[Desktop Entry]\nType=Application\nName=Writer\nExec=realprog --new %U\n");
    EXPECT_EQ(shell.Open("writer", "doc.txt"), kStartStarted);
    EXPECT_EQ(argsOf("realprog"), (Args{"--new", "doc.txt"}));

    // Matched by the Exec program's name; the program itself is not on PATH.
    const std::string tool = standIn("tool2", "opt/progs");
    tmp.write("sysdata/applications/other.desktop", "[Desktop Entry]\nType=Application\nExec=\"" + tool + "\" --x\n");
    EXPECT_EQ(shell.Open("TOOL2", ""), kStartStarted);
    EXPECT_EQ(argsOf("tool2"), Args{"--x"});
}

TEST_F(LinuxShellTest, UrlGoesToTheDesktopHandler)
{
    standIn("xdg-open");
    EXPECT_EQ(shell.Open("https://example.org/a?b=c d", ""), kStartStarted);
    EXPECT_EQ(argsOf("xdg-open"), Args{"https://example.org/a?b=c d"});
}

TEST_F(LinuxShellTest, WithoutADesktopHandlerNothingIsAssociated)
{
    EXPECT_EQ(shell.Open("mailto:someone@example.org", ""), 31);
    tmp.write("bin/xdg-open", "#!/bin/sh\nexit 3\n", true);
    tmp.write("home/notes.txt", "text");
    EXPECT_EQ(shell.Open("~/notes.txt", ""), 31);
}

TEST_F(LinuxShellTest, PathsExecutableFolderDocumentMissing)
{
    standIn("xdg-open");
    const std::string exe = standIn("runme", "home/tools");
    EXPECT_EQ(shell.Open("~/tools/runme", "1 2"), kStartStarted);
    EXPECT_EQ(argsOf("runme"), (Args{"1", "2"}));
    EXPECT_EQ(shell.Open(exe, ""), kStartStarted);

    EXPECT_EQ(shell.Open(tmp.str() + "/home/tools", ""), kStartStarted);
    EXPECT_EQ(argsOf("xdg-open"), Args{tmp.str() + "/home/tools"});

    EXPECT_EQ(shell.Open(tmp.str() + "/home/missing.txt", ""), 2);
    EXPECT_EQ(shell.Open(tmp.str() + "/nofolder/missing.txt", ""), 3);
}

TEST_F(LinuxShellTest, FileInTheCurrentFolder)
{
    standIn("localtool", "cwd");
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path() / "cwd");
    const int r = shell.Open("localtool", "q");
    std::filesystem::current_path(old);
    EXPECT_EQ(r, kStartStarted);
    EXPECT_EQ(argsOf("localtool"), Args{"q"});
}

TEST_F(LinuxShellTest, SlowOpenerCountsAsStartedWithoutBlocking)
{
    tmp.write("bin/xdg-open", "#!/bin/sh\nexec /bin/sleep 5\n", true);
    shell.OpenerWaitLimit = std::chrono::milliseconds(200);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(shell.Open("https://example.org", ""), kStartStarted);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
}

TEST_F(LinuxShellTest, OpenAndWaitAnswersTheProgramsExitStatusOrStopsWaiting)
{
    tmp.write("bin/seven", "#!/bin/sh\n/bin/sleep 0.2\nexit 7\n", true);
    tmp.write("bin/slow", "#!/bin/sh\necho $$ > \"$1\"\nexec /bin/sleep 5\n", true);
    int exitCode = -5;
    EXPECT_EQ(shell.OpenAndWait("seven", "", exitCode, [] { return true; }), kStartStarted);
    EXPECT_EQ(exitCode, 7);

    // Asked to stop waiting: back at once, the program runs on (and is reaped later).
    const std::string pidFile = tmp.str() + "/slow.pid";
    int asked = 0;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(shell.OpenAndWait("slow", pidFile, exitCode, [&] { return ++asked < 3; }), kStartStarted);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    EXPECT_EQ(exitCode, -1);
    ASSERT_TRUE(WaitForFile(pidFile));
    const pid_t pid = std::stoi(ReadLines(pidFile).front());
    EXPECT_EQ(kill(pid, 0), 0) << "the program was not left running";
    kill(pid, SIGTERM);

    // Nothing started: the failure as Open answers it.
    EXPECT_EQ(shell.OpenAndWait("no-such-program", "", exitCode, [] { return true; }), kStartFileNotFound);
}

TEST_F(LinuxShellTest, StartedProgramsAreReaped)
{
    standIn("quick");
    ASSERT_EQ(shell.Open("quick", ""), kStartStarted);
    ASSERT_TRUE(WaitForFile(rec + "/quick.args"));
    const pid_t pid = std::stoi(ReadLines(rec + "/quick.args").front());
    // A zombie still answers kill(pid, 0); a reaped child does not.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = kill(pid, 0) != 0 && errno == ESRCH;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
}

// A word that named no shortcut opens only what a bare word can mean to the desktop, and
// never a program that ends the session or the machine, whichever way it is found.
TEST_F(LinuxShellTest, WordOpensOnlyAddressesFilesTableNamesAndShownEntries)
{
    standIn("xdg-open");
    for (const char *program :
         {"yes", "poweroff", "thunderbird", "realprog", "hiddenprog", "systemctl", "flatpak", "env"})
        standIn(program);
    standIn("localprog", "cwd");
    tmp.write("cwd/readme", "text");
    tmp.write("home/Notes.txt", "text");
    tmp.write("data/applications/org.example.Game.desktop",
              "[Desktop Entry]\nType=Application\nName=Space Game\nExec=flatpak run org.example.Game\n");
    tmp.write("data/applications/org.example.FileBrowser.desktop",
              "[Desktop Entry]\nType=Application\nName=Files\nExec=env LANG=C realprog --browse\n");
    std::filesystem::create_directories(tmp.path() / "home/tools");
    std::filesystem::create_symlink(tmp.path() / "bin/poweroff", tmp.path() / "home/tools/bye");
    tmp.write("config/Quorvane/AppPaths.conf", "Mailer = thunderbird\nbye = poweroff\n");
    tmp.write("data/applications/org.example.Writer.desktop",
              "[Desktop Entry]\nType=Application\nName=Writer\nExec=realprog --new %U\n");
    tmp.write("data/applications/helper.desktop",
              "[Desktop Entry]\nType=Application\nNoDisplay=true\nExec=hiddenprog\n");
    tmp.write("data/applications/logout.desktop",
              "[Desktop Entry]\nType=Application\nName=Log Out\nExec=sh -c \"systemctl poweroff\"\n");
    tmp.write("sysdata/applications/restart.desktop", "[Desktop Entry]\nType=Application\nExec=systemctl reboot\n");

    struct Row {
        std::string word;
        int result;
        std::string started; // the stand-in that ran, or empty
        Args args;
    };
    const std::vector<Row> rows = {
        {"https://example.com/Some/Path?q=AbC", kStartStarted, "xdg-open", {"https://example.com/Some/Path?q=AbC"}},
        {"~/Notes.txt", kStartStarted, "xdg-open", {tmp.str() + "/home/Notes.txt"}},
        {"~/notes.txt", kStartFileNotFound, "", {}},
        {"mailer", kStartStarted, "thunderbird", {}},
        {"WRITER", kStartStarted, "realprog", {"--new"}},
        {"helper", kStartFileNotFound, "", {}}, // NoDisplay entry
        {"hiddenprog", kStartFileNotFound, "", {}},
        {"yes", kStartFileNotFound, "", {}}, // a program on PATH only
        {"Yes", kStartFileNotFound, "", {}},
        {"poweroff", kStartFileNotFound, "", {}},
        {"bye", kStartAccessDenied, "", {}},    // table name of a program that powers off
        {"logout", kStartAccessDenied, "", {}}, // desktop entry that powers off
        {"restart", kStartAccessDenied, "", {}},
        {"~/tools/bye", kStartAccessDenied, "", {}}, // a path linked to one
        {tmp.str() + "/bin/systemctl", kStartAccessDenied, "", {}},
        // Launchers name no application: the entries they run are found by their own names.
        {"flatpak", kStartFileNotFound, "", {}},
        {"env", kStartFileNotFound, "", {}},
        {"game", kStartStarted, "flatpak", {"run", "org.example.Game"}},
        {"files", kStartStarted, "env", {"LANG=C", "realprog", "--browse"}}, // a one-word Name
        // In the current folder a document is opened, a program is not run.
        {"readme", kStartStarted, "xdg-open", {tmp.str() + "/cwd/readme"}},
        {"localprog", kStartFileNotFound, "", {}},
    };
    const auto oldFolder = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path() / "cwd");
    struct BackToFolder {
        std::filesystem::path folder;
        ~BackToFolder() { std::filesystem::current_path(folder); }
    } back{oldFolder};
    for (const Row &row : rows) {
        EXPECT_EQ(shell.OpenWord(row.word), row.result) << row.word;
        if (row.started.empty()) continue;
        EXPECT_EQ(argsOf(row.started), row.args) << row.word;
        std::filesystem::remove(rec + "/" + row.started + ".args");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const char *program : {"yes", "poweroff", "hiddenprog", "systemctl", "localprog"})
        EXPECT_FALSE(started(program)) << program;
    // A shortcut's own target may still name any program.
    EXPECT_EQ(shell.Open("yes", ""), kStartStarted);
    EXPECT_TRUE(WaitForFile(rec + "/yes.args"));
}

// An entry whose Exec has a field code in the program's place cannot be started: it is
// passed over instead of starting nothing, a file or its own name.
TEST_F(LinuxShellTest, EntriesWithAPlaceholderForTheProgramAreSkipped)
{
    for (const std::string exec : {"%U", "%f", "%F --x", "%i", "%c", "\"\" x", "%k"}) {
        const std::string path = tmp.write("data/applications/placeholder.desktop",
                                           "[Desktop Entry]\nType=Application\nExec=" + exec + "\n");
        EXPECT_FALSE(ReadDesktopEntry(path).has_value()) << exec;
        EXPECT_EQ(shell.Open("placeholder", ""), kStartFileNotFound) << exec;
        EXPECT_EQ(shell.Open("placeholder", "some.txt"), kStartFileNotFound) << exec;
    }
    // A literal percent sign is no field code.
    const std::string path =
        tmp.write("data/applications/pct.desktop", "[Desktop Entry]\nType=Application\nExec=100%%prog\n");
    ASSERT_TRUE(ReadDesktopEntry(path).has_value());
    EXPECT_EQ(ReadDesktopEntry(path)->Exec.front(), "100%%prog");
}

TEST_F(LinuxShellTest, ProgramsThatNeedATerminalStartInsideOne)
{
    const std::string bin = tmp.str() + "/bin/";
    for (const char *p : {"top", "bash", "sh", "vim", "tool", "emacs"}) standIn(p);
    standIn("x-terminal-emulator");
    tmp.write("data/applications/editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nTerminal=true\nExec=tool --edit %F\n");
    // A desktop entry for a listed program decides: this one has a window of its own.
    tmp.write("data/applications/emacs.desktop", "[Desktop Entry]\nType=Application\nName=Emacs\nExec=emacs %F\n");
    struct Case {
        std::string target, params;
        Args terminalArgs; // empty: started directly
    } cases[] = {
        {"top", "", {"-e", bin + "top"}},
        {"bash", "-l", {"-e", bin + "bash", "-l"}},
        // a shell given a command or a script runs it without a terminal, unless -i asks for one
        {"sh", "-c 'exit 3'", {}},
        {"bash", "-ec 'make all'", {}},
        {"bash", "backup.sh", {}},
        {"bash", "-ic ls", {"-e", bin + "bash", "-ic", "ls"}},
        // an option's argument is no script: these are interactive shells
        {"bash", "-o vi", {"-e", bin + "bash", "-o", "vi"}},
        {"bash", "+O extglob", {"-e", bin + "bash", "+O", "extglob"}},
        {"bash", "--rcfile my.rc", {"-e", bin + "bash", "--rcfile", "my.rc"}},
        {"bash", "-euo pipefail job.sh", {}},
        {bin + "vim", "notes.txt", {"-e", bin + "vim", "notes.txt"}},
        {"editor", "a.txt", {"-e", bin + "tool", "--edit", "a.txt"}},
        {"tool", "x", {}},
        {"emacs", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        std::filesystem::remove_all(rec);
        std::filesystem::create_directories(rec);
        EXPECT_EQ(shell.Open(c.target, c.params), kStartStarted);
        if (c.terminalArgs.empty()) {
            EXPECT_NE(argsOf(std::filesystem::path(c.target).filename().string()), Args{"<not started>"});
            EXPECT_FALSE(started("x-terminal-emulator"));
        } else {
            EXPECT_EQ(argsOf("x-terminal-emulator"), c.terminalArgs);
        }
    }
}

TEST_F(LinuxShellTest, TheTerminalIsTheDesktopsOwnOrNoneIsThere)
{
    standIn("top");
    // No x-terminal-emulator: the first installed program the table lists for "cmd", with
    // that terminal's own option for the command.
    standIn("xfce4-terminal");
    EXPECT_EQ(shell.Open("top", ""), kStartStarted);
    EXPECT_EQ(argsOf("xfce4-terminal"), (Args{"-x", tmp.str() + "/bin/top"}));
    tmp.write("config/Quorvane/AppPaths.conf", "cmd = gnome-terminal\n");
    standIn("gnome-terminal");
    EXPECT_EQ(shell.Open("top", ""), kStartStarted);
    EXPECT_EQ(argsOf("gnome-terminal"), (Args{"--", tmp.str() + "/bin/top"}));

    // None at all: nothing starts, and the reason says so.
    tmp.write("config/Quorvane/AppPaths.conf", "cmd = nosuchterminal\n");
    std::filesystem::remove(tmp.path() / "bin/xfce4-terminal");
    TakeFailureReason();
    EXPECT_EQ(shell.Open("top", ""), kStartNoAssociation);
    EXPECT_NE(TakeFailureReason().find("no terminal emulator"), std::string::npos);
    EXPECT_FALSE(started("top"));
}
