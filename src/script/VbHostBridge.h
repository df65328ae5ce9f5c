#pragma once
// The VBScript interpreter's host inside the script host: MsgBox and InputBox through the
// site's message boxes, CreateObject through the shared automation objects, and the
// automation objects (the site's named items, the objects CreateObject makes) as objects
// of the script, their members reached by name lookup and Invoke.
#include "script/ScriptInterfaces.h"
#include "vbscript/VbHost.h"

class TScriptObjects;

class TVbHostBridge : public vbs::IVbHost {
public:
    // Both borrowed; they outlive the interpreter that uses the bridge.
    TVbHostBridge(const TScriptHostServices &services, TScriptObjects &objects) : FServices(services), FObjects(objects)
    {}

    int MsgBox(const QString &prompt, int buttons, const QString &title) override;
    bool InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text) override;
    std::shared_ptr<vbs::IVbObject> CreateObject(const QString &progId) override;

    // A named item of the site as the script reaches it; `name` is what its errors call
    // it. Null stays null (the script sees Nothing).
    static std::shared_ptr<vbs::IVbObject> NamedObject(const QString &name, TDispatchRef object);

private:
    const TScriptHostServices &FServices;
    TScriptObjects &FObjects;
};
