#include "JScriptEngine.h"

#include <QJSEngine>
#include <QJSValue>
#include <QJSValueIterator>
#include <QObject>
#include <QRegularExpression>

namespace {

// Carries one named object into the engine: lookup by name, then Invoke by id.
class TDispatchBridge : public QObject {
    Q_OBJECT
public:
    explicit TDispatchBridge(TDispatchRef object) : FObject(std::move(object)) {}

    Q_INVOKABLE int lookup(const QString &name)
    {
        DISPID id = DISPID_UNKNOWN;
        return Succeeded(FObject->GetIDsOfNames(&name, 1, &id)) ? id : -1;
    }

    Q_INVOKABLE QJSValue invoke(int id, const QVariantList &args)
    {
        TDispParams params;
        for (auto it = args.crbegin(); it != args.crend(); ++it) params.rgvarg.push_back(*it);
        QVariant result;
        FObject->Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, params, &result);
        if (!result.isValid()) return QJSValue(QJSValue::UndefinedValue);
        if (result.typeId() == QMetaType::QString) return QJSValue(result.toString());
        if (result.typeId() == QMetaType::Bool) return QJSValue(result.toBool());
        if (result.canConvert<double>()) return QJSValue(result.toDouble());
        return QJSValue(result.toString());
    }

private:
    TDispatchRef FObject;
};

// Wraps a bridge so that any member name is looked up through it. An unknown name is
// undefined, so calling it is the engine's own TypeError at the caller's line.
const char *kProxyMaker = R"((function (bridge, itemName) {
    return new Proxy({}, {
        get: function (target, name) {
            if (typeof name !== 'string') return undefined;
            var id = bridge.lookup(name);
            if (id < 0) {
                if (name === 'toString' || name === 'valueOf')
                    return function () { return '[object ' + itemName + ']'; };
                return undefined;
            }
            return function () { return bridge.invoke(id, Array.prototype.slice.call(arguments)); };
        },
        has: function (target, name) { return typeof name === 'string' && bridge.lookup(name) >= 0; }
    });
}))";

QString lineOf(const QString &code, int index)
{
    const QStringList lines = code.split(QLatin1Char('\n'));
    if (index < 0 || index >= lines.size()) return QString();
    QString l = lines[index];
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    return l;
}

} // namespace

TJScriptEngine::TJScriptEngine() = default;
TJScriptEngine::~TJScriptEngine() { Close(); }

HRESULT TJScriptEngine::SetScriptSite(IActiveScriptSite *site)
{
    FSite = site;
    return S_OK;
}

HRESULT TJScriptEngine::InitNew() { return FSite ? S_OK : E_FAIL; }

HRESULT TJScriptEngine::AddNamedItem(const QString &name, unsigned)
{
    FItems.append(name);
    return S_OK;
}

HRESULT TJScriptEngine::ParseScriptText(const QString &code, int startingLine)
{
    FPending.push_back({code, startingLine});
    return S_OK;
}

HRESULT TJScriptEngine::SetScriptState(int state)
{
    if (state != SCRIPTSTATE_CONNECTED) return S_OK;
    std::vector<Pending> pending;
    pending.swap(FPending);
    for (const Pending &p : pending) Run(p.code, p.startingLine);
    return S_OK;
}

HRESULT TJScriptEngine::Close()
{
    FPending.clear();
    return S_OK;
}

void TJScriptEngine::InterruptScript(const QString &description)
{
    std::lock_guard<std::mutex> g(FLock);
    FInterrupt = description;
    if (FEngine) FEngine->setInterrupted(true);
}

void TJScriptEngine::Run(const QString &code, int startingLine)
{
    QJSEngine engine;
    engine.installExtensions(QJSEngine::ConsoleExtension);
    std::vector<std::unique_ptr<TDispatchBridge>> bridges;
    const QJSValue maker = engine.evaluate(QString::fromUtf8(kProxyMaker));
    for (const QString &name : FItems) {
        TDispatchRef object;
        FSite->GetItemInfo(name, SCRIPTINFO_IUNKNOWN, &object);
        if (!object) continue;
        bridges.push_back(std::make_unique<TDispatchBridge>(object));
        QJSValue bridge = engine.newQObject(bridges.back().get());
        engine.globalObject().setProperty(name, maker.call({bridge, QJSValue(name)}));
    }
    {
        std::lock_guard<std::mutex> g(FLock);
        FEngine = &engine;
        if (!FInterrupt.isEmpty()) engine.setInterrupted(true);
    }
    QStringList trace;
    FSite->OnEnterScript();
    const QJSValue result = engine.evaluate(code, QStringLiteral("script"), startingLine + 1, &trace);
    FSite->OnLeaveScript();
    QString interrupt;
    {
        std::lock_guard<std::mutex> g(FLock);
        FEngine = nullptr;
        interrupt = FInterrupt;
    }
    const bool failed = result.isError() || !trace.isEmpty() || engine.hasError() || !interrupt.isEmpty();
    if (!failed) return;

    TScriptErrorInfo info;
    int line = startingLine + 1;
    int column = 0;
    if (result.isError()) {
        info.Description = result.toString();
        const QJSValue ln = result.property(QStringLiteral("lineNumber"));
        if (ln.isNumber()) line = ln.toInt();
    } else {
        // A thrown value that is not an Error object.
        info.Description = QStringLiteral("Uncaught exception: ") + result.toString();
    }
    // Frames read "function:line:column:file"; the first frame of the script gives the
    // column where the engine knows it.
    static const QRegularExpression frame(QStringLiteral("^[^:]*:(\\d+):(-?\\d+):(?:file:)?script$"));
    for (const QString &f : trace) {
        const auto m = frame.match(f);
        if (!m.hasMatch()) continue;
        line = m.captured(1).toInt();
        column = std::max(0, m.captured(2).toInt() - 1);
        break;
    }
    if (!interrupt.isEmpty()) info.Description = interrupt;
    info.Line = line - 1;
    info.Position = column;
    info.SourceLine = lineOf(code, info.Line - startingLine);
    FSite->OnScriptError(info);
}

#include "JScriptEngine.moc"
