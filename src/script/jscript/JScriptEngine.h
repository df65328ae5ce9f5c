#pragma once
// The JScript engine on QJSEngine. Named items are reached through their dispatch
// lookup, with member names in any letter case (App.showmessage, App.SHOWMESSAGE).
#include "script/ScriptInterfaces.h"

#include <QStringList>

#include <atomic>
#include <mutex>

class QJSEngine;
class TScriptObjects;

class TJScriptEngine : public IScriptEngine {
public:
    TJScriptEngine();
    ~TJScriptEngine() override;

    void SetScriptSite(IScriptSite *site) override;
    void AddNamedItem(const QString &name) override;
    // Always true: QJSEngine finds syntax errors when it runs the text.
    bool ParseScriptText(const QString &code, int startingLine) override;
    void Run() override;
    void Close() override;
    void InterruptScript(const QString &description) override;

private:
    void RunText(const QString &code, int startingLine);

    IScriptSite *FSite = nullptr;
    QStringList FItems;
    struct Pending {
        QString code;
        int startingLine;
    };
    std::vector<Pending> FPending;
    std::mutex FLock;             // guards FEngine and FInterrupt for InterruptScript
    QJSEngine *FEngine = nullptr; // exists only while a script runs
    TScriptObjects *FObjects = nullptr;
    QString FInterrupt;
};
