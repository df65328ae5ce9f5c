#include "ScriptObjects.h"

#include "DictionaryObject.h"
#include "FileSystemObject.h"
#include "RegExpObject.h"
#include "ScriptObjectState.h"
#include "ShellObject.h"
#include "WScriptObject.h"
#include "vbscript/VbValue.h"

#include <QProcess>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

using namespace scriptobjects;

namespace scriptobjects {

// A text of this length would be too long for the scripts' limits: "Out of memory".
void checkLength(std::int64_t n)
{
    if (n > vbs::Limits().maxStringLength) throw TDispatchError{7, vbs::ErrorDescription(7)};
}

TDispatchRef make(TScriptObjectState &state, TDispatchRef object)
{
    std::lock_guard<std::mutex> g(state.lock);
    // Forget objects that are gone, so that a loop making objects keeps the list short;
    // the next sweep waits until the list has doubled, so that many live objects do not
    // make each new one walk them all.
    if (state.made.size() >= state.sweepAt) {
        state.made.erase(
            std::remove_if(state.made.begin(), state.made.end(), [](const auto &w) { return w.expired(); }),
            state.made.end());
        state.sweepAt = std::max<size_t>(64, 2 * state.made.size());
    }
    state.made.push_back(object);
    return object;
}

TDispatchRef CreateObjectByProgId(const std::shared_ptr<TScriptObjectState> &state, const QString &progId)
{
    const QString id = progId.trimmed().toLower();
    if (id == QLatin1String("scripting.dictionary")) return CreateDictionary(*state);
    if (id == QLatin1String("vbscript.regexp")) return CreateRegExp(state);
    if (id == QLatin1String("scripting.filesystemobject") && state->filesAllowed) return CreateFileSystemObject(state);
    if (id == QLatin1String("wscript.shell")) return CreateShell(state);
    if (id == QLatin1String("wscript.network")) return CreateNetwork(*state);
    return nullptr;
}

} // namespace scriptobjects

// ---------------------------------------------------------------- base and helpers

namespace scriptargs {
bool Given(const QVariantList &a, int i) { return i < a.size() && a[i].isValid(); }
QString Text(const QVariantList &a, int i)
{
    if (!Given(a, i)) return QString();
    const QVariant &v = a[i];
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        // As automation writes a double: 15 digits, "1E+20", "1.5E-07".
        return QString::number(d, 'g', 15).toUpper();
    }
    if (v.typeId() == qMetaTypeId<TDispatchRef>()) {
        // An object stands for its default value (a Folder for its path).
        const TDispatchRef o = v.value<TDispatchRef>();
        if (!o) throw TDispatchError{91, vbs::ErrorDescription(91)};
        QVariant value;
        if (!Succeeded(o->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, TDispParams(), &value)))
            throw TDispatchError{438, vbs::ErrorDescription(438)};
        if (value.typeId() == qMetaTypeId<TDispatchRef>()) throw TDispatchError{13, vbs::ErrorDescription(13)};
        return Text(QVariantList{value}, 0);
    }
    if (v.typeId() == QMetaType::QVariantList) throw TDispatchError{13, vbs::ErrorDescription(13)};
    return v.toString();
}
double Number(const QVariantList &a, int i, double byDefault)
{
    if (!Given(a, i) || a[i].isNull()) return byDefault;
    bool ok = false;
    const double d = a[i].typeId() == QMetaType::Bool ? (a[i].toBool() ? -1 : 0) : a[i].toDouble(&ok);
    if (a[i].typeId() != QMetaType::Bool && !ok) throw TDispatchError{13, vbs::ErrorDescription(13)};
    return d;
}
int Whole(const QVariantList &a, int i, int byDefault)
{
    const double rounded = std::nearbyint(Number(a, i, byDefault));
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        throw TDispatchError{vbs::kErrOverflow, vbs::ErrorDescription(vbs::kErrOverflow)};
    return static_cast<int>(rounded);
}
bool Flag(const QVariantList &a, int i, bool byDefault)
{
    if (!Given(a, i) || a[i].isNull()) return byDefault;
    if (a[i].typeId() == QMetaType::QString) {
        const QString s = a[i].toString();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    }
    return Number(a, i, byDefault ? -1 : 0) != 0;
}
} // namespace scriptargs

HRESULT TAutomationObject::GetIDsOfNames(const QString *names, int count, DISPID *ids)
{
    for (int i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (count != 1) return count < 1 ? E_INVALIDARG : DISP_E_UNKNOWNNAME;
    const auto &members = Members();
    for (size_t i = 0; i < members.size(); ++i) {
        if (names[0].compare(QLatin1String(members[i].name), Qt::CaseInsensitive) == 0) {
            ids[0] = static_cast<DISPID>(i + 1);
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

bool TAutomationObject::IsProperty(DISPID id) const
{
    const auto &members = Members();
    return id >= 1 && static_cast<size_t>(id) <= members.size() && members[static_cast<size_t>(id - 1)].property;
}

HRESULT TAutomationObject::Invoke(DISPID id, unsigned flags, const TDispParams &params, QVariant *result)
{
    if (id == DISPID_NEWENUM) {
        const QVariantList items = Items();
        if (result) *result = items;
        return S_OK;
    }
    int index = id == DISPID_VALUE ? DefaultMember() : id - 1;
    if (index < 0 || static_cast<size_t>(index) >= Members().size()) {
        if (id == DISPID_VALUE) Fail(438);
        return DISP_E_MEMBERNOTFOUND;
    }
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (put && params.rgvarg.empty()) Fail(450);
    QVariantList args;
    const size_t first = put ? 1 : 0; // a put's new value comes first in the array
    for (size_t i = params.rgvarg.size(); i > first; --i) args.push_back(params.rgvarg[i - 1]);
    const TMember &member = Members()[static_cast<size_t>(index)];
    if (put && !member.property && !member.indexed) Fail(450);
    if (!put && member.property && !member.indexed && !args.isEmpty()) {
        // Prop(args) of a property without arguments: the arguments go to the default
        // member of its value ("Matches(0)", "m.SubMatches(1)", "WScript.Arguments(0)").
        QVariantList none;
        const QVariant value = Call(index, none, nullptr);
        if (value.typeId() != qMetaTypeId<TDispatchRef>() || !value.value<TDispatchRef>()) Fail(450);
        TDispParams inner;
        for (auto it = args.crbegin(); it != args.crend(); ++it) inner.rgvarg.push_back(*it);
        return value.value<TDispatchRef>()->Invoke(DISPID_VALUE, flags, inner, result);
    }
    QVariant r = Call(index, args, put ? &params.rgvarg.front() : nullptr);
    if (result) *result = std::move(r);
    return S_OK;
}

QVariantList TAutomationObject::Items() { Fail(451); }

void TAutomationObject::Fail(int number) { throw TDispatchError{number, vbs::ErrorDescription(number)}; }

void TAutomationObject::Fail(int number, const QString &description) { throw TDispatchError{number, description}; }

// ---------------------------------------------------------------- TScriptObjects

TScriptObjects::TScriptObjects(const TScriptHostServices &host) : FState(std::make_shared<TScriptObjectState>())
{
    FState->host = host;
}

TScriptObjects::~TScriptObjects()
{
    std::vector<TDispatchRef> live;
    {
        std::lock_guard<std::mutex> g(FState->lock);
        for (const auto &w : FState->made)
            if (auto o = w.lock()) live.push_back(std::move(o));
        FState->made.clear();
    }
    for (const auto &o : live) o->ReleaseValues();
    // Programs that Exec started and that still run end with the script.
    std::vector<std::shared_ptr<QProcess>> programs;
    {
        std::lock_guard<std::mutex> g(FState->lock);
        programs.swap(FState->programs);
    }
    for (const auto &p : programs) {
        if (p->state() == QProcess::NotRunning) continue;
        p->kill();
        p->waitForFinished(1000);
    }
}

TDispatchRef TScriptObjects::Create(const QString &progId) { return CreateObjectByProgId(FState, progId); }

TDispatchRef TScriptObjects::WScript()
{
    if (!FWScript) FWScript = CreateWScript(FState);
    return FWScript;
}

void TScriptObjects::Stop() { FState->stop.store(true); }

void TScriptObjects::SetFilesAllowed(bool allowed) { FState->filesAllowed = allowed; }
