#include "ScriptRunner.h"

#include "AppObject.h"
#include "ScriptMessages.h"
#include "ScriptWatchdog.h"
#include "base/FailureReason.h"
#include "base/InstalledData.h"
#include "store/Shortcut.h"

#include <exception>
#include <memory>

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
        return FInner ? FInner->MsgBox(text, buttons, title) : kAnswerOk;
    }
    int Popup(const QString &text, int buttons, const QString &title, int seconds) override
    {
        FDog.Pause();
        struct R {
            TScriptWatchdog &d;
            ~R() { d.Resume(); }
        } r{FDog};
        return FInner ? FInner->Popup(text, buttons, title, seconds) : kAnswerOk;
    }
    bool InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text) override
    {
        FDog.Pause();
        struct R {
            TScriptWatchdog &d;
            ~R() { d.Resume(); }
        } r{FDog};
        return FInner && FInner->InputBox(prompt, title, byDefault, text);
    }

private:
    IScriptMessages *FInner;
    TScriptWatchdog &FDog;
};
} // namespace

QString ScriptErrorText(int line, int column, const QString &source, const QString &description)
{
    // The engines count lines from 0; people, and their editors, from 1.
    return QStringLiteral("Error : %1\nLine : %2 Column: %3\nSource: %4")
        .arg(description)
        .arg(line + 1)
        .arg(column)
        .arg(source);
}

QString ScriptTimeLimitMessage(std::chrono::milliseconds limit)
{
    const double seconds = static_cast<double>(limit.count()) / 1000.0;
    return QStringLiteral("The script was stopped after running for %1 %2")
        .arg(seconds)
        .arg(seconds == 1.0 ? QStringLiteral("second") : QStringLiteral("seconds"));
}

TScriptRunner::TScriptRunner(const TScriptHostServices &services, std::chrono::milliseconds timeLimit)
    : Services(services),
      TimeLimit(timeLimit)
{}

QString TScriptRunner::JoinScript(const TShortcut &profile)
{
    QString code;
    for (const std::string &line : profile.Script) code += QString::fromStdString(line) + QStringLiteral("\r\n");
    return code;
}

bool TScriptRunner::RunScript(const TShortcut &profile)
{
    std::string language;
    ScriptLanguageName(profile.ScriptType, language);
    return RunCode(QString::fromStdString(language), JoinScript(profile));
}

bool TScriptRunner::RunCode(const QString &language, const QString &code, const TOnScriptError &onError)
{
    bool ok = true;
    LastError.clear();
    LastErrorText.clear();
    try {
        TScriptSite site;
        site.ScriptLanguage = language;
        std::unique_ptr<TScriptWatchdog> dog;
        if (TimeLimit.count() > 0)
            dog = std::make_unique<TScriptWatchdog>(
                TimeLimit, [&site, this] { site.InterruptScript(ScriptTimeLimitMessage(TimeLimit)); });
        site.OnError = [&](TScriptSite &sender, int line, int pos, const QString &src, const QString &description) {
            ok = false;
            if (LastError.isEmpty()) {
                LastError = description;
                LastErrorText = ScriptErrorText(line, pos, src, description);
            }
            if (!onError) return;
            // The time limit stands still while the caller shows the error.
            if (dog) dog->Pause();
            struct TResume {
                TScriptWatchdog *Dog;
                ~TResume()
                {
                    if (Dog) Dog->Resume();
                }
            } resume{dog.get()};
            onError(sender, line, pos, src, description);
        };
        std::unique_ptr<IScriptMessages> paused;
        site.Host = Services;
        if (dog) {
            paused = std::make_unique<TPausingMessages>(Services.Messages, *dog);
            site.Host.Messages = paused.get();
        }
        site.AddNamedObject(QStringLiteral("App"), std::make_shared<TAppObject>(site.Host, QvExecutablePath()));
        site.RunCode(code);
        site.CloseEngine(); // before the watchdog and the messages it borrows go
    } catch (const std::exception &e) {
        ok = false;
        if (LastError.isEmpty()) LastError = LastErrorText = QString::fromStdString(e.what());
    }
    if (!ok)
        NoteFailureReason(
            (LastErrorText.isEmpty() ? QStringLiteral("the script failed") : LastErrorText).toStdString());
    return ok;
}
