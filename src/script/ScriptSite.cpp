#include "ScriptSite.h"

#include "ScriptSiteWindow.h"

#include <stdexcept>

TScriptSite::TScriptSite() = default;

TScriptSite::~TScriptSite() { CloseEngine(); }

void TScriptSite::AddNamedObject(const QString &name, TDispatchRef object)
{
    FObjects.Add(name, std::move(object));
}

void TScriptSite::OpenEngine(const QString &language)
{
    CloseEngine();
    std::unique_ptr<IScriptEngine> engine = CreateScriptEngine(language);
    if (!engine) throw std::runtime_error("Cannot create the script engine \"" + language.toStdString() + "\"");
    if (!Succeeded(engine->SetScriptSite(this)))
        throw std::runtime_error("The script engine does not accept the script site");
    if (!Succeeded(engine->InitNew())) throw std::runtime_error("The script engine cannot be initialised");
    for (int i = 0; i < FObjects.Count(); ++i) engine->AddNamedItem(FObjects.NameAt(i), SCRIPTITEM_ISVISIBLE);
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
    FEngine->ParseScriptText(code, 0);
    FEngine->SetScriptState(SCRIPTSTATE_CONNECTED);
}

void TScriptSite::InterruptScript(const QString &description)
{
    std::lock_guard<std::mutex> g(FEngineLock);
    if (FEngine) FEngine->InterruptScript(description);
}

HRESULT TScriptSite::GetItemInfo(const QString &name, unsigned mask, TDispatchRef *item)
{
    if (item) {
        *item = nullptr;
        if (mask & SCRIPTINFO_IUNKNOWN) *item = FObjects.Find(name);
    }
    return S_OK;
}

HRESULT TScriptSite::OnScriptError(const TScriptErrorInfo &error)
{
    if (OnError) OnError(*this, error.Line, error.Position, error.SourceLine, error.Description);
    return S_OK;
}

HRESULT TScriptSiteWindow::GetWindow(QWidget **window) const
{
    *window = FOwner;
    return FOwner ? S_OK : S_FALSE;
}
