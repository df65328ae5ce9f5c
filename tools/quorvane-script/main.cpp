// quorvane-script [--engine NAME] [--console] FILE
//   Runs a script file with the App object available, as a Script shortcut would run.
//   The engine is NAME ("VBScript", "JScript" or "JavaScript", any letter case), else it
//   follows the file's extension (.vbs, .js). With --console, App's messages and MsgBox
//   print their text as one line on standard output instead of showing boxes.
//   Exit status: 0 success, 1 script error, 2 usage error, unknown engine or unreadable
//   file, 3 engine cannot be created.
#include "app/ProgramServices.h"
#include "base/CommandLine.h"
#include "base/DataDir.h"
#include "exec/script/ScriptMessages.h"
#include "exec/script/UActiveAppInfo.h"
#include "exec/script/UActiveScriptWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace {

const TProgramHelp kHelp{
    "quorvane-script",
    "usage: quorvane-script [--engine VBScript|JScript|JavaScript] [--console] [--] FILE\n",
    "\nRuns a script file with the App object, as a Script shortcut runs. The engine\n"
    "follows the file's extension (.vbs, .js) unless --engine names it.\n"
    "\n"
    "  --engine NAME  VBScript, JScript or JavaScript (any letter case)\n"
    "  --console      messages and MsgBox print one line on standard output instead of\n"
    "                 showing message boxes\n"
    "  -h, --help     show this help and end\n"
    "  --version      show the version and end\n"
    "  --            the file follows, even one whose name begins with \"-\"\n"
    "\n"
    "Exit status: 0 success, 1 script error, 2 usage error, unknown engine or unreadable\n"
    "file, 3 the engine cannot be created.\n"};

int usage() { return UsageError(kHelp, "a script file, and only one, is needed"); }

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
    bool console = false, options = true;
    for (int i = 1; i < argc; ++i) {
        const TArgKind kind = options ? ClassifyArg(argv[i]) : TArgKind::Operand;
        if (kind == TArgKind::Help) return PrintHelp(kHelp);
        if (kind == TArgKind::Version) return PrintVersion(kHelp);
        if (kind == TArgKind::EndOfOptions) {
            options = false;
        } else if (kind == TArgKind::Operand) {
            if (!file.empty()) return usage();
            file = argv[i];
        } else if (std::strcmp(argv[i], "--console") == 0) {
            console = true;
        } else if (std::strcmp(argv[i], "--engine") == 0) {
            if (++i >= argc) return UsageError(kHelp, "--engine needs a name");
            engine = argv[i];
        } else {
            return UnknownOption(kHelp, argv[i]);
        }
    }
    if (file.empty()) return usage();

    QString language;
    const QString requested = QString::fromStdString(engine);
    if (!engine.empty()) {
        for (const char *known : {"VBScript", "JScript", "JavaScript"})
            if (requested.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) language = QLatin1String(known);
        if (language.isEmpty()) {
            std::fprintf(stderr, "quorvane-script: unknown engine \"%s\" (VBScript, JScript or JavaScript)\n", engine.c_str());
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
    if (console) app = std::make_unique<QCoreApplication>(argc, argv);
    else app = std::make_unique<QApplication>(argc, argv);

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
    TActiveScriptWindow site;
    site.ScriptLanguage = language;
    site.Host = host;
    site.OnError = [&](TActiveScriptSite &, int line, int pos, const QString &src, const QString &description) {
        status = 1;
        printError(QStringLiteral("Error : ") + description);
        printError(QStringLiteral("Line : %1 Column: %2").arg(line).arg(pos));
        printError(QStringLiteral("Source: ") + src);
    };
    site.AddNamedObject(QStringLiteral("App"), std::make_shared<TActiveAppInfo>(host, QvExecutablePath()));
    try {
        site.RunCode(code);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quorvane-script: %s\n", e.what());
        return 3;
    }
    site.CloseEngine();
    return status;
}
