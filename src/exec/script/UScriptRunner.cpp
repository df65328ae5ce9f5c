#include "UScriptRunner.h"

#include "ScriptMessages.h"
#include "ScriptWatchdog.h"
#include "UActiveAppInfo.h"
#include "UActiveScriptWindow.h"
#include "base/DataDir.h"
#include "store/UCmdProfiles.h"

#include <exception>

namespace {
// Message boxes stop the clock while they wait for the user.
class TPausingMessages : public IScriptMessages {
public:
    TPausingMessages(IScriptMessages *inner, TScriptWatchdog &dog) : FInner(inner), FDog(dog) {}
    void ShowMessage(const QString &text) override
    {
        FDog.Pause();
        struct R {
            TScriptWatchdog &d;
            ~R() { d.Resume(); }
        } r{FDog};
        if (FInner) FInner->ShowMessage(text);
    }
    int MsgBox(const QString &text, int buttons, const QString &title) override
    {
        FDog.Pause();
        struct R {
            TScriptWatchdog &d;
            ~R() { d.Resume(); }
        } r{FDog};
        return FInner ? FInner->MsgBox(text, buttons, title) : 1;
    }

private:
    IScriptMessages *FInner;
    TScriptWatchdog &FDog;
};
} // namespace

QString ScriptTimeLimitMessage(std::chrono::milliseconds limit)
{
    return QStringLiteral("The script was stopped after running for %1 seconds")
        .arg(static_cast<double>(limit.count()) / 1000.0);
}

TScriptRunner::TScriptRunner(const TScriptHostServices &services, std::chrono::milliseconds timeLimit)
    : Services(services), TimeLimit(timeLimit)
{
}

QString TScriptRunner::JoinScript(const TProgramProfile &profile)
{
    QString code;
    for (const std::string &line : profile.Script) code += QString::fromStdString(line) + QStringLiteral("\r\n");
    return code;
}

bool TScriptRunner::RunScript(const TProgramProfile &profile)
{
    bool ok = true;
    LastError.clear();
    try {
        ok = RunCode(JoinScript(profile), profile.ScriptType, nullptr);
    } catch (const std::exception &e) {
        ok = false;
        if (LastError.isEmpty()) LastError = QString::fromStdString(e.what());
    }
    return ok;
}

bool TScriptRunner::RunCode(const QString &code, std::int32_t scriptType, const TOnActiveScriptError &onError)
{
    bool ok = true;
    LastError.clear();
    TActiveScriptWindow site;
    std::string language;
    ScriptLanguageName(scriptType, language);
    site.ScriptLanguage = QString::fromStdString(language);
    TScriptWatchdog dog(TimeLimit, [&site, this] { site.InterruptScript(ScriptTimeLimitMessage(TimeLimit)); });
    site.OnError = [&](TActiveScriptSite &sender, int line, int pos, const QString &src, const QString &description) {
        ok = false;
        if (LastError.isEmpty()) LastError = description;
        if (!onError) return;
        dog.Pause();
        struct R {
            TScriptWatchdog &d;
            ~R() { d.Resume(); }
        } r{dog};
        onError(sender, line, pos, src, description);
    };
    TPausingMessages messages(Services.Messages, dog);
    site.Host = Services;
    site.Host.Messages = &messages;
    site.AddNamedObject(QStringLiteral("App"), std::make_shared<TActiveAppInfo>(site.Host, QvExecutablePath()));
    site.RunCode(code);
    site.CloseEngine(); // before the watchdog and the messages it borrows go
    return ok;
}
