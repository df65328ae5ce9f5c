/*
 * Carries values and calls between the VBScript interpreter and automation objects, and implements
 * the bridge's host calls. Script values go out as QVariants through ToVariant: numbers become
 * doubles, arrays become lists and script class instances are wrapped in TVbObjectDispatch.
 * FromVariant brings them back and unwraps those same wrappers, so a script object returns as
 * itself. TDispatchObject lets the interpreter call an automation object: each call looks up the
 * member's DISPID by name, reverses the arguments into TDispParams, and turns a thrown
 * TDispatchError into a script error. MsgBox, InputBox and CreateObject forward to the site's
 * message services and the shared TScriptObjects.
 */
#include "VbHostBridge.h"

#include "script/ScriptMessages.h"
#include "script/ScriptObjects.h"
#include "vbscript/VbInterpreter.h"

#include <QDateTime>

using vbs::IVbObject;
using vbs::TVbArray;
using vbs::TVbClassInstance;
using vbs::TVbInterpreter;
using vbs::Value;
using vbs::VbError;
using vbs::VT;

namespace {

// Declared ahead because TVbObjectDispatch, defined before their bodies, converts in both
// directions.
QVariant ToVariant(const Value &v);
Value FromVariant(const QVariant &v);

// An automation object as an object of the script: each member name goes through
// GetIDsOfNames, then Invoke.
class TDispatchObject : public IVbObject {
public:
    // `name` is the named item's name in error texts; `typeName` is what TypeName tells.
    TDispatchObject(QString name, TDispatchRef object, QString typeName = QStringLiteral("Object"))
        : FName(std::move(name)),
          FObject(std::move(object)),
          FTypeName(std::move(typeName))
    {}
    QString TypeName() const override { return FTypeName; }
    Value Invoke(TVbInterpreter &in, const QString &name, std::vector<Value> &args) override;
    void PutProperty(TVbInterpreter &in, const QString &name, std::vector<Value> &args, const Value &v) override;
    bool Enumerate(TVbInterpreter &in, std::vector<Value> &out) override;
    // Two wrappers of the same automation object are the same object.
    const void *Identity() const override { return FObject.get(); }
    const TDispatchRef &Object() const { return FObject; }

private:
    DISPID lookup(const QString &name) const;
    QString FName;
    TDispatchRef FObject;
    QString FTypeName;
};

// A script's own object (a class instance) inside an automation value: it travels (a
// Dictionary keeps it) and comes back as itself. A host member that wants its value
// (WScript.Echo, MsgBox-like texts) reads its default member, run by the script's
// interpreter while it is there.
class TVbObjectDispatch : public IScriptDispatch {
public:
    explicit TVbObjectDispatch(std::shared_ptr<IVbObject> object) : Object(std::move(object)) {}
    HRESULT GetIDsOfNames(const QString *, int count, DISPID *ids) override
    {
        // No name can be looked up on a script object; only its default member (DISPID_VALUE) is
        // reachable through Invoke.
        for (int i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, unsigned flags, const TDispParams &params, QVariant *result) override
    {
        // Only a class instance with an interpreter attached can run its default member; any other
        // object, or a released one, reports the member as not found.
        auto *instance = dynamic_cast<TVbClassInstance *>(Object.get());
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || instance == nullptr || instance->Interp == nullptr)
            return DISP_E_MEMBERNOTFOUND;
        std::vector<Value> args;
        // rgvarg holds the last argument first, so walking it backwards restores the script's
        // order.
        for (auto it = params.rgvarg.rbegin(); it != params.rgvarg.rend(); ++it) args.push_back(FromVariant(*it));
        // Keeps the object while its member runs, whatever the member does to this value.
        const std::shared_ptr<IVbObject> keep = Object;
        try {
            // An empty name asks the instance for its default member.
            Value v = keep->Invoke(*instance->Interp, QString(), args);
            if (result != nullptr) *result = ToVariant(v);
        } catch (const VbError &e) {
            // Script errors cross the automation boundary as TDispatchError; TDispatchObject turns
            // them back into VbError through raiseFrom.
            throw TDispatchError{e.number, e.description};
        }
        return S_OK;
    }
    // After this the dynamic_cast sees null, so any later Invoke answers DISP_E_MEMBERNOTFOUND.
    void ReleaseValues() override { Object.reset(); }
    std::shared_ptr<IVbObject> Object;
};

void raiseFrom(const TDispatchError &e) { throw VbError(e.Number, e.Description); }

// Arrays nested deeper than this (a = Array(a) in a loop) are not converted: "Out of
// stack space" rather than a recursion as deep as the nesting.
constexpr int kMaxNesting = 1000;

QVariant toVariant(const Value &v, int depth);

QVariant ToVariant(const Value &v) { return toVariant(v, 0); }

QVariant toVariant(const Value &v, int depth)
{
    switch (v.type) {
    case VT::Empty:
    // Empty and Error both leave as an invalid QVariant, which FromVariant reads back as Empty.
    case VT::Error: return QVariant();
    case VT::Null: return QVariant::fromValue(nullptr);
    case VT::Boolean: return QVariant(v.b);
    case VT::Byte:
    case VT::Integer:
    // All whole numbers travel as doubles; FromVariant turns a whole double within the 32-bit
    // range back into a number, so 5 returns as 5 and not as 5.0.
    case VT::Long: return QVariant(static_cast<double>(v.i));
    case VT::Single:
    case VT::Currency:
    case VT::Double: return QVariant(v.d);
    case VT::Date:
    // Dates leave as their text, so they come back as strings rather than through the QDateTime
    // case of FromVariant.
    case VT::String: return QVariant(ToStr(v));
    case VT::Array: {
        // Depth counts only array levels: Array(Array(1)) reaches depth 1 for its inner array.
        if (depth >= kMaxNesting) vbs::Raise(vbs::kErrOutOfStack);
        QVariantList list;
        for (const Value &e : v.array()->data) list.push_back(toVariant(e, depth + 1));
        return list;
    }
    case VT::Object: {
        // Nothing leaves as a null TDispatchRef, which FromVariant turns back into Nothing.
        if (!v.p) return QVariant::fromValue(TDispatchRef());
        // An automation object the script already holds leaves as its own reference, without a
        // second wrapper.
        if (auto *d = dynamic_cast<TDispatchObject *>(v.object())) return QVariant::fromValue(d->Object());
        return QVariant::fromValue(TDispatchRef(std::make_shared<TVbObjectDispatch>(v.objectRef())));
    }
    }
    return QVariant();
}

Value FromVariant(const QVariant &v)
{
    if (!v.isValid()) return Value();
    // A QVariant holding nullptr is the script's Null, kept apart from the invalid QVariant that
    // stands for Empty.
    if (v.typeId() == QMetaType::Nullptr) return Value::NullV();
    if (v.typeId() == qMetaTypeId<TDispatchRef>()) {
        const TDispatchRef d = v.value<TDispatchRef>();
        if (!d) return Value::Obj(nullptr);
        // A wrapper made by ToVariant yields the original script object, so an object stored in a
        // Dictionary and read back is the same object.
        if (auto *own = dynamic_cast<TVbObjectDispatch *>(d.get())) return Value::Obj(own->Object);
        // A foreign object gets a wrapper without an item name, so its errors name only the
        // member; Identity still matches any other wrapper of the same object.
        return Value::Obj(std::make_shared<TDispatchObject>(QString(), d, d->TypeName()));
    }
    switch (v.typeId()) {
    case QMetaType::Bool: return Value::Bool(v.toBool());
    case QMetaType::Short: return Value::Int(v.toInt());
    case QMetaType::UChar: return Value::ByteV(v.toInt());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: return Value::Number(v.toLongLong());
    case QMetaType::Float: return Value::Sng(v.toDouble());
    case QMetaType::QDateTime: {
        // Days since 30 December 1899, in local time.
        const QDateTime t = v.toDateTime().toLocalTime();
        const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
        const qint64 days = epoch.date().daysTo(t.date());
        // Worked example: noon on 31 December 1899 is 1 day after the epoch plus 43200000 ms /
        // 86400000 = 1.5.
        return Value::DateV(static_cast<double>(days) + t.time().msecsSinceStartOfDay() / 86400000.0);
    }
    case QMetaType::Double: {
        // Whole numbers that automation carries as doubles come back as numbers of
        // their own size.
        const double d = v.toDouble();
        // The round trip through int32 tests that d has no fraction: 3.0 becomes the number 3,
        // while 3.5 stays a Double.
        if (d == static_cast<double>(static_cast<std::int32_t>(d)) && d >= -2147483648.0 && d <= 2147483647.0)
            return Value::Number(static_cast<std::int64_t>(d));
        return Value::Dbl(d);
    }
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        // Make takes upper bounds, so size minus one gives a zero-based array of the list's
        // length; an empty list gives upper bound -1.
        auto arr = TVbArray::Make({static_cast<std::int32_t>(list.size()) - 1});
        for (qsizetype i = 0; i < list.size(); ++i) arr->data[static_cast<size_t>(i)] = FromVariant(list[i]);
        return Value::Arr(std::move(arr));
    }
    // Strings and every type not listed above arrive as their text.
    default: return Value::Str(v.toString());
    }
}

DISPID TDispatchObject::lookup(const QString &name) const
{
    // An empty name stands for the default member, which needs no lookup.
    if (name.isEmpty()) return DISPID_VALUE;
    DISPID id = DISPID_UNKNOWN;
    // A failed lookup names the item when it has one, e.g. "WScript.Foo", and otherwise only the
    // member.
    if (!Succeeded(FObject->GetIDsOfNames(&name, 1, &id)))
        vbs::Raise(vbs::kErrNoSuchMember, FName.isEmpty() ? name : FName + QLatin1Char('.') + name);
    return id;
}

Value TDispatchObject::Invoke(TVbInterpreter &in, const QString &name, std::vector<Value> &args)
{
    const DISPID id = lookup(name);
    TDispParams params;
    // Arguments are pushed last first, matching how automation orders rgvarg.
    for (auto it = args.rbegin(); it != args.rend(); ++it) params.rgvarg.push_back(ToVariant(*it));
    QVariant result;
    HRESULT hr;
    try {
        // Calls and property reads share this path, so both flags are passed and the object
        // decides which applies.
        hr = FObject->Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, params, &result);
    } catch (const TDispatchError &e) {
        raiseFrom(e);
    }
    // Not-found is reported with the same name format as lookup.
    if (hr == DISP_E_MEMBERNOTFOUND)
        vbs::Raise(vbs::kErrNoSuchMember, FName.isEmpty() ? name : FName + QLatin1Char('.') + name);
    in.CheckStopped(); // a member that waited (WScript.Sleep) while the script was stopped
    return FromVariant(result);
}

void TDispatchObject::PutProperty(TVbInterpreter &, const QString &name, std::vector<Value> &args, const Value &v)
{
    const DISPID id = lookup(name);
    TDispParams params;
    // The assigned value goes at position zero, ahead of the reversed index arguments, as
    // automation expects for property puts.
    params.rgvarg.push_back(ToVariant(v));
    for (auto it = args.rbegin(); it != args.rend(); ++it) params.rgvarg.push_back(ToVariant(*it));
    HRESULT hr;
    try {
        hr =
            FObject->Invoke(id, v.type == VT::Object ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, params, nullptr);
    } catch (const TDispatchError &e) {
        raiseFrom(e);
    }
    // S_FALSE counts as failure here too; this error names only the member, not the item.
    if (!Succeeded(hr) || hr == S_FALSE) vbs::Raise(vbs::kErrNoSuchMember, name);
}

bool TDispatchObject::Enumerate(TVbInterpreter &, std::vector<Value> &out)
{
    QVariant result;
    try {
        // The whole collection comes back at once as a list from DISPID_NEWENUM; a failing HRESULT
        // and a thrown error both just give false.
        if (!Succeeded(FObject->Invoke(DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET, TDispParams(), &result)))
            return false;
    } catch (const TDispatchError &) {
        return false;
    }
    for (const QVariant &item : result.toList()) out.push_back(FromVariant(item));
    return true;
}

} // namespace

int TVbHostBridge::MsgBox(const QString &prompt, int buttons, const QString &title)
{
    // Without message services no box is shown, and the call answers as if OK had been pressed.
    if (!FServices.Messages) return kAnswerOk;
    return FServices.Messages->MsgBox(prompt, buttons, title);
}

bool TVbHostBridge::InputBox(const QString &prompt, const QString &title, const QString &byDefault, QString &text)
{
    // Without message services this gives false and leaves text untouched.
    return FServices.Messages && FServices.Messages->InputBox(prompt, title, byDefault, text);
}

std::shared_ptr<IVbObject> TVbHostBridge::CreateObject(const QString &progId)
{
    TDispatchRef object = FObjects.Create(progId);
    if (!object) return nullptr;
    const QString typeName = object->TypeName();
    // The wrapper has no item name and takes its TypeName from the created object.
    return std::make_shared<TDispatchObject>(QString(), std::move(object), typeName);
}

std::shared_ptr<IVbObject> TVbHostBridge::NamedObject(const QString &name, TDispatchRef object)
{
    if (!object) return nullptr;
    // A named item keeps the default type name "Object".
    return std::make_shared<TDispatchObject>(name, std::move(object));
}
