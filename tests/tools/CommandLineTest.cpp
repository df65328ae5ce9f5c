// Every program answers --help and --version, refuses an unknown option with its usage,
// and takes a word that begins with "-" after "--".
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};

ProgramRun run(const QString &program, const QStringList &args, const TempDir &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display: help and version must not need one, nor show a window.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("HOME", QString::fromStdString(home.str()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.str() + "/.config"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.str()));
    env.insert("PATH", QString::fromStdString(home.str()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(home.str()));
    p.start(QStringLiteral(QV_BIN_DIR "/") + program, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

const char *const kPrograms[] = {"quorvane",     "quorvane-run",    "quorvane-keys",
                                 "quorvane-ink", "quorvane-script", "quorvane-debugview"};

} // namespace

TEST(CommandLine, EveryProgramAnswersHelpAndVersionAndRefusesUnknownOptions)
{
    TempDir home;
    for (const char *name : kPrograms) {
        SCOPED_TRACE(name);
        const QString program = QString::fromLatin1(name);
        for (const char *help : {"--help", "-h"}) {
            const ProgramRun r = run(program, {help}, home);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_TRUE(r.out.startsWith("usage: " + program + " ")) << r.out.toStdString();
            EXPECT_LE(r.out.count('\n'), 24) << "one screen";
            for (const QString &line : r.out.split('\n')) EXPECT_LE(line.size(), 100) << line.toStdString();
            EXPECT_EQ(r.err, "");
        }
        ProgramRun r = run(program, {"--version"}, home);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(QRegularExpression("^" + program + " \\d+\\.\\d+\\.\\d+\n$").match(r.out).hasMatch())
            << r.out.toStdString();

        r = run(program, {"--bogus"}, home);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.startsWith(program + ": unknown option --bogus\nusage: " + program)) << r.err.toStdString();
    }
}

TEST(CommandLine, AWordThatBeginsWithADashFollowsTheEndOfOptions)
{
    TempDir home;
    ProgramRun r = run("quorvane-run", {"--", "-h"}, home);
    EXPECT_EQ(r.out, "Command : -h - Not Found\n");
    EXPECT_EQ(r.exitCode, 2);
    r = run("quorvane-keys", {"--print", "--", "-"}, home);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.out.isEmpty());
    home.write("-odd.vbs", "x = 1\n");
    r = run("quorvane-script", {"--console", "--", "-odd.vbs"}, home);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Words given to the window are refused; it takes none.
    r = run("quorvane", {"--", "word"}, home);
    EXPECT_EQ(r.exitCode, 2);
}
