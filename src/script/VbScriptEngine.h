#pragma once
// The VBScript engine: the project's own interpreter behind the engine interface.
#include "script/ScriptInterfaces.h"

#include <QStringList>

#include <memory>
#include <mutex>

class TScriptObjects;
class TVbHostBridge;

namespace vbs {
class TVbInterpreter;
}

class TVbScriptEngine : public IScriptEngine {
public:
    TVbScriptEngine();
    ~TVbScriptEngine() override;
    TVbScriptEngine(const TVbScriptEngine &) = delete;
    TVbScriptEngine &operator=(const TVbScriptEngine &) = delete;

    void SetScriptSite(IScriptSite *site) override;
    void AddNamedItem(const QString &name) override;
    bool ParseScriptText(const QString &code, int startingLine) override;
    void Run() override;
    void Close() override;
    void InterruptScript(const QString &description) override;

private:
    struct Parsed {
        std::unique_ptr<TScriptObjects> objects; // outlives the interpreter that uses it
        std::unique_ptr<TVbHostBridge> host;     // the same
        std::unique_ptr<vbs::TVbInterpreter> interp;
        QString code;
        int startingLine;
    };
    // Runs one parsed text; any failure becomes a script error. False when it stopped.
    bool RunParsed(Parsed &p);
    void Report(const QString &code, int startingLine, int line, int column, const QString &description);

    IScriptSite *FSite = nullptr;
    QStringList FItems;
    std::vector<Parsed> FParsed;
    std::mutex FLock; // guards FRunning and FInterrupt for InterruptScript
    vbs::TVbInterpreter *FRunning = nullptr;
    TScriptObjects *FRunningObjects = nullptr;
    QString FInterrupt;
};
