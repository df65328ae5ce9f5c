/*
 * Lets scripts reach the host's services by name: GetIDsOfNames turns one name, upper-cased, into
 * a member id through kNames, and Invoke switches on that id. Arguments are read by position with
 * argument() and turned into text with VariantToText, and the work is handed to the services in
 * FServices. A missing service, a missing argument or one without text makes the member answer
 * S_FALSE rather than fail. Any std::exception thrown inside Invoke ends that call with S_FALSE
 * too.
 */
#include "AppObject.h"

#include "ScriptMessages.h"
#include "ScriptObjects.h"
#include "base/StrUtil.h"
#include "exec/IInternalCommands.h"
#include "exec/LaunchServices.h"
#include "platform/shell/IShell.h"

#include <exception>

namespace {
// One entry of the lookup table: an upper-case member name and the id it stands for.
struct NameId {
    const char *name;
    DISPID id;
};
// Compared in this order; the first equal name gives the id.
constexpr NameId kNames[] = {
    {"GETEXENAME", TAppObject::DISPID_GETEXENAME},
    {"SHOWMESSAGE", TAppObject::DISPID_SHOWMESSAGE},
    {"EXECUTE", TAppObject::DISPID_EXECUTE},
    {"GETACTIVEWINDOW", TAppObject::DISPID_GETACTIVEWINDOW},
    {"SENDSTRING", TAppObject::DISPID_SENDKEYS},
    {"SENDKEYS", TAppObject::DISPID_SENDKEYS},
    {"PASTEFROMCLIPBOARD", TAppObject::DISPID_PASTEFROMCLIPBOARD},
};

// The n-th argument of the call (0 = first); the array holds them last first.
const QVariant *argument(const TDispParams &p, size_t n)
{
    // Past the last argument there is none. With two arguments, rgvarg[1] is the first and
    // rgvarg[0] the second.
    if (n >= p.rgvarg.size()) return nullptr;
    return &p.rgvarg[p.rgvarg.size() - 1 - n];
}
} // namespace

std::optional<std::string> VariantToText(const QVariant &v)
{
    // An empty or null value reads as empty text, not as no text.
    if (!v.isValid() || v.isNull()) return std::string();
    // Maps and plain object pointers are turned away before scriptargs::Text sees them.
    if (v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QObjectStar) return std::nullopt;
    try {
        // Wrapped in a one-element list so that scriptargs::Text can read index 0. A
        // TDispatchError from it means no text.
        return scriptargs::Text(QVariantList{v}, 0).toStdString();
    } catch (const TDispatchError &) {
        return std::nullopt;
    }
}

TAppObject::TAppObject(const TScriptHostServices &services, std::string exeName)
    : FServices(services),
      FExeName(std::move(exeName))
{}

HRESULT TAppObject::GetIDsOfNames(const QString *names, int count, DISPID *ids)
{
    // Every id is set to unknown first, so each failing return leaves DISPID_UNKNOWN behind.
    for (int i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    // Only a single member name is looked up. Named arguments after it are not supported.
    if (count > 1) return DISP_E_UNKNOWNNAME;
    if (count < 1) return E_INVALIDARG;
    // Upper-cased, so "sendKeys" matches too. SENDSTRING and SENDKEYS give the same id.
    const std::string name = UpperAscii(names[0].toStdString());
    for (const NameId &n : kNames) {
        if (name == n.name) {
            ids[0] = n.id;
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT TAppObject::Invoke(DISPID id, unsigned, const TDispParams &params, QVariant *result)
{
    // The text of the first argument; none when it is missing or has no text.
    auto firstText = [&]() -> std::optional<std::string> {
        const QVariant *a = argument(params, 0);
        if (!a) return std::nullopt;
        return VariantToText(*a);
    };
    try {
        switch (id) {
        case DISPID_GETEXENAME:
            // The caller may pass no result when it drops the value.
            if (result) *result = QString::fromStdString(FExeName);
            return S_OK;
        case DISPID_SHOWMESSAGE:
        case DISPID_GETACTIVEWINDOW:
        // These three ids share one path: the text of the first argument is shown through
        // Messages.
        case DISPID_PASTEFROMCLIPBOARD: {
            const auto text = firstText();
            if (!text || !FServices.Messages) return S_FALSE;
            FServices.Messages->ShowMessage(QString::fromStdString(*text));
            return S_OK;
        }
        case DISPID_EXECUTE: {
            const auto program = firstText();
            if (!program) return S_FALSE;
            std::string parameters;
            // The second argument is optional. When it has no text, the parameters stay empty.
            if (const QVariant *second = argument(params, 1)) parameters = VariantToText(*second).value_or("");
            return Execute(*program, parameters) ? S_OK : S_FALSE;
        }
        case DISPID_SENDKEYS: {
            const auto keys = firstText();
            if (!keys || !FServices.Keys) return S_FALSE;
            // The keys are sent with the second argument false.
            FServices.Keys->SendKeys(*keys, false);
            return S_OK;
        }
        // An id that no table entry gives.
        default: return DISP_E_MEMBERNOTFOUND;
        }
    } catch (const std::exception &) {
        // A bad repeat count in the keys, say: the member failed, the script goes on.
        return S_FALSE;
    }
}

bool TAppObject::Execute(const std::string &program, const std::string &parameters)
{
    // Programs with this prefix are commands of the program itself, never handed to the shell.
    if (StartsWithTextAscii(program, "internal:")) {
        // IsAppOperation decides whether the InkWindow or the internal command service runs it.
        if (IsAppOperation(program)) {
            // The script runs on the main thread already.
            if (!FServices.InkWindow) return false;
            FServices.InkWindow->RunAppOperation(program);
            return true;
        }
        if (!FServices.Internal) return false;
        FServices.Internal->ExecuteInternalCommand(program);
        return true;
    }
    // Every other program is opened through the shell, with the parameters passed along.
    if (!FServices.Shell) return false;
    FServices.Shell->Open(program, parameters);
    return true;
}
