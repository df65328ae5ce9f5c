#include "UActiveScriptSite.h"

#include "UActiveScriptWindow.h"

#include <stdexcept>

TActiveScriptSite::TActiveScriptSite() = default;

TActiveScriptSite::~TActiveScriptSite() { CloseEngine(); }

void TActiveScriptSite::AddNamedObject(const QString &name, TDispatchRef object)
{
    FObjects.Add(name, std::move(object));
}

void TActiveScriptSite::OpenEngine(const QString &language)
{
    CloseEngine();
    std::unique_ptr<IActiveScript> engine = CreateScriptEngine(language);
    if (!engine) throw std::runtime_error("Cannot create the script engine \"" + language.toStdString() + "\"");
    if (!Succeeded(engine->SetScriptSite(this)))
        throw std::runtime_error("The script engine does not accept the script site");
    if (!Succeeded(engine->InitNew())) throw std::runtime_error("The script engine cannot be initialised");
    for (int i = 0; i < FObjects.Count(); ++i) engine->AddNamedItem(FObjects.NameAt(i), SCRIPTITEM_ISVISIBLE);
    std::lock_guard<std::mutex> g(FEngineLock);
    FEngine = std::move(engine);
}

void TActiveScriptSite::CloseEngine()
{
    std::unique_ptr<IActiveScript> engine;
    {
        std::lock_guard<std::mutex> g(FEngineLock);
        engine = std::move(FEngine);
    }
    if (engine) engine->Close();
}

void TActiveScriptSite::RunCode(const QString &code)
{
    OpenEngine(ScriptLanguage);
    FEngine->ParseScriptText(code, 0);
    FEngine->SetScriptState(SCRIPTSTATE_CONNECTED);
}

void TActiveScriptSite::InterruptScript(const QString &description)
{
    std::lock_guard<std::mutex> g(FEngineLock);
    if (FEngine) FEngine->InterruptScript(description);
}

HRESULT TActiveScriptSite::GetItemInfo(const QString &name, unsigned mask, TDispatchRef *item)
{
    if (item) {
        *item = nullptr;
        if (mask & SCRIPTINFO_IUNKNOWN) *item = FObjects.Find(name);
    }
    return S_OK;
}

HRESULT TActiveScriptSite::OnScriptError(const TScriptErrorInfo &error)
{
    if (OnError) OnError(*this, error.Line, error.Position, error.SourceLine, error.Description);
    return S_OK;
}

HRESULT TActiveScriptWindow::GetWindow(QWidget **window) const
{
    *window = FOwner;
    return FOwner ? S_OK : S_FALSE;
}
