/*
 * Bridges script values to host objects and supplies the one object CreateObject can make.
 * ToVariant and FromVariant convert arguments and results at the dispatch boundary.
 * TDispatchObject looks each member name up for a dispatch id and invokes it as method or property
 * get. The shell object selects among its four methods by lower-cased name and sends program
 * starts, keys and message boxes through the interpreter's host services, falling back when a
 * service is absent.
 */
#include "VbObjects.h"

#include "VbEvaluator.h"
#include "base/StartResults.h"
#include "exec/LaunchServices.h"
#include "exec/script/ScriptMessages.h"
#include "platform/shell/IShell.h"

#include <QProcessEnvironment>
#include <QRegularExpression>

#include <exception>

namespace vbs {

// Integer and Long both go to the host as double, Empty and Null as an empty string, a Date as its
// text and an array as an empty list.
QVariant ToVariant(const Value &v)
{
    switch (v.type) {
    case VT::Empty:
    case VT::Null: return QVariant(QString());
    case VT::Boolean: return QVariant(v.b);
    case VT::Integer:
    case VT::Long: return QVariant(static_cast<double>(v.i));
    case VT::Double: return QVariant(v.d);
    case VT::Date:
    case VT::String: return QVariant(ToStr(v));
    case VT::Array: return QVariant(QVariantList());
    case VT::Object: return QVariant(); // has no text
    }
    return QVariant();
}

// An invalid or null variant gives Empty; Bool, Int and Double keep their kind, and any other type
// becomes its string form.
Value FromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return Value();
    switch (v.typeId()) {
    case QMetaType::Bool: return Value::Bool(v.toBool());
    case QMetaType::Int: return Value::Number(v.toInt());
    case QMetaType::Double: return Value::Dbl(v.toDouble());
    default: return Value::Str(v.toString());
    }
}

Value TDispatchObject::Invoke(TVbInterpreter &, const QString &name, std::vector<Value> &args)
{
    DISPID id = DISPID_UNKNOWN;
    // An unknown member raises 438 with the qualified name, e.g. "Host.Foo".
    if (!Succeeded(FObject->GetIDsOfNames(&name, 1, &id))) Raise(438, FName + QLatin1Char('.') + name);
    TDispParams params;
    // Stored last argument first, the reversed order of dispatch argument arrays.
    for (auto it = args.rbegin(); it != args.rend(); ++it) params.rgvarg.push_back(ToVariant(*it));
    QVariant result;
    const HRESULT hr = FObject->Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, params, &result);
    if (hr == DISP_E_MEMBERNOTFOUND) Raise(438, FName + QLatin1Char('.') + name);
    return FromVariant(result);
}

namespace {

class TWScriptShell : public IVbObject {
public:
    QString TypeName() const override { return QStringLiteral("IWshShell3"); }
    Value Invoke(TVbInterpreter &in, const QString &name, std::vector<Value> &args) override
    {
        const QString n = name.toLower();
        const TScriptHostServices *host = in.Host();
        auto need = [&](size_t lo, size_t hi) {
            if (args.size() < lo || args.size() > hi) Raise(450, name);
        };
        if (n == QLatin1String("run")) {
            need(1, 3);
            const auto [program, parameters] = splitCommand(ToStr(args[0]));
            // Without a host shell the start counts as file not found.
            int code = kStartFileNotFound;
            if (host && host->Shell) code = host->Shell->Open(program.toStdString(), parameters.toStdString());
            // A failed start is thrown directly as a VbError with this number and message.
            if (!StartSucceeded(code)) throw VbError(-2147024894, QStringLiteral("The system cannot find the file specified."));
            return Value::Int(0);
        }
        if (n == QLatin1String("sendkeys")) {
            need(1, 2);
            if (host && host->Keys) {
                try {
                    // A failure in the key sender becomes error 5 named SendKeys; without a key
                    // service the call does nothing.
                    host->Keys->SendKeys(ToStr(args[0]).toStdString(), false);
                } catch (const std::exception &) {
                    Raise(5, QStringLiteral("SendKeys"));
                }
            }
            return Value();
        }
        if (n == QLatin1String("popup")) {
            need(1, 4);
            const QString title = args.size() > 2 ? ToStrOrEmpty(args[2]) : QString();
            const int buttons = args.size() > 3 ? ToLong(args[3]) : 0;
            // The title is the third argument and the buttons the fourth; with no message service
            // the answer is 1.
            const int answer = host && host->Messages ? host->Messages->MsgBox(ToStr(args[0]), buttons, title) : 1;
            return Value::Int(answer);
        }
        if (n == QLatin1String("expandenvironmentstrings")) {
            need(1, 1);
            // Needs at least one non-% character between the signs, so "%%" is left alone.
            static const QRegularExpression var(QStringLiteral("%([^%]+)%"));
            QString text = ToStr(args[0]);
            const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            QString out;
            qsizetype last = 0;
            for (auto it = var.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                out += text.mid(last, m.capturedStart() - last);
                // Unknown variables stay as written: with X=1 and Y unset, "a%X%b%Y%" gives
                // "a1b%Y%".
                out += env.contains(m.captured(1)) ? env.value(m.captured(1)) : m.captured(0);
                last = m.capturedEnd();
            }
            return Value::Str(out + text.mid(last));
        }
        Raise(438, name);
    }

private:
    // "prog args" or "\"prog with blanks\" args": the program and the rest.
    static std::pair<QString, QString> splitCommand(const QString &command)
    {
        // A leading quote takes the program up to the next quote, e.g. "\"my app\" -v" gives "my
        // app" and "-v"; with no closing quote the rest is the program. Otherwise the first blank
        // splits.
        const QString c = command.trimmed();
        if (c.startsWith(QLatin1Char('"'))) {
            const qsizetype close = c.indexOf(QLatin1Char('"'), 1);
            if (close > 0) return {c.mid(1, close - 1), c.mid(close + 1).trimmed()};
            return {c.mid(1), QString()};
        }
        const qsizetype blank = c.indexOf(QLatin1Char(' '));
        if (blank < 0) return {c, QString()};
        return {c.left(blank), c.mid(blank + 1).trimmed()};
    }
};

} // namespace

Value CreateObjectByName(TVbInterpreter &, const QString &progId)
{
    // Compared trimmed and case-insensitively; each call creates a new shell object.
    if (progId.trimmed().compare(QLatin1String("WScript.Shell"), Qt::CaseInsensitive) == 0)
        return Value::Obj(std::make_shared<TWScriptShell>());
    Raise(429, progId);
}

} // namespace vbs
