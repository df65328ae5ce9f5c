#pragma once
// The object registered as "App": shows messages, starts programs and internal
// commands, and sends keystrokes, reached through name lookup and Invoke.
#include "ScriptInterfaces.h"

#include <optional>
#include <string>

class TAppObject : public IScriptDispatch {
public:
    enum : DISPID {
        DISPID_GETEXENAME = 1,
        DISPID_SHOWMESSAGE = 2,
        DISPID_EXECUTE = 3,
        DISPID_GETACTIVEWINDOW = 4,
        DISPID_SENDKEYS = 5,
        DISPID_PASTEFROMCLIPBOARD = 6,
    };

    // `exeName` is what GetExeName answers.
    TAppObject(const TScriptHostServices &services, std::string exeName);

    HRESULT GetIDsOfNames(const QString *names, int count, DISPID *ids) override;
    HRESULT Invoke(DISPID id, unsigned flags, const TDispParams &params, QVariant *result) override;

private:
    // False when the service that would run it is missing.
    bool Execute(const std::string &program, const std::string &parameters);

    TScriptHostServices FServices;
    std::string FExeName;
};

// The text of an automation argument as the host objects read it (scriptargs::Text):
// booleans give "True"/"False", empty and null give "", whole numbers their digits, an
// object its default member's text. None for a value that has no text (an array, an
// object without a default member, an argument that cannot be read).
std::optional<std::string> VariantToText(const QVariant &v);
