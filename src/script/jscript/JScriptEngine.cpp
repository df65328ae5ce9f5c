#include "JScriptEngine.h"

#include "JsCallAssignment.h"
#include "script/ScriptObjects.h"

#include <QJSEngine>
#include <QJSValue>
#include <QJSValueIterator>
#include <QObject>
#include <QRegularExpression>

#include <new>

namespace {

// What the bridges of one run share: the engine, the function that wraps a bridge into
// a script object, and whether WScript.Quit ended the script.
struct TJsRun {
    QJSEngine *engine = nullptr;
    QJSValue wrap;
    bool quit = false;
};

QJSValue toJs(TJsRun &run, const QVariant &v);
QVariant fromJs(const QVariant &v);

// A script's own array or object handed to an automation object, as the desktop hosts
// hand it: an object whose default value is the script's text of it (WScript.Echo([1, 2])
// writes "1,2"), and that comes back to the script as the same content when an object
// such as a Dictionary keeps it.
class TJsValue : public IScriptDispatch {
public:
    TJsValue(QVariant content, QString text) : Content(std::move(content)), FText(std::move(text)) {}
    HRESULT GetIDsOfNames(const QString *, int count, DISPID *ids) override
    {
        for (int i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, unsigned flags, const TDispParams &params, QVariant *result) override
    {
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || !params.rgvarg.empty())
            return DISP_E_MEMBERNOTFOUND;
        if (result != nullptr) *result = FText;
        return S_OK;
    }
    QString TypeName() const override { return QStringLiteral("JScriptTypeInfo"); }

    const QVariant Content;

private:
    const QString FText;
};

// The error a failed member throws into the script, with the fields scripts for the
// desktop hosts read: number (an HRESULT: 0x800A0000 plus a run-time error number) and
// description, besides message.
QJSValue dispatchError(QJSEngine &engine, const TDispatchError &e)
{
    constexpr qint64 kRuntimeFacility = 0x800A0000;
    QJSValue error = engine.newErrorObject(QJSValue::GenericError, e.Description);
    const qint64 number = e.Number > 0 && e.Number <= 0xFFFF ? kRuntimeFacility + e.Number : e.Number;
    error.setProperty(QStringLiteral("number"), static_cast<double>(static_cast<qint32>(static_cast<quint32>(number))));
    error.setProperty(QStringLiteral("description"), e.Description);
    return error;
}

// Carries one automation object into the engine: lookup by name, then Invoke by id.
// Failures become the engine's errors at the caller's line; nothing escapes as a C++
// exception into the engine.
class TDispatchBridge : public QObject {
    Q_OBJECT
public:
    TDispatchBridge(TDispatchRef object, TJsRun *run) : Object(std::move(object)), FRun(run) {}

    Q_INVOKABLE int lookup(const QString &name)
    {
        DISPID id = DISPID_UNKNOWN;
        return Succeeded(Object->GetIDsOfNames(&name, 1, &id)) ? id : -1;
    }

    Q_INVOKABLE bool isProperty(int id) { return Object->IsProperty(id); }

    Q_INVOKABLE QJSValue invoke(int id, const QVariantList &args)
    {
        TDispParams params;
        for (auto it = args.crbegin(); it != args.crend(); ++it) params.rgvarg.push_back(fromJs(*it));
        QVariant result;
        if (!guard([&] {
                if (Object->Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, params, &result) ==
                    DISP_E_MEMBERNOTFOUND)
                    throw TDispatchError{438, QStringLiteral("Object doesn't support this property or method")};
            }))
            return QJSValue(QJSValue::UndefinedValue);
        return toJs(*FRun, result);
    }

    Q_INVOKABLE void put(int id, const QVariant &value)
    {
        TDispParams params;
        params.rgvarg.push_back(fromJs(value));
        guard([&] { Object->Invoke(id, DISPATCH_PROPERTYPUT, params, nullptr); });
    }

    // An assignment to a member called with arguments: d.Item(k) = v.
    Q_INVOKABLE void putIndexed(int id, const QVariantList &args, const QVariant &value)
    {
        TDispParams params;
        params.rgvarg.push_back(fromJs(value));
        for (auto it = args.crbegin(); it != args.crend(); ++it) params.rgvarg.push_back(fromJs(*it));
        guard([&] {
            if (Object->Invoke(id, DISPATCH_PROPERTYPUT, params, nullptr) == DISP_E_MEMBERNOTFOUND)
                throw TDispatchError{438, QStringLiteral("Object doesn't support this property or method")};
        });
    }

    // The object's default value (a Folder's path), or undefined when it has none.
    Q_INVOKABLE QJSValue defaultValue()
    {
        QVariant result;
        try {
            if (!Succeeded(Object->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, TDispParams(), &result)))
                return QJSValue(QJSValue::UndefinedValue);
        } catch (const TDispatchError &) {
            return QJSValue(QJSValue::UndefinedValue);
        }
        return toJs(*FRun, result);
    }

    Q_INVOKABLE QJSValue items()
    {
        QVariant result;
        if (!guard([&] { Object->Invoke(DISPID_NEWENUM, DISPATCH_METHOD, TDispParams(), &result); }))
            return QJSValue(QJSValue::UndefinedValue);
        return toJs(*FRun, result);
    }

    TDispatchRef Object;

private:
    template <class F>
    bool guard(F call)
    {
        try {
            call();
            return true;
        } catch (const TDispatchError &e) {
            FRun->engine->throwError(dispatchError(*FRun->engine, e));
        } catch (const TScriptQuit &) {
            FRun->quit = true;
            FRun->engine->setInterrupted(true);
        } catch (const std::bad_alloc &) {
            FRun->engine->throwError(QJSValue::RangeError, QStringLiteral("Out of memory"));
        } catch (const std::exception &e) {
            FRun->engine->throwError(QJSValue::GenericError, QString::fromLocal8Bit(e.what()));
        }
        return false;
    }
    TJsRun *FRun;
};

// new ActiveXObject(progId): the shared objects by name.
class TObjectFactory : public QObject {
    Q_OBJECT
public:
    TObjectFactory(TScriptObjects &objects, TJsRun &run) : FObjects(objects), FRun(run) {}
    Q_INVOKABLE QJSValue create(const QString &progId)
    {
        TDispatchRef o;
        try {
            o = FObjects.Create(progId);
        } catch (const std::exception &) {}
        if (!o) return QJSValue(QJSValue::NullValue);
        return toJs(FRun, QVariant::fromValue(o));
    }

private:
    TScriptObjects &FObjects;
    TJsRun &FRun;
};

QJSValue toJs(TJsRun &run, const QVariant &v)
{
    if (!v.isValid()) return QJSValue(QJSValue::UndefinedValue);
    if (v.typeId() == QMetaType::Nullptr) return QJSValue(QJSValue::NullValue);
    if (v.typeId() == qMetaTypeId<TDispatchRef>()) {
        TDispatchRef d = v.value<TDispatchRef>();
        if (!d) return QJSValue(QJSValue::NullValue);
        if (const auto *own = dynamic_cast<const TJsValue *>(d.get())) return toJs(run, own->Content);
        // The engine owns the new bridge and frees it when the script drops the object.
        QJSValue bridge = run.engine->newQObject(new TDispatchBridge(std::move(d), &run));
        return run.wrap.call({bridge, QJSValue(QStringLiteral("Object"))});
    }
    if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList list = v.toList();
        QJSValue array = run.engine->newArray(static_cast<uint>(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i) array.setProperty(static_cast<quint32>(i), toJs(run, list[i]));
        return array;
    }
    if (v.typeId() == QMetaType::Bool) return QJSValue(v.toBool());
    if (v.typeId() == QMetaType::QString) return QJSValue(v.toString());
    if (v.canConvert<double>() && v.typeId() != QMetaType::QDateTime) return QJSValue(v.toDouble());
    return run.engine->toScriptValue(v);
}

QVariant fromJs(const QVariant &v)
{
    // A value handed to a QVariant parameter (an assignment's value) comes as it is;
    // what has no plainer form (a function) goes as its text.
    if (v.typeId() == qMetaTypeId<QJSValue>()) {
        const QJSValue value = v.value<QJSValue>();
        const QVariant plain = value.toVariant();
        return plain.typeId() == qMetaTypeId<QJSValue>() ? QVariant(value.toString()) : fromJs(plain);
    }
    if (v.typeId() == QMetaType::QObjectStar) {
        if (auto *b = qobject_cast<TDispatchBridge *>(v.value<QObject *>())) return QVariant::fromValue(b->Object);
        return QVariant();
    }
    if (v.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        for (const QVariant &e : v.toList()) out.push_back(fromJs(e));
        return out;
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        // The proxy's unwrap marks the script's own arrays and objects.
        const QVariantMap m = v.toMap();
        const auto content = m.constFind(QStringLiteral("__qvJsValue"));
        if (content != m.constEnd() && m.size() == 2)
            return QVariant::fromValue<TDispatchRef>(
                std::make_shared<TJsValue>(fromJs(*content), m.value(QStringLiteral("__qvText")).toString()));
    }
    return v;
}

// Wraps a bridge so that any member name is looked up through it. An unknown name is
// undefined, so calling it is the engine's own TypeError at the caller's line. Plain
// properties read as values; calling the object itself calls its default member, and
// the object as text is its default value.
// Its property putCall is the helper that code rewritten by RewriteCallAssignments calls
// (d.Item(k) = v).
const char *kProxyMaker = R"((function () {
    function unwrap(a) {
        if (a !== null && (typeof a === 'object' || typeof a === 'function') && a.__qvBridge) return a.__qvBridge;
        // The script's own arrays and objects go with their text (see TJsValue).
        if (a !== null && typeof a === 'object' && !(a instanceof Date))
            return { __qvJsValue: a, __qvText: String(a) };
        return a;
    }
    var wrap = function (bridge, itemName) {
        return new Proxy(function () {}, {
            get: function (target, name) {
                if (name === '__qvBridge') return bridge;
                if (typeof name !== 'string') return undefined;
                var id = bridge.lookup(name);
                if (id < 0) {
                    // As text or number an object is its default value: "" + folder is its path.
                    if (name === 'toString' || name === 'valueOf')
                        return function () {
                            var v = bridge.defaultValue();
                            return (v === undefined || (v !== null && typeof v === 'object')) ? '[object ' + itemName + ']' : v;
                        };
                    return undefined;
                }
                if (bridge.isProperty(id)) return bridge.invoke(id, []);
                return function () { return bridge.invoke(id, Array.prototype.map.call(arguments, unwrap)); };
            },
            set: function (target, name, value) {
                var id = typeof name === 'string' ? bridge.lookup(name) : -1;
                if (id < 0) return false;
                bridge.put(id, unwrap(value));
                return true;
            },
            has: function (target, name) { return typeof name === 'string' && bridge.lookup(name) >= 0; },
            apply: function (target, self, args) { return bridge.invoke(0, args.map(unwrap)); }
        });
    };
    wrap.putCall = function (target, name, args, value) {
        var b = unwrap(target);
        if (b === target) throw new ReferenceError('left-hand side of assignment operator is not an lvalue');
        var id = name === '' ? 0 : b.lookup(name);
        if (id < 0) throw new Error("Object doesn't support this property or method");
        b.putIndexed(id, args.map(unwrap), unwrap(value));
        return value;
    };
    return wrap;
})())";

// The helpers of scripts written for the desktop script hosts: ActiveXObject,
// Enumerator and VBArray (whose toArray answers the array the objects already give).
const char *kHelpers = R"((function (global, factory) {
    global.ActiveXObject = function (progId) {
        var o = factory.create(String(progId));
        if (o === null) {
            // Run-time error 429, as the number scripts test (e.number & 0xFFFF).
            var e = new Error("Automation server can't create object");
            e.number = -2146827859;
            throw e;
        }
        return o;
    };
    global.Enumerator = function (c) {
        this._items = (c && c.__qvBridge) ? c.__qvBridge.items() : (Array.isArray(c) ? c : []);
        this._i = 0;
    };
    global.Enumerator.prototype.atEnd = function () { return this._i >= this._items.length; };
    global.Enumerator.prototype.moveNext = function () { this._i++; };
    global.Enumerator.prototype.moveFirst = function () { this._i = 0; };
    global.Enumerator.prototype.item = function () { return this._items[this._i]; };
    global.VBArray = function (a) { this._a = Array.isArray(a) ? a : []; };
    global.VBArray.prototype.toArray = function () { return this._a; };
    global.VBArray.prototype.ubound = function () { return this._a.length - 1; };
    global.VBArray.prototype.lbound = function () { return 0; };
    global.VBArray.prototype.getItem = function (i) { return this._a[i]; };
    global.VBArray.prototype.dimensions = function () { return 1; };
}))";

// Errors of scripts written for the desktop hosts are read by description as well as by
// message: the engine's own errors answer their message there.
const char *kErrorDescription = R"(Object.defineProperty(Error.prototype, 'description', {
    configurable: true,
    get: function () { return this.message; },
    set: function (v) {
        Object.defineProperty(this, 'description', { value: v, writable: true, configurable: true });
    }
}))";

// Error(number, description), the desktop hosts' form of the constructor: the number is
// the error's number and the description its message. Other calls are the engine's own.
const char *kErrorNumber = R"((function (global) {
    var NativeError = global.Error;
    var HostError = function Error(number, description) {
        if (arguments.length >= 2 && typeof number === 'number' && typeof description !== 'object') {
            var e = new NativeError(description === undefined ? '' : String(description));
            e.number = number;
            return e;
        }
        return NativeError.apply(this, arguments);
    };
    HostError.prototype = NativeError.prototype;
    global.Error = HostError;
})(this))";

// Date's getYear as the desktop hosts answer it: two digits for 1900 to 1999 only.
const char *kGetYear = R"(Date.prototype.getYear = function () {
    var y = this.getFullYear();
    return (y >= 1900 && y <= 1999) ? y - 1900 : y;
})";

// Code that assigns to a member call (d.Item(k) = v), which desktop hosts accept and
// the engine refuses before running anything: rewritten when the engine would refuse
// exactly that and takes the rewritten code; otherwise the code as it is.
QString AcceptCallAssignments(QJSEngine &engine, const QJSValue &wrap, const QString &code)
{
    static const QRegularExpression callAssign(QStringLiteral("\\)\\s*=[^=>]"));
    if (!code.contains(callAssign)) return code;
    const QJSValue functionConstructor = engine.globalObject().property(QStringLiteral("Function"));
    auto refusal = [&](const QString &text) {
        // Parses without running: the Function constructor compiles its body only.
        const QJSValue r = functionConstructor.callAsConstructor({QJSValue(text)});
        return r.isError() ? r.toString() : QString();
    };
    if (!refusal(code).contains(QLatin1String("not an lvalue"))) return code;
    int count = 0;
    const QString rewritten = RewriteCallAssignments(code, &count);
    if (count == 0 || !refusal(rewritten).isEmpty()) return code;
    engine.globalObject().setProperty(QStringLiteral("__qvPutCall"), wrap.property(QStringLiteral("putCall")));
    return rewritten;
}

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

void TJScriptEngine::SetScriptSite(IScriptSite *site) { FSite = site; }

void TJScriptEngine::AddNamedItem(const QString &name) { FItems.append(name); }

bool TJScriptEngine::ParseScriptText(const QString &code, int startingLine)
{
    FPending.push_back({code, startingLine});
    return true;
}

void TJScriptEngine::Run()
{
    std::vector<Pending> pending;
    pending.swap(FPending);
    for (const Pending &p : pending) {
        try {
            RunText(p.code, p.startingLine);
        } catch (const std::exception &e) {
            // Whatever failed around the engine is this script's error, not the caller's.
            TScriptErrorInfo info;
            info.Description = dynamic_cast<const std::bad_alloc *>(&e) ? QStringLiteral("Out of memory")
                                                                        : QString::fromLocal8Bit(e.what());
            info.Line = p.startingLine;
            FSite->OnScriptError(info);
        }
    }
}

void TJScriptEngine::Close() { FPending.clear(); }

void TJScriptEngine::InterruptScript(const QString &description)
{
    std::lock_guard<std::mutex> g(FLock);
    FInterrupt = description;
    if (FEngine) FEngine->setInterrupted(true);
    if (FObjects) FObjects->Stop();
}

void TJScriptEngine::RunText(const QString &code, int startingLine)
{
    TScriptObjects objects(FSite->HostServices());
    TJsRun run;
    QJSEngine engine;
    run.engine = &engine;
    engine.installExtensions(QJSEngine::ConsoleExtension);
    TObjectFactory factory(objects, run);
    QJSEngine::setObjectOwnership(&factory, QJSEngine::CppOwnership);
    std::vector<std::unique_ptr<TDispatchBridge>> bridges;
    run.wrap = engine.evaluate(QString::fromUtf8(kProxyMaker));
    // The helpers and WScript cost the engine time on every run: they are installed for
    // the scripts that name them.
    auto mentions = [&](const char *name) { return code.contains(QLatin1String(name)); };
    if (mentions("ActiveXObject") || mentions("Enumerator") || mentions("VBArray"))
        engine.evaluate(QString::fromUtf8(kHelpers)).call({engine.globalObject(), engine.newQObject(&factory)});
    if (mentions("description")) engine.evaluate(QString::fromUtf8(kErrorDescription));
    if (mentions("Error(")) engine.evaluate(QString::fromUtf8(kErrorNumber));
    if (mentions("getYear")) engine.evaluate(QString::fromUtf8(kGetYear));
    bool hasWScript = false;
    auto addGlobal = [&](const QString &name, TDispatchRef object) {
        bridges.push_back(std::make_unique<TDispatchBridge>(std::move(object), &run));
        QJSEngine::setObjectOwnership(bridges.back().get(), QJSEngine::CppOwnership);
        QJSValue bridge = engine.newQObject(bridges.back().get());
        engine.globalObject().setProperty(name, run.wrap.call({bridge, QJSValue(name)}));
    };
    for (const QString &name : FItems) {
        TDispatchRef object = FSite->NamedItem(name);
        if (!object) continue;
        hasWScript = hasWScript || name.compare(QLatin1String("WScript"), Qt::CaseInsensitive) == 0;
        addGlobal(name, std::move(object));
    }
    if (!hasWScript && mentions("WScript")) addGlobal(QStringLiteral("WScript"), objects.WScript());
    {
        std::lock_guard<std::mutex> g(FLock);
        FEngine = &engine;
        FObjects = &objects;
        if (!FInterrupt.isEmpty()) {
            engine.setInterrupted(true);
            objects.Stop();
        }
    }
    struct Leave {
        TJScriptEngine &e;
        ~Leave()
        {
            std::lock_guard<std::mutex> g(e.FLock);
            e.FEngine = nullptr;
            e.FObjects = nullptr;
        }
    } leave{*this};
    QStringList trace;
    const QJSValue result = engine.evaluate(AcceptCallAssignments(engine, run.wrap, code), QStringLiteral("script"),
                                            startingLine + 1, &trace);
    QString interrupt;
    {
        std::lock_guard<std::mutex> g(FLock);
        interrupt = FInterrupt;
    }
    if (run.quit && interrupt.isEmpty()) return; // WScript.Quit ended it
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
