#pragma once
// Runs Script shortcuts for the launch thread, on the main thread: a site with the
// shortcut's engine, "App" as its named object, and a time limit after which a runaway
// script is stopped and counts as failed.
#include "ScriptInterfaces.h"
#include "ScriptSite.h"
#include "exec/LaunchServices.h"

#include <chrono>
#include <string>

class TShortcut;

class TScriptRunner : public IScriptRunner {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{10000};

    explicit TScriptRunner(const TScriptHostServices &services,
                           std::chrono::milliseconds timeLimit = kDefaultTimeLimit);

    bool RunScript(const TShortcut &profile) override;
    // Runs `code` in `language` as a Script shortcut runs: App as the named object and the
    // time limit (none when TimeLimit is zero; time in message boxes is not counted).
    // Script errors go to `onError` as well (the time limit stands still while it runs);
    // false when the run failed.
    bool RunCode(const QString &language, const QString &code, const TOnScriptError &onError = {});

    // The script's text: each line followed by CR LF.
    static QString JoinScript(const TShortcut &profile);

    TScriptHostServices Services; // InkWindow may be set later by the window
    std::chrono::milliseconds TimeLimit;

    // The description of the last error of the last run (empty when it succeeded).
    QString LastError;
    // The same error as the three lines a user is shown: "Error : ...", "Line : N
    // Column: M", "Source: ..." (ScriptErrorText). It is also noted as the run's failure
    // reason (base/FailureReason.h).
    QString LastErrorText;
};

// The three lines that describe a script error, separated by line feeds; `line` as the
// engines count it, from 0, is shown counted from 1.
QString ScriptErrorText(int line, int column, const QString &source, const QString &description);

// The description of the error that stops a runaway script.
QString ScriptTimeLimitMessage(std::chrono::milliseconds limit);
