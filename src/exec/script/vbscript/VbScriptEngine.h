/*
 * Declares the engine's state: the site, the named items, the compiled texts waiting for
 * SetScriptState, and the interrupt state shared with InterruptScript.
 */
#pragma once
// The VBScript engine: the project's own interpreter behind the engine interface.
#include "exec/script/ScriptInterfaces.h"

#include <QStringList>

#include <memory>
#include <mutex>

namespace vbs {
class TVbInterpreter;
}

class TVbScriptEngine : public IActiveScript {
public:
    TVbScriptEngine();
    ~TVbScriptEngine() override;

    HRESULT SetScriptSite(IActiveScriptSite *site) override;
    HRESULT InitNew() override;
    HRESULT AddNamedItem(const QString &name, unsigned flags) override;
    HRESULT ParseScriptText(const QString &code, int startingLine) override;
    HRESULT SetScriptState(int state) override;
    HRESULT Close() override;
    void InterruptScript(const QString &description) override;

private:
    // One compiled text, kept with its source and starting line so run-time errors can be
    // reported.
    struct Parsed {
        std::unique_ptr<vbs::TVbInterpreter> interp;
        QString code;
        int startingLine;
    };
    void Report(const QString &code, int startingLine, int line, int column, const QString &description);

    IActiveScriptSite *FSite = nullptr;
    QStringList FItems;
    std::vector<Parsed> FParsed;
    std::mutex FLock; // guards FRunning and FInterrupt for InterruptScript
    // The interpreter now inside Run, or null between texts. It is owned by the vector that
    // SetScriptState runs from.
    vbs::TVbInterpreter *FRunning = nullptr;
    QString FInterrupt;
};
