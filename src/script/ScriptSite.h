#pragma once
// The host side of a script run: the named objects, the engine while it is open, and
// the error event through which syntax and run-time errors are reported.
#include "ScriptGlobals.h"
#include "ScriptInterfaces.h"

#include <functional>
#include <mutex>

class TScriptSite;

// Sender, zero-based line, character position, source line text, description.
using TOnScriptError =
    std::function<void(TScriptSite &, int line, int pos, const QString &src, const QString &description)>;

class TScriptSite : public IScriptSite {
public:
    TScriptSite();
    ~TScriptSite() override;
    TScriptSite(const TScriptSite &) = delete;
    TScriptSite &operator=(const TScriptSite &) = delete;

    QString ScriptLanguage = QStringLiteral("VBScript");
    TOnScriptError OnError;
    TScriptHostServices Host;

    // Must be called before RunCode.
    void AddNamedObject(const QString &name, TDispatchRef object);
    // Opens a new engine for ScriptLanguage, parses and runs the code. Throws
    // std::runtime_error when there is no engine for the language; script errors go to
    // OnError.
    void RunCode(const QString &code);
    void OpenEngine(const QString &language);
    void CloseEngine();
    // Stops the running script (any thread); it ends with a script error of this text.
    void InterruptScript(const QString &description);

    // IScriptSite
    TDispatchRef NamedItem(const QString &name) override { return FObjects.Find(name); }
    void OnScriptError(const TScriptErrorInfo &error) override;
    const TScriptHostServices &HostServices() const override { return Host; }

private:
    TScriptGlobals FObjects;
    std::unique_ptr<IScriptEngine> FEngine;
    std::mutex FEngineLock; // between InterruptScript and the engine's opening and closing
};
