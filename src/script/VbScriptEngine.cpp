/*
 * Runs VBScript text for a script site. Each ParseScriptText call compiles one block into its own
 * interpreter, with its own TScriptObjects and host bridge; Run then executes the blocks in the
 * order they were parsed and stops after the first one that fails or quits. Errors from compiling
 * and running reach the site through Report, which shifts the block's line into the site's
 * numbering. InterruptScript and RunParsed share FLock, which guards the interrupt text and the
 * pointers to the running interpreter and its objects.
 */
#include "VbScriptEngine.h"

#include "script/ScriptObjects.h"
#include "script/VbHostBridge.h"
#include "vbscript/VbInterpreter.h"

#include <new>

TVbScriptEngine::TVbScriptEngine() = default;
// Destruction drops any parsed blocks that were never run.
TVbScriptEngine::~TVbScriptEngine() { Close(); }

void TVbScriptEngine::SetScriptSite(IScriptSite *site) { FSite = site; }

// Only the name is kept; the object itself is fetched from the site when each block is parsed.
void TVbScriptEngine::AddNamedItem(const QString &name) { FItems.append(name); }

void TVbScriptEngine::Report(const QString &code, int startingLine, int line, int column, const QString &description)
{
    TScriptErrorInfo info;
    info.Description = description;
    info.Line = startingLine + std::max(0, line);
    info.Position = std::max(0, column);
    const QStringList lines = code.split(QLatin1Char('\n'));
    if (line >= 0 && line < lines.size()) {
        info.SourceLine = lines[line];
        // Text with CRLF endings leaves a trailing carriage return after the split on newline, so
        // it is removed.
        if (info.SourceLine.endsWith(QLatin1Char('\r'))) info.SourceLine.chop(1);
    }
    FSite->OnScriptError(info);
}

bool TVbScriptEngine::ParseScriptText(const QString &code, int startingLine)
{
    // The whole text compiles before anything runs: a syntax error anywhere runs nothing.
    Parsed p;
    p.objects = std::make_unique<TScriptObjects>(FSite->HostServices());
    p.host = std::make_unique<TVbHostBridge>(FSite->HostServices(), *p.objects);
    p.interp = std::make_unique<vbs::TVbInterpreter>(p.host.get());
    std::vector<QString> names;
    std::vector<std::shared_ptr<vbs::IVbObject>> items;
    bool hasWScript = false;
    for (const QString &name : FItems) {
        TDispatchRef item = FSite->NamedItem(name);
        names.push_back(name);
        items.push_back(TVbHostBridge::NamedObject(name, item));
        // Compared without case, as VBScript names are, so an item named "wscript" also counts.
        hasWScript = hasWScript || name.compare(QLatin1String("WScript"), Qt::CaseInsensitive) == 0;
    }
    // Scripts written for the desktop script hosts find their WScript object.
    if (!hasWScript) {
        names.push_back(QStringLiteral("WScript"));
        // The fallback WScript belongs to this block's own objects.
        items.push_back(TVbHostBridge::NamedObject(QStringLiteral("WScript"), p.objects->WScript()));
    }
    try {
        p.interp->Load(code, names, items);
    } catch (const vbs::VbError &e) {
        Report(code, startingLine, e.line, e.column, e.Message());
        return false;
    } catch (const std::bad_alloc &) {
        Report(code, startingLine, 0, 0, vbs::ErrorDescription(vbs::kErrOutOfMemory));
        return false;
    } catch (const std::exception &e) {
        Report(code, startingLine, 0, 0, QString::fromLocal8Bit(e.what()));
        return false;
    }
    // The text and starting line are kept so that runtime errors can quote the failing line.
    p.code = code;
    p.startingLine = startingLine;
    FParsed.push_back(std::move(p));
    return true;
}

bool TVbScriptEngine::RunParsed(Parsed &p)
{
    {
        std::lock_guard<std::mutex> g(FLock);
        FRunning = p.interp.get();
        FRunningObjects = p.objects.get();
        // An interrupt requested before this block started stops it at once; since FInterrupt is
        // never cleared, every later block stops the same way.
        if (!FInterrupt.isEmpty()) {
            FRunning->Interrupt();
            FRunningObjects->Stop();
        }
    }
    // However the run ends, the interrupt no longer points at this interpreter.
    struct Leave {
        TVbScriptEngine &e;
        ~Leave()
        {
            std::lock_guard<std::mutex> g(e.FLock);
            e.FRunning = nullptr;
            e.FRunningObjects = nullptr;
        }
    } leave{*this};
    bool stopped = false;
    // Errors without a position are reported at the block's first line.
    auto report = [&](const QString &description) {
        Report(p.code, p.startingLine, 0, 0, description);
        stopped = true;
    };
    try {
        p.interp->Run();
    } catch (const vbs::VbError &e) {
        Report(p.code, p.startingLine, e.line, e.column, e.Message());
        stopped = true;
    } catch (const vbs::VbInterrupt &) {
        QString description;
        {
            std::lock_guard<std::mutex> g(FLock);
            description = FInterrupt;
        }
        TScriptErrorInfo info;
        info.Description = description.isEmpty() ? QStringLiteral("The script was stopped") : description;
        FSite->OnScriptError(info);
        stopped = true;
    } catch (const TScriptQuit &) {
        stopped = true; // WScript.Quit: the end, without an error
    } catch (const TDispatchError &e) {
        report(e.Description);
    } catch (const std::bad_alloc &) {
        report(vbs::ErrorDescription(vbs::kErrOutOfMemory));
    } catch (const std::exception &e) {
        report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report(QStringLiteral("Unknown runtime error"));
    }
    // Quitting also returns false, so the remaining blocks do not run.
    return !stopped;
}

void TVbScriptEngine::Run()
{
    std::vector<Parsed> parsed;
    // The swap takes ownership of the blocks, so a second Run with nothing newly parsed runs
    // nothing.
    parsed.swap(FParsed);
    for (Parsed &p : parsed)
        if (!RunParsed(p)) break;
}

void TVbScriptEngine::Close() { FParsed.clear(); }

void TVbScriptEngine::InterruptScript(const QString &description)
{
    std::lock_guard<std::mutex> g(FLock);
    FInterrupt = description;
    // When nothing is running, the stored text alone makes the next RunParsed interrupt at once.
    if (FRunning) FRunning->Interrupt();
    if (FRunningObjects) FRunningObjects->Stop();
}
