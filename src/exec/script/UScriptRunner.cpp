#include "UScriptRunner.h"

#include "ScriptMessages.h"
#include "ScriptWatchdog.h"
#include "UActiveAppInfo.h"
#include "UActiveScriptWindow.h"
#include "base/DataDir.h"
#include "base/FailureReason.h"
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

QString ScriptErrorText(int line, int column, const QString &source, const QString &description)
{
    return QStringLiteral("Error : %1\nLine : %2 Column: %3\nSource: %4").arg(description).arg(line).arg(column).arg(source);
}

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
    LastErrorText.clear();
    try {
        TActiveScriptWindow site;
        std::string language;
        ScriptLanguageName(profile.ScriptType, language);
        site.ScriptLanguage = QString::fromStdString(language);
        site.OnError = [&](TActiveScriptSite &, int line, int column, const QString &source, const QString &description) {
            ok = false;
            if (LastError.isEmpty()) {
                LastError = description;
                LastErrorText = ScriptErrorText(line, column, source, description);
            }
        };
        TScriptWatchdog dog(TimeLimit, [&site, this] { site.InterruptScript(ScriptTimeLimitMessage(TimeLimit)); });
        TPausingMessages messages(Services.Messages, dog);
        site.Host = Services;
        site.Host.Messages = &messages;
        site.AddNamedObject(QStringLiteral("App"), std::make_shared<TActiveAppInfo>(site.Host, QvExecutablePath()));
        site.RunCode(JoinScript(profile));
        site.CloseEngine(); // before the watchdog and the messages it borrows go
    } catch (const std::exception &e) {
        ok = false;
        if (LastError.isEmpty()) LastError = LastErrorText = QString::fromStdString(e.what());
    }
    if (!ok) NoteFailureReason((LastErrorText.isEmpty() ? QStringLiteral("the script failed") : LastErrorText).toStdString());
    return ok;
}
