#pragma once
// Objects a VBScript program reaches besides its own values: the host's named objects and
// the shared automation objects of CreateObject, through their dispatch lookup.
#include "VbValue.h"
#include "script/ScriptInterfaces.h"

namespace vbs {

// An automation object: each member name goes through GetIDsOfNames, then Invoke.
class TDispatchObject : public IVbObject {
public:
    // `name` is the named item's name in error texts; `typeName` is what TypeName tells.
    TDispatchObject(QString name, TDispatchRef object, QString typeName = QStringLiteral("Object"))
        : FName(std::move(name)), FObject(std::move(object)), FTypeName(std::move(typeName))
    {
    }
    QString TypeName() const override { return FTypeName; }
    Value Invoke(TVbInterpreter &in, const QString &name, std::vector<Value> &args) override;
    void PutProperty(TVbInterpreter &in, const QString &name, std::vector<Value> &args, const Value &v) override;
    bool Enumerate(TVbInterpreter &in, std::vector<Value> &out) override;
    const TDispatchRef &Object() const { return FObject; }

private:
    DISPID lookup(const QString &name) const;
    QString FName;
    TDispatchRef FObject;
    QString FTypeName;
};

// CreateObject(progId): the shared objects ("Scripting.Dictionary", "VBScript.RegExp",
// "Scripting.FileSystemObject", "WScript.Shell"); any other name raises "ActiveX
// component can't create object".
Value CreateObjectByName(TVbInterpreter &in, const QString &progId);

// A value as an automation argument, and back. Objects keep their identity both ways;
// arrays become lists.
QVariant ToVariant(const Value &v);
Value FromVariant(const QVariant &v);

} // namespace vbs
