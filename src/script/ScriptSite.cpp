#include "ScriptSite.h"

#include <stdexcept>

TScriptSite::TScriptSite() = default;

TScriptSite::~TScriptSite() { CloseEngine(); }

void TScriptSite::AddNamedObject(const QString &name, TDispatchRef object) { FObjects.Add(name, std::move(object)); }

void TScriptSite::OpenEngine(const QString &language)
{
    CloseEngine();
    std::unique_ptr<IScriptEngine> engine = CreateScriptEngine(language);
    if (!engine) throw std::runtime_error("Cannot create the script engine \"" + language.toStdString() + "\"");
    engine->SetScriptSite(this);
    for (int i = 0; i < FObjects.Count(); ++i) engine->AddNamedItem(FObjects.NameAt(i));
    std::lock_guard<std::mutex> g(FEngineLock);
    FEngine = std::move(engine);
}

void TScriptSite::CloseEngine()
{
    std::unique_ptr<IScriptEngine> engine;
    {
        std::lock_guard<std::mutex> g(FEngineLock);
        engine = std::move(FEngine);
    }
    if (engine) engine->Close();
}

void TScriptSite::RunCode(const QString &code)
{
    OpenEngine(ScriptLanguage);
    if (FEngine->ParseScriptText(code, 0)) FEngine->Run();
}

void TScriptSite::InterruptScript(const QString &description)
{
    std::lock_guard<std::mutex> g(FEngineLock);
    if (FEngine) FEngine->InterruptScript(description);
}

void TScriptSite::OnScriptError(const TScriptErrorInfo &error)
{
    if (OnError) OnError(*this, error.Line, error.Position, error.SourceLine, error.Description);
}
