// quorvane-script [--engine NAME] [--console] [--time-limit SECONDS | --no-time-limit] FILE [ARGUMENT...]
//   Runs a script file with the App and WScript objects available, as a Script shortcut
//   would run, with the same time limit (10 seconds; time in message boxes not counted).
//   The engine is NAME ("VBScript", "JScript" or "JavaScript", any letter case), else it
//   follows the file's extension (.vbs, .js). With --console, App's messages, MsgBox and
//   WScript.Echo print their text (line breaks kept) on standard output instead of
//   showing boxes (MsgBox and Popup answer their default button), and InputBox reads a
//   line from standard input. The arguments after FILE are the script's
//   (WScript.Arguments), but for the options above; after "--" all are.
//   Exit status: 0 success (or WScript.Quit's code), 1 script error or time limit,
//   2 usage error, unknown engine or unreadable file, 3 engine cannot be created.
#include "app/ProductIcon.h"
#include "app/ProgramServices.h"
#include "base/CommandLine.h"
#include "base/InstalledData.h"
#include "script/ScriptMessages.h"
#include "script/ScriptRunner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace {

const TProgramHelp kHelp{"quorvane-script",
                         "usage: quorvane-script [--engine VBScript|JScript|JavaScript] [--console]\n"
                         "                       [--time-limit SECONDS | --no-time-limit] [--] FILE [ARGUMENT...]\n",
                         "\nRuns a VBScript (.vbs) or JScript (.js) file as a Script shortcut runs: with the App\n"
                         "and WScript objects, stopped with an error after 10 seconds of running (time spent in\n"
                         "its message boxes does not count).\n"
                         "\n"
                         "  --engine NAME        the engine, whatever the file's extension\n"
                         "  --console            messages, MsgBox and WScript.Echo print their text on\n"
                         "                       standard output (MsgBox answers its default button);\n"
                         "                       InputBox reads a line from standard input\n"
                         "  --time-limit SECONDS stop the script after this many seconds instead of 10\n"
                         "  --no-time-limit      let a long script run until it ends\n"
                         "  -h, --help           show this help and end\n"
                         "  --version            show the version and end\n"
                         "\n"
                         "The arguments after FILE are the script's (WScript.Arguments), but for the options\n"
                         "above; after -- all of them are the script's. Exit status: 0 success\n"
                         "(or the code of WScript.Quit), 1 script error or time limit, 2 usage error, unknown\n"
                         "engine or unreadable file, 3 engine cannot be created.\n"};

int usage() { return UsageError(kHelp, "a script file is needed"); }

bool haveDisplay()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char *display = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

void printError(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
}

} // namespace

int main(int argc, char **argv)
{
    std::string engine;
    std::string file;
    bool console = false;
    std::chrono::milliseconds limit = TScriptRunner::kDefaultTimeLimit;
    QStringList scriptArguments;
    bool onlyArguments = false; // after "--"
    for (int i = 1; i < argc; ++i) {
        if (onlyArguments) {
            scriptArguments << QString::fromLocal8Bit(argv[i]);
            continue;
        }
        const TArgKind kind = ClassifyArg(argv[i]);
        if (kind == TArgKind::Help) return PrintHelp(kHelp);
        if (kind == TArgKind::Version) return PrintVersion(kHelp);
        if (kind == TArgKind::EndOfOptions) {
            if (file.empty()) {
                if (++i >= argc) return usage();
                file = argv[i];
            }
            onlyArguments = true;
        } else if (std::strcmp(argv[i], "--console") == 0) {
            console = true;
        } else if (std::strcmp(argv[i], "--no-time-limit") == 0) {
            limit = std::chrono::milliseconds(0);
        } else if (std::strcmp(argv[i], "--time-limit") == 0) {
            if (++i >= argc) return UsageError(kHelp, "--time-limit needs a number of seconds");
            char *end = nullptr;
            const double seconds = std::strtod(argv[i], &end);
            if (!end || *end || !(seconds > 0) || seconds > 1e9)
                return UsageError(kHelp, "the time limit must be a positive number of seconds");
            limit = std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
        } else if (std::strcmp(argv[i], "--engine") == 0) {
            if (++i >= argc) return UsageError(kHelp, "--engine needs a name");
            engine = argv[i];
        } else if (!file.empty()) {
            scriptArguments << QString::fromLocal8Bit(argv[i]);
        } else if (kind == TArgKind::Option) {
            return UnknownOption(kHelp, argv[i]);
        } else {
            file = argv[i];
        }
    }
    if (file.empty()) return usage();

    QString language;
    const QString requested = QString::fromStdString(engine);
    if (!engine.empty()) {
        for (const char *known : {"VBScript", "JScript", "JavaScript"})
            if (requested.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) language = QLatin1String(known);
        if (language.isEmpty()) {
            std::fprintf(stderr, "quorvane-script: unknown engine \"%s\" (VBScript, JScript or JavaScript)\n",
                         engine.c_str());
            return 2;
        }
    } else {
        const QString suffix = QFileInfo(QString::fromStdString(file)).suffix().toLower();
        if (suffix == QLatin1String("vbs")) language = QStringLiteral("VBScript");
        else if (suffix == QLatin1String("js")) language = QStringLiteral("JScript");
        else {
            std::fprintf(stderr, "quorvane-script: cannot tell the engine from \"%s\"; use --engine\n", file.c_str());
            return 2;
        }
    }

    if (!console && !haveDisplay()) {
        std::fprintf(stderr, "quorvane-script: message boxes need a display; run it on a desktop or use --console\n");
        return 2;
    }

    std::unique_ptr<QCoreApplication> app;
    if (console) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        UseProductIdentity();
    }

    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "quorvane-script: cannot read \"%s\": %s\n", file.c_str(),
                     f.errorString().toLocal8Bit().constData());
        return 2;
    }
    const QString code = QString::fromUtf8(f.readAll());

    TProgramServices services(console);
    const TLaunchServices launch = services.Launch();
    TScriptHostServices host;
    host.Messages = &services.Messages();
    host.Shell = launch.Shell;
    host.Internal = launch.Internal;
    host.Keys = launch.Keys;

    int status = 0;
    int exitCode = 0;
    host.ScriptPath = QFileInfo(QString::fromStdString(file)).absoluteFilePath();
    host.Arguments = scriptArguments;
    host.ExitCode = &exitCode;
    TScriptRunner runner(host, limit);
    const bool ok = runner.RunCode(
        language, code, [&](TScriptSite &, int line, int pos, const QString &src, const QString &description) {
            status = 1;
            for (const QString &l : ScriptErrorText(line, pos, src, description).split(QLatin1Char('\n')))
                printError(l);
        });
    if (!ok && status == 0) {
        std::fprintf(stderr, "quorvane-script: %s\n", runner.LastError.toLocal8Bit().constData());
        return 3;
    }
    return status != 0 ? status : exitCode;
}
