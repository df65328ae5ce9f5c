/*
 * Runs VBScript for a host through the engine interface. The host sets a site and registers named
 * items. ParseScriptText then compiles each text into its own interpreter, looking the items up
 * through the site at that moment, and queues it. SetScriptState with SCRIPTSTATE_CONNECTED runs
 * the queue in order and stops at the first error or interrupt. InterruptScript may come from
 * another thread, so FRunning and FInterrupt are touched only under FLock.
 */
#include "VbScriptEngine.h"

#include "VbEvaluator.h"

TVbScriptEngine::TVbScriptEngine() = default;
TVbScriptEngine::~TVbScriptEngine() { Close(); }

HRESULT TVbScriptEngine::SetScriptSite(IActiveScriptSite *site)
{
    FSite = site;
    return S_OK;
}

// A site must be set first, because ParseScriptText, SetScriptState and Report all call through
// FSite.
HRESULT TVbScriptEngine::InitNew() { return FSite ? S_OK : E_FAIL; }

HRESULT TVbScriptEngine::AddNamedItem(const QString &name, unsigned)
{
    FItems.append(name);
    return S_OK;
}

void TVbScriptEngine::Report(const QString &code, int startingLine, int line, int column, const QString &description)
{
    TScriptErrorInfo info;
    info.Description = description;
    info.Line = startingLine + std::max(0, line);
    info.Position = std::max(0, column);
    const QStringList lines = code.split(QLatin1Char('\n'));
    if (line >= 0 && line < lines.size()) {
        info.SourceLine = lines[line];
        // Splitting on newline alone leaves the carriage return of CRLF text, so it is dropped
        // here.
        if (info.SourceLine.endsWith(QLatin1Char('\r'))) info.SourceLine.chop(1);
    }
    FSite->OnScriptError(info);
}

HRESULT TVbScriptEngine::ParseScriptText(const QString &code, int startingLine)
{
    // The whole text compiles before anything runs: a syntax error anywhere runs nothing.
    auto interp = std::make_unique<vbs::TVbInterpreter>(&FSite->HostServices());
    std::vector<QString> names;
    std::vector<TDispatchRef> items;
    for (const QString &name : FItems) {
        TDispatchRef item;
        FSite->GetItemInfo(name, SCRIPTINFO_IUNKNOWN, &item);
        names.push_back(name);
        items.push_back(item);
    }
    try {
        interp->Load(code, names, items);
    } catch (const vbs::VbError &e) {
        Report(code, startingLine, e.line, e.column, e.description);
        return E_FAIL;
    }
    FParsed.push_back({std::move(interp), code, startingLine});
    return S_OK;
}

HRESULT TVbScriptEngine::SetScriptState(int state)
{
    if (state != SCRIPTSTATE_CONNECTED) return S_OK;
    std::vector<Parsed> parsed;
    // The queue is emptied before running, so each text runs only once. Texts left over after a
    // stop are discarded together with this local vector.
    parsed.swap(FParsed);
    for (Parsed &p : parsed) {
        {
            std::lock_guard<std::mutex> g(FLock);
            FRunning = p.interp.get();
            // An interrupt requested before this text started stops this text as well.
            if (!FInterrupt.isEmpty()) FRunning->Interrupt();
        }
        FSite->OnEnterScript();
        bool stopped = false;
        try {
            p.interp->Run();
        } catch (const vbs::VbError &e) {
            Report(p.code, p.startingLine, e.line, e.column, e.description);
            stopped = true;
        } catch (const vbs::VbInterrupt &) {
            std::lock_guard<std::mutex> g(FLock);
            TScriptErrorInfo info;
            info.Description = FInterrupt;
            FSite->OnScriptError(info);
            stopped = true;
        }
        FSite->OnLeaveScript();
        {
            std::lock_guard<std::mutex> g(FLock);
            FRunning = nullptr;
        }
        // After a text fails or is interrupted, no later text in the batch runs.
        if (stopped) break;
    }
    return S_OK;
}

HRESULT TVbScriptEngine::Close()
{
    FParsed.clear();
    return S_OK;
}

void TVbScriptEngine::InterruptScript(const QString &description)
{
    std::lock_guard<std::mutex> g(FLock);
    FInterrupt = description;
    // With nothing running, only the description is stored; the next text picks it up when it
    // starts.
    if (FRunning) FRunning->Interrupt();
}
