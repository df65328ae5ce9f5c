#pragma once
// Objects a VBScript program reaches besides its own values: the host's named objects
// (through their dispatch lookup) and the WScript.Shell object of CreateObject.
#include "VbValue.h"
#include "exec/script/ScriptInterfaces.h"

namespace vbs {

// A host object: each member name goes through GetIDsOfNames, then Invoke.
class TDispatchObject : public IVbObject {
public:
    TDispatchObject(QString name, TDispatchRef object) : FName(std::move(name)), FObject(std::move(object)) {}
    QString TypeName() const override { return QStringLiteral("Object"); }
    Value Invoke(TVbInterpreter &in, const QString &name, std::vector<Value> &args) override;

private:
    QString FName;
    TDispatchRef FObject;
};

// CreateObject(progId): "WScript.Shell" (Run, SendKeys, Popup, ExpandEnvironmentStrings);
// any other name raises "ActiveX component can't create object".
Value CreateObjectByName(TVbInterpreter &in, const QString &progId);

// A value as an automation argument, and back.
QVariant ToVariant(const Value &v);
Value FromVariant(const QVariant &v);

} // namespace vbs
