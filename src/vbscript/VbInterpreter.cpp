#include "VbInterpreter.h"

#include "VbOperators.h"
#include "VbParser.h"

#include <cmath>
#include <limits>
#include <optional>

namespace vbs {

const char *const kRuntimeErrorSource = "Microsoft VBScript runtime error";
const char *const kCompileErrorSource = "Microsoft VBScript compilation error";

namespace {

constexpr int kMaxDepth = 800;

bool condTrue(const Value &v) { return v.type == VT::Null ? false : ToBool(v); }

Value &globalOf(NameExpr &n, TVbInterpreter &in)
{
    if (!n.global) n.global = &in.Globals[static_cast<size_t>(n.slot)];
    return *n.global;
}

Value &variable(NameExpr &n, TVbInterpreter &in, Frame &f)
{
    switch (n.kind) {
    case NameKind::Local: return *f.vars[static_cast<size_t>(n.slot)];
    case NameKind::Global: return globalOf(n, in);
    case NameKind::Field:
        if (!f.self) Raise(505);
        return f.self->Fields[static_cast<size_t>(n.slot)];
    case NameKind::Undefined: Raise(500, n.name);
    default: Raise(501, n.name);
    }
}

std::vector<Value> evalArgs(std::vector<ExprP> &args, TVbInterpreter &in, Frame &f)
{
    std::vector<Value> out;
    out.reserve(args.size());
    for (auto &a : args) out.push_back(a->Eval(in, f));
    return out;
}

} // namespace

std::vector<std::int32_t> Indexes(const std::vector<Value> &args)
{
    std::vector<std::int32_t> out;
    out.reserve(args.size());
    for (const Value &a : args) out.push_back(ToLong(a));
    return out;
}

Value IndexValue(TVbInterpreter &in, const Value &v, std::vector<Value> &args, bool called)
{
    if (v.type == VT::Array && (called || !args.empty())) {
        const auto idx = Indexes(args);
        const TVbArray *a = v.array();
        return a->data[a->Offset(idx)];
    }
    if (v.type == VT::Object && (called || !args.empty())) return in.InvokeMember(v, QString(), args);
    if (args.empty()) return v;
    Raise(kErrTypeMismatch);
}

TVbClassInstance *classInstance(const Value &v) { return dynamic_cast<TVbClassInstance *>(v.object()); }

void Frame::Grow(size_t n)
{
    static_assert(sizeof(Value) > 0);
    while (vars.size() < n) {
        // New variables live beside the frame's storage, so that the pointers to the old
        // ones stay valid.
        keep.push_back(std::make_shared<Value>());
        vars.push_back(static_cast<Value *>(keep.back().get()));
    }
}

void ReplaceValue(Value &dest, Value next)
{
    std::swap(dest, next);
    // `next` now holds the old value and lets it go here, after the swap.
}

void AssignValue(Value &dest, const Value &v)
{
    if (v.type == VT::Array) {
        auto copy = std::make_shared<TVbArray>(*v.array());
        copy->fixedSize = false;
        ReplaceValue(dest, Value::Arr(std::move(copy)));
        return;
    }
    ReplaceValue(dest, v);
}

// ---------------------------------------------------------------- interpreter

TVbInterpreter::TVbInterpreter(IVbHost *host) : FHost(host), FErr(std::make_shared<TErrObject>())
{
    SelectLocaleFormat(Locale); // not what an earlier script on this thread chose
}

TVbInterpreter::~TVbInterpreter()
{
    TearingDown = true;
    // Objects that refer to each other would keep each other: empty them all first.
    std::vector<std::shared_ptr<TVbClassInstance>> live;
    for (TVbClassInstance *o : Instances)
        if (auto s = o->weak_from_this().lock()) live.push_back(std::move(s));
    for (auto &o : live) {
        std::vector<Value> fields;
        fields.swap(o->Fields);
    }
    Globals.clear();
    FItems.clear();
    live.clear();
    for (TVbClassInstance *o : Instances) o->Interp = nullptr; // still held outside (named items)
    Instances.clear();
}

void TVbInterpreter::Load(const QString &source, std::vector<QString> itemNames,
                          std::vector<std::shared_ptr<IVbObject>> items)
{
    FProgram = Compile(source, itemNames);
    Globals.assign(FProgram->globalNames.size(), Value());
    FItems.clear();
    for (auto &item : items) FItems.push_back(Value::Obj(std::move(item)));
}

void TVbInterpreter::Run()
{
    if (!FProgram) return;
    SelectLocaleFormat(Locale);
    Frame top;
    ExecBlock(FProgram->main, top);
    // The script's end releases its variables: objects' Class_Terminate runs now.
    for (auto it = Globals.rbegin(); it != Globals.rend(); ++it) {
        Value gone;
        std::swap(gone, *it);
    }
    if (FDeferredError) ThrowDeferredError();
}

void TVbInterpreter::ThrowDeferredError()
{
    const VbError e = *FDeferredError;
    FDeferredError.reset();
    throw e;
}

Value TVbInterpreter::ErrValue() const { return Value::Obj(FErr); }

Flow TVbInterpreter::ExecBlock(Block &b, Frame &f)
{
    for (auto &s : b) {
        try {
            const Flow fl = s->Exec(*this, f);
            if (FDeferredError) ThrowDeferredError();
            if (fl != Flow::Normal) return fl;
        } catch (VbError &e) {
            if (e.line < 0) {
                e.line = s->line;
                e.column = s->column;
            }
            if (!f.resumeNext) throw;
            FErr->Set(e);
        }
    }
    return Flow::Normal;
}

namespace {
struct DepthGuard {
    int &d;
    explicit DepthGuard(int &x) : d(x)
    {
        if (d >= kMaxDepth) Raise(kErrOutOfStack);
        ++d;
    }
    ~DepthGuard() { --d; }
};
const Proc &latest(const Proc &p)
{
    const Proc *q = &p;
    while (q->replacedBy) q = q->replacedBy;
    return *q;
}
} // namespace

void TVbInterpreter::bindArgs(Frame &f, const Proc &p)
{
    const size_t n = p.localNames.size();
    f.proc = &p;
    f.storage.resize(n);
    f.vars.resize(n);
    for (size_t i = 0; i < n; ++i) f.vars[i] = &f.storage[i];
}

Value TVbInterpreter::runProc(const Proc &p, Frame &f)
{
    ExecBlock(const_cast<Block &>(p.body), f);
    if (!p.isFunction) return Value();
    return std::move(*f.vars[0]);
}

Value TVbInterpreter::CallProc(const Proc &proc, std::vector<ExprP> &args, Frame &caller, TVbClassInstance *self)
{
    CheckInterrupt();
    const Proc &p = latest(proc);
    if (args.size() != p.params.size()) Raise(kErrArgCount, p.name);
    // The call counts until its frame is freed: freeing the locals may run Class_Terminate,
    // which is a call inside this one.
    std::optional<DepthGuard> depth;
    Frame f;
    bindArgs(f, p);
    if (self) {
        f.self = self;
        f.selfRef = self->weak_from_this().lock();
    }
    for (size_t k = 0; k < args.size(); ++k) {
        // A variable or an array element is passed by reference; the array is kept alive
        // by the callee's frame, so that a ReDim in the callee cannot leave it dangling.
        Expr *a = args[k].get();
        if (!p.params[k].byVal && (dynamic_cast<NameExpr *>(a) || dynamic_cast<CallExpr *>(a)))
            if (Value *r = a->Ref(*this, caller, &f.keep)) {
                f.vars[k + 1] = r;
                continue;
            }
        AssignValue(f.storage[k + 1], a->Eval(*this, caller));
    }
    depth.emplace(FDepth);
    return runProc(p, f);
}

Value TVbInterpreter::CallProcValues(const Proc &proc, std::vector<Value> &args, TVbClassInstance *self)
{
    CheckInterrupt();
    const Proc &p = latest(proc);
    if (args.size() != p.params.size()) Raise(kErrArgCount, p.name);
    // The call counts until its frame is freed: freeing the locals may run Class_Terminate,
    // which is a call inside this one.
    std::optional<DepthGuard> depth;
    Frame f;
    bindArgs(f, p);
    if (self) {
        f.self = self;
        f.selfRef = self->weak_from_this().lock();
    }
    for (size_t k = 0; k < args.size(); ++k) AssignValue(f.storage[k + 1], args[k]);
    depth.emplace(FDepth);
    return runProc(p, f);
}

Value TVbInterpreter::CallMember(TVbClassInstance &o, const ClassMember &m, std::vector<ExprP> *exprArgs,
                                 std::vector<Value> *valueArgs, Frame *caller)
{
    const Proc *p = m.method ? m.method : m.get;
    if (!p) Raise(kErrArgCount, m.name); // a property that can only be written
    if (exprArgs) return CallProc(*p, *exprArgs, *caller, &o);
    return CallProcValues(*p, *valueArgs, &o);
}

void TVbInterpreter::PutMember(TVbClassInstance &o, const ClassMember &m, std::vector<Value> &args, const Value &v,
                               bool isSet)
{
    const Proc *p = isSet && m.set ? m.set : m.let ? m.let : m.set;
    if (!p) Raise(kErrArgCount, m.name);
    std::vector<Value> all = args;
    all.push_back(v);
    CallProcValues(*p, all, &o);
}

Value TVbInterpreter::InvokeMember(const Value &object, const QString &member, std::vector<Value> &args)
{
    // A member of Nothing is "Object required", as for a value that is no object at all.
    if (object.type != VT::Object || !object.p) Raise(kErrObjectRequired, member);
    return object.object()->Invoke(*this, member, args);
}

Value TVbInterpreter::DefaultValue(const Value &v)
{
    if (v.type != VT::Object) return v;
    if (!v.p) Raise(kErrObjectNotSet);
    std::vector<Value> none;
    Value r = v.object()->Invoke(*this, QString(), none);
    if (r.type == VT::Object) Raise(kErrTypeMismatch);
    return r;
}

Value TVbInterpreter::CreateObject(const QString &progId)
{
    std::shared_ptr<IVbObject> object = FHost ? FHost->CreateObject(progId) : nullptr;
    if (!object) Raise(429, progId);
    return Value::Obj(std::move(object));
}

Value TVbInterpreter::NewObject(const QString &lower)
{
    auto it = FProgram->classMap.find(lower);
    if (it == FProgram->classMap.end()) {
        if (lower == QLatin1String("regexp")) return CreateObject(QStringLiteral("VBScript.RegExp"));
        Raise(506);
    }
    auto o = TVbClassInstance::Create(*this, *it->second);
    const TVbClass &c = *it->second;
    Frame none;
    for (size_t i = 0; i < c.fields.size(); ++i) {
        if (!c.fields[i].isArray) continue;
        std::vector<std::int32_t> upper;
        for (const auto &b : c.fields[i].bounds) upper.push_back(ToLong(b->Eval(*this, none)));
        auto a = TVbArray::Make(upper);
        a->fixedSize = !upper.empty();
        ReplaceValue(o->Fields[i], Value::Arr(std::move(a)));
    }
    if (c.initialize) {
        std::vector<Value> noArgs;
        CallProcValues(*c.initialize, noArgs, o.get());
    }
    return Value::Obj(std::move(o));
}

void TVbInterpreter::afterCompile(Frame *f)
{
    while (Globals.size() < FProgram->globalNames.size()) Globals.emplace_back();
    if (f && f->proc) f->Grow(f->proc->localNames.size());
    for (const Proc *p : FProgram->globalProcs)
        if (p) FLateProcs = true;
}

void TVbInterpreter::ExecuteText(const QString &code, bool global)
{
    Frame *caller = CallerFrame;
    Frame top;
    Frame *scope = global || !caller ? &top : caller;
    Proc *proc = const_cast<Proc *>(scope->proc);
    TVbClass *cls = scope->self ? const_cast<TVbClass *>(&scope->self->Class) : nullptr;
    Block block;
    try {
        block = CompileStatements(*FProgram, code, proc, cls);
    } catch (VbError &e) {
        afterCompile(scope);
        e.line = -1; // reported at the Execute statement
        e.column = -1;
        e.source = QString::fromLatin1(kCompileErrorSource);
        throw;
    }
    afterCompile(scope);
    const bool resume = scope->resumeNext;
    scope->resumeNext = false; // an error inside the executed text ends it
    struct Restore {
        Frame *f;
        bool r;
        ~Restore() { f->resumeNext = r; }
    } restore{scope, resume};
    try {
        ExecBlock(block, *scope);
    } catch (VbError &e) {
        e.line = -1;
        e.column = -1;
        throw;
    }
}

Value TVbInterpreter::EvalText(const QString &code)
{
    Frame *caller = CallerFrame;
    Frame top;
    Frame *scope = caller ? caller : &top;
    Proc *proc = const_cast<Proc *>(scope->proc);
    TVbClass *cls = scope->self ? const_cast<TVbClass *>(&scope->self->Class) : nullptr;
    ExprP e;
    try {
        e = CompileExpression(*FProgram, code, proc, cls);
    } catch (VbError &err) {
        afterCompile(scope);
        err.line = -1;
        err.column = -1;
        err.source = QString::fromLatin1(kCompileErrorSource);
        throw;
    }
    afterCompile(scope);
    return e->Eval(*this, *scope);
}

namespace {
// GetRef's answer: calling it calls the procedure.
class TProcRef : public IVbObject {
public:
    explicit TProcRef(const Proc &p) : FProc(p) {}
    QString TypeName() const override { return QStringLiteral("Object"); }
    Value Invoke(TVbInterpreter &in, const QString &name, std::vector<Value> &args) override
    {
        if (!name.isEmpty()) Raise(kErrNoSuchMember, name);
        return in.CallProcValues(FProc, args, nullptr);
    }

private:
    const Proc &FProc;
};
} // namespace

Value TVbInterpreter::GetRef(const QString &name)
{
    auto it = FProgram->procMap.find(name.toLower());
    if (it == FProgram->procMap.end()) Raise(kErrInvalidCall);
    return Value::Obj(std::make_shared<TProcRef>(*it->second));
}

// ---------------------------------------------------------------- Err

void TErrObject::Set(const VbError &e)
{
    Number = e.number;
    Description = e.description;
    Source = e.source.isEmpty() ? QString::fromLatin1(kRuntimeErrorSource) : e.source;
    HelpFile = e.helpFile;
    HelpContext = e.helpContext;
}

void TErrObject::Clear()
{
    Number = 0;
    Description.clear();
    Source.clear();
    HelpFile.clear();
    HelpContext = 0;
}

Value TErrObject::Invoke(TVbInterpreter &, const QString &name, std::vector<Value> &args)
{
    const QString n = name.toLower();
    if (n.isEmpty() || n == QLatin1String("number")) return Value::Lng(Number);
    if (n == QLatin1String("description")) return Value::Str(Description);
    if (n == QLatin1String("source")) return Value::Str(Source);
    if (n == QLatin1String("helpfile")) return Value::Str(HelpFile);
    if (n == QLatin1String("helpcontext")) return Value::Lng(HelpContext);
    if (n == QLatin1String("clear")) {
        Clear();
        return Value();
    }
    if (n == QLatin1String("raise")) {
        if (args.empty() || args.size() > 5) Raise(kErrArgCount, QStringLiteral("Raise"));
        auto given = [&](size_t i) { return args.size() > i && !args[i].IsMissing(); };
        const int number = ToLong(args[0]);
        if (number == 0) Raise(kErrInvalidCall); // Err.Raise 0 is itself an invalid call
        QString description = given(2) ? ToStrOrEmpty(args[2]) : QString();
        if (description.isEmpty()) description = ErrorDescription(number);
        VbError e(number, description);
        e.source = given(1) ? ToStrOrEmpty(args[1]) : QString();
        e.helpFile = given(3) ? ToStrOrEmpty(args[3]) : QString();
        e.helpContext = given(4) ? ToLong(args[4]) : 0;
        throw e;
    }
    Raise(kErrNoSuchMember, QStringLiteral("Err.") + name);
}

void TErrObject::PutProperty(TVbInterpreter &, const QString &name, std::vector<Value> &, const Value &v)
{
    const QString n = name.toLower();
    if (n.isEmpty() || n == QLatin1String("number")) Number = ToLong(v);
    else if (n == QLatin1String("description")) Description = ToStrOrEmpty(v);
    else if (n == QLatin1String("source")) Source = ToStrOrEmpty(v);
    else if (n == QLatin1String("helpfile")) HelpFile = ToStrOrEmpty(v);
    else if (n == QLatin1String("helpcontext")) HelpContext = ToLong(v);
    else Raise(kErrNoSuchMember, QStringLiteral("Err.") + name);
}

// ---------------------------------------------------------------- expressions

Value NameExpr::Eval(TVbInterpreter &in, Frame &f)
{
    switch (kind) {
    case NameKind::Local: return *f.vars[static_cast<size_t>(slot)];
    case NameKind::Global:
        if (const Proc *p = in.LateProc(slot)) {
            std::vector<ExprP> none;
            return in.CallProc(*p, none, f, nullptr);
        }
        return globalOf(*this, in);
    case NameKind::Field:
        if (!f.self) Raise(505);
        return f.self->Fields[static_cast<size_t>(slot)];
    case NameKind::Member: {
        if (!f.self) Raise(505);
        std::vector<ExprP> none;
        return in.CallMember(*f.self, *member, &none, nullptr, &f);
    }
    case NameKind::Me: {
        if (!f.self) Raise(505);
        auto self = f.self->weak_from_this().lock();
        if (!self) Raise(kErrObjectNotSet);
        return Value::Obj(std::move(self));
    }
    case NameKind::ProcRef: {
        std::vector<ExprP> none;
        return in.CallProc(*proc, none, f, nullptr);
    }
    case NameKind::BuiltinFn: {
        if (builtin->minArgs > 0) Raise(kErrArgCount, name);
        std::vector<Value> none;
        in.CallerFrame = &f;
        return builtin->fn(in, none);
    }
    case NameKind::Constant: return constant;
    case NameKind::NamedItem: return in.NamedItem(slot);
    case NameKind::ErrObject: return in.ErrValue();
    case NameKind::Undefined:
    case NameKind::Unresolved: Raise(500, name);
    }
    return Value();
}

Value *NameExpr::Ref(TVbInterpreter &in, Frame &f, std::vector<std::shared_ptr<void>> *)
{
    if (kind == NameKind::Local) return f.vars[static_cast<size_t>(slot)];
    if (kind == NameKind::Global && !in.LateProc(slot)) return &globalOf(*this, in);
    if (kind == NameKind::Field && f.self) return &f.self->Fields[static_cast<size_t>(slot)];
    return nullptr;
}

Value CallExpr::Eval(TVbInterpreter &in, Frame &f)
{
    if (name) {
        switch (name->kind) {
        case NameKind::Local:
        case NameKind::Global:
        case NameKind::Field: {
            if (name->proc) return in.CallProc(*name->proc, args, f, f.self); // a function calling itself
            if (name->kind == NameKind::Global)
                if (const Proc *p = in.LateProc(name->slot)) return in.CallProc(*p, args, f, nullptr);
            auto vals = evalArgs(args, in, f);
            const Value &v = variable(*name, in, f);
            if (v.type != VT::Array && v.type != VT::Object && !vals.empty()) Raise(kErrTypeMismatch, name->name);
            if (v.type == VT::Object) {
                const Value obj = v; // the call may replace the variable
                return IndexValue(in, obj, vals);
            }
            return IndexValue(in, v, vals);
        }
        case NameKind::Member:
            if (!f.self) Raise(505);
            return in.CallMember(*f.self, *name->member, &args, nullptr, &f);
        case NameKind::ProcRef: return in.CallProc(*name->proc, args, f, nullptr);
        case NameKind::BuiltinFn: {
            auto vals = evalArgs(args, in, f);
            while (!vals.empty() && vals.back().IsMissing()) vals.pop_back(); // "MsgBox x, , "
            const int n = static_cast<int>(vals.size());
            if (n < name->builtin->minArgs || n > name->builtin->maxArgs) Raise(kErrArgCount, name->name);
            if (!name->builtin->rawArgs)
                for (Value &v : vals)
                    if (v.type == VT::Object) v = in.DefaultValue(v);
            in.CallerFrame = &f;
            return name->builtin->fn(in, vals);
        }
        case NameKind::Undefined: Raise(500, name->name);
        case NameKind::Constant:
            if (args.empty()) return name->constant;
            Raise(kErrTypeMismatch, name->name);
        default: {
            Value obj = name->Eval(in, f);
            auto vals = evalArgs(args, in, f);
            return IndexValue(in, obj, vals);
        }
        }
    }
    if (member) {
        Value obj = member->object->Eval(in, f);
        if (TVbClassInstance *o = classInstance(obj)) {
            // A script object's method gets its arguments ByRef like any procedure.
            auto it = o->Class.members.find(member->name.toLower());
            if (it != o->Class.members.end()) {
                const ClassMember &m = it->second;
                const Proc *p = m.method ? m.method : m.get;
                if (p && p->isPublic) return in.CallMember(*o, m, &args, nullptr, &f);
            }
        }
        auto vals = evalArgs(args, in, f);
        return in.InvokeMember(obj, member->name, vals);
    }
    // Any other expression's value, indexed: "Split(s, "\")(1)", "(o)(1)", "x(0)(0)".
    Value v = target->Eval(in, f);
    auto vals = evalArgs(args, in, f);
    return IndexValue(in, v, vals);
}

Value *CallExpr::Ref(TVbInterpreter &in, Frame &f, std::vector<std::shared_ptr<void>> *keep)
{
    const bool variableTarget =
        name && (name->kind == NameKind::Local || name->kind == NameKind::Global || name->kind == NameKind::Field) &&
        !name->proc;
    CallExpr *inner = !name && !member ? dynamic_cast<CallExpr *>(target.get()) : nullptr;
    if (!variableTarget && !inner) return nullptr;
    if (variableTarget) {
        // Only an array has elements to refer to; anything else is evaluated once, by Eval.
        const Value *now = name->Ref(in, f, nullptr);
        if (!now || now->type != VT::Array) return nullptr;
    }
    // The indexes first: evaluating them may run code that changes the variable.
    auto vals = evalArgs(args, in, f);
    Value *base = variableTarget ? name->Ref(in, f, keep) : inner->Ref(in, f, keep);
    if (!base || base->type != VT::Array) return nullptr;
    const auto idx = Indexes(vals);
    TVbArray *a = base->array();
    Value *element = &a->data[a->Offset(idx)];
    if (keep) keep->push_back(base->p);
    return element;
}

Value MemberExpr::Eval(TVbInterpreter &in, Frame &f)
{
    Value obj = object->Eval(in, f);
    std::vector<Value> none;
    return in.InvokeMember(obj, name, none);
}

Value NewExpr::Eval(TVbInterpreter &in, Frame &) { return in.NewObject(lower); }

Value UnaryExpr::Eval(TVbInterpreter &in, Frame &f)
{
    Value v = operand->Eval(in, f);
    if (v.type == VT::Object) v = in.DefaultValue(v);
    if (v.type == VT::Null) return v;
    if (op == Op::Not) {
        if (v.type == VT::Boolean) return Value::Bool(!v.b);
        const std::int32_t x = ToLong(v);
        if (v.type == VT::Byte) return Value::ByteV(~x & 0xFF);
        return v.type == VT::Integer ? Value::Int(~x) : Value::Lng(~x); // Not Empty is the Long -1
    }
    switch (v.type) {
    case VT::Empty: return Value::Int(0);
    case VT::Boolean: return Value::Int(v.b ? 1 : 0);
    case VT::Byte:
    case VT::Integer: return IntResult(-static_cast<std::int64_t>(v.i), false);
    case VT::Long: return IntResult(-static_cast<std::int64_t>(v.i), true);
    case VT::Date: return Value::DateV(-v.d);
    case VT::Single: return Value::Sng(-v.d);
    case VT::Currency: return Value::Cur(-v.d);
    case VT::Double: return Value::Dbl(-v.d);
    default: return Value::Dbl(-ToDouble(v));
    }
}

Value BinaryExpr::Eval(TVbInterpreter &in, Frame &f)
{
    Value a = left->Eval(in, f);
    Value b = right->Eval(in, f);
    if (op == Op::Is) {
        if (a.type != VT::Object || b.type != VT::Object) Raise(kErrObjectRequired);
        if (a.p == b.p) return Value::Bool(true);
        // Two values the host made for one of its objects are the same object.
        return Value::Bool(a.p && b.p && a.object()->Identity() == b.object()->Identity());
    }
    if (a.type == VT::Object) a = in.DefaultValue(a);
    if (b.type == VT::Object) b = in.DefaultValue(b);
    switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::IntDiv:
    case Op::Mod:
    case Op::Pow: return Arith(op, a, b);
    case Op::Concat: return Concat(std::move(a), b);
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge:
        if (literalSide) AdaptComparison(a, b, literalSide);
        return CompareOp(op, a, b);
    default: return Logical(op, a, b);
    }
}

// ---------------------------------------------------------------- statements

Flow AssignStmt::Exec(TVbInterpreter &in, Frame &f)
{
    Value v = value->Eval(in, f);
    if (isSet) {
        if (v.type != VT::Object) Raise(kErrObjectRequired);
    } else if (v.type == VT::Object) {
        v = in.DefaultValue(v);
    }
    if (NameExpr *n = targetName) {
        if (n->isConst && !isConst) Raise(501, n->name);
        if (n->kind == NameKind::Local && n->slot == 0 && f.proc && !f.proc->isFunction) Raise(501, n->name);
        if (n->kind == NameKind::Member) {
            if (!f.self) Raise(505);
            std::vector<Value> none;
            in.PutMember(*f.self, *n->member, none, v, isSet);
            return Flow::Normal;
        }
        if (n->kind == NameKind::Global && in.LateProc(n->slot)) Raise(501, n->name);
        AssignValue(variable(*n, in, f), v);
        return Flow::Normal;
    }
    if (auto *c = dynamic_cast<CallExpr *>(target.get())) {
        if (Value *ref = c->Ref(in, f, nullptr)) {
            AssignValue(*ref, v);
            return Flow::Normal;
        }
        auto args = evalArgs(c->args, in, f);
        if (c->name && c->name->kind == NameKind::Member) {
            if (!f.self) Raise(505);
            in.PutMember(*f.self, *c->name->member, args, v, isSet);
            return Flow::Normal;
        }
        if (c->member) {
            Value obj = c->member->object->Eval(in, f);
            if (obj.type != VT::Object || !obj.p) Raise(kErrObjectRequired, c->member->name);
            obj.object()->PutProperty(in, c->member->name, args, v);
            return Flow::Normal;
        }
        Value obj = c->target->Eval(in, f);
        if (obj.type == VT::Array) Raise(kErrSubscript); // "d() = 1" on an empty array
        if (obj.type != VT::Object) Raise(kErrTypeMismatch, c->name ? c->name->name : QString());
        if (!obj.p) Raise(kErrObjectNotSet);
        obj.object()->PutProperty(in, QString(), args, v);
        return Flow::Normal;
    }
    if (auto *m = dynamic_cast<MemberExpr *>(target.get())) {
        Value obj = m->object->Eval(in, f);
        if (obj.type != VT::Object || !obj.p) Raise(kErrObjectRequired, m->name);
        std::vector<Value> none;
        obj.object()->PutProperty(in, m->name, none, v);
        return Flow::Normal;
    }
    Raise(501);
}

Flow CallStmt::Exec(TVbInterpreter &in, Frame &f)
{
    // A name alone calls the procedure or the object's default member. A variable that
    // holds anything but an object cannot be called: "x", "Call x" and "x()" with a
    // number, a string, a Boolean or Empty in x are a Type mismatch.
    NameExpr *n = dynamic_cast<NameExpr *>(call.get());
    if (auto *c = dynamic_cast<CallExpr *>(call.get()); c && c->name && c->args.empty()) n = c->name;
    if (n && !n->proc &&
        (n->kind == NameKind::Local || n->kind == NameKind::Field ||
         (n->kind == NameKind::Global && !in.LateProc(n->slot)))) {
        const Value &v = variable(*n, in, f);
        if (v.type == VT::Object && call.get() == n) {
            const Value obj = v; // the call may replace the variable
            std::vector<Value> none;
            IndexValue(in, obj, none, true);
            return Flow::Normal;
        }
        if (v.type != VT::Object && v.type != VT::Array) Raise(kErrTypeMismatch, n->name);
    }
    call->Eval(in, f);
    return Flow::Normal;
}

Flow IfStmt::Exec(TVbInterpreter &in, Frame &f)
{
    for (auto &[cond, body] : branches) {
        bool c;
        try {
            Value v = cond->Eval(in, f);
            if (v.type == VT::Object) v = in.DefaultValue(v);
            c = condTrue(v);
        } catch (VbError &e) {
            // Resuming after a failed condition goes on into the block that follows it.
            if (!f.resumeNext) throw;
            in.Err().Set(e);
            c = true;
        }
        if (c) return in.ExecBlock(body, f);
    }
    return in.ExecBlock(elseBlock, f);
}

Flow SelectStmt::Exec(TVbInterpreter &in, Frame &f)
{
    Value subject = this->subject->Eval(in, f);
    if (subject.type == VT::Object) subject = in.DefaultValue(subject);
    for (auto &c : cases) {
        for (auto &e : c.values) {
            Value v = e->Eval(in, f);
            if (v.type == VT::Object) v = in.DefaultValue(v);
            if (subject.type == VT::Null || v.type == VT::Null) continue;
            if (CompareValues(subject, v, false) == 0) return in.ExecBlock(c.body, f);
        }
    }
    return hasElse ? in.ExecBlock(elseBlock, f) : Flow::Normal;
}

namespace {
Value *loopVariable(Expr &var, TVbInterpreter &in, Frame &f)
{
    if (auto *n = dynamic_cast<NameExpr *>(&var); n && n->isConst) Raise(501, n->name);
    Value *v = var.Ref(in, f, nullptr);
    if (!v) {
        auto *n = static_cast<NameExpr *>(&var);
        Raise(n->kind == NameKind::Undefined ? 500 : 501, n->name);
    }
    return v;
}
} // namespace

Flow ForStmt::Exec(TVbInterpreter &in, Frame &f)
{
    loopVariable(*var, in, f);
    const Value a = in.DefaultValue(from->Eval(in, f));
    const Value b = in.DefaultValue(to->Eval(in, f));
    const Value s = step ? in.DefaultValue(step->Eval(in, f)) : Value::Int(1);
    if (IsIntegral(a.type) && IsIntegral(b.type) && IsIntegral(s.type)) {
        const bool wantLong = a.type == VT::Long || b.type == VT::Long || s.type == VT::Long;
        std::int64_t cur = IntegralOf(a);
        const std::int64_t end = IntegralOf(b), inc = IntegralOf(s);
        *loopVariable(*var, in, f) = IntResult(cur, wantLong);
        for (;;) {
            if (inc >= 0 ? cur > end : cur < end) break;
            in.CheckInterrupt();
            const Flow fl = in.ExecBlock(body, f);
            if (fl == Flow::ExitFor) break;
            if (fl != Flow::Normal) return fl;
            // The body may have added variables (Execute): look the variable up again.
            Value *v = loopVariable(*var, in, f);
            cur = (v->type == VT::Integer || v->type == VT::Long) ? v->i : static_cast<std::int64_t>(ToLong(*v));
            cur += inc;
            ReplaceValue(*v, IntResult(cur, wantLong));
        }
        return Flow::Normal;
    }
    double cur = ToDouble(a);
    const double end = ToDouble(b), inc = ToDouble(s);
    ReplaceValue(*loopVariable(*var, in, f), Value::Dbl(cur));
    for (;;) {
        if (inc >= 0 ? cur > end : cur < end) break;
        in.CheckInterrupt();
        const Flow fl = in.ExecBlock(body, f);
        if (fl == Flow::ExitFor) break;
        if (fl != Flow::Normal) return fl;
        Value *v = loopVariable(*var, in, f);
        cur = ToDouble(*v) + inc;
        ReplaceValue(*v, Value::Dbl(cur));
    }
    return Flow::Normal;
}

Flow ForEachStmt::Exec(TVbInterpreter &in, Frame &f)
{
    loopVariable(*var, in, f);
    const Value coll = collection->Eval(in, f);
    std::vector<Value> items;
    if (coll.type == VT::Array) {
        items = coll.array()->data; // the loop sees the elements as they were
    } else if (coll.type == VT::Object) {
        if (!coll.p) Raise(kErrObjectNotSet);
        if (!coll.object()->Enumerate(in, items)) Raise(451);
    } else {
        Raise(451);
    }
    for (const Value &item : items) {
        in.CheckInterrupt();
        AssignValue(*loopVariable(*var, in, f), item);
        const Flow fl = in.ExecBlock(body, f);
        if (fl == Flow::ExitFor) break;
        if (fl != Flow::Normal) return fl;
    }
    return Flow::Normal;
}

Flow DoStmt::Exec(TVbInterpreter &in, Frame &f)
{
    auto done = [&] {
        Value v = cond->Eval(in, f);
        if (v.type == VT::Object) v = in.DefaultValue(v);
        const bool c = condTrue(v);
        return until ? c : !c;
    };
    for (;;) {
        if (cond && testFirst && done()) break;
        in.CheckInterrupt();
        const Flow fl = in.ExecBlock(body, f);
        if (fl == Flow::ExitDo && !wend) break;
        if (fl != Flow::Normal) return fl;
        if (cond && !testFirst && done()) break;
    }
    return Flow::Normal;
}

Flow DimStmt::Exec(TVbInterpreter &in, Frame &f)
{
    for (auto &item : items) {
        if (!item.isArray) continue;
        auto *n = static_cast<NameExpr *>(item.target.get());
        std::vector<std::int32_t> upper;
        if (redim && n->isConst) Raise(501, n->name);
        for (auto &bound : item.bounds) upper.push_back(ToLong(in.DefaultValue(bound->Eval(in, f))));
        Value &v = variable(*n, in, f);
        if (!redim) {
            auto a = TVbArray::Make(upper);
            a->fixedSize = !upper.empty();
            ReplaceValue(v, Value::Arr(std::move(a)));
            continue;
        }
        if (v.type == VT::Array && v.array()->fixedSize) Raise(10);
        auto a = TVbArray::Make(upper);
        if (preserve && v.type == VT::Array) {
            const TVbArray &old = *v.array();
            if (!old.upper.empty() && !old.data.empty()) {
                if (old.upper.size() != upper.size()) Raise(kErrSubscript);
                for (size_t k = 0; k + 1 < upper.size(); ++k)
                    if (old.upper[k] != upper[k]) Raise(kErrSubscript);
                // Only the last dimension changes, so rows keep their place.
                const size_t oldW = static_cast<size_t>(old.upper.back() + 1),
                             newW = static_cast<size_t>(upper.back() + 1);
                const size_t rows = oldW ? old.data.size() / oldW : 0;
                for (size_t r = 0; r < rows; ++r)
                    for (size_t c = 0; c < std::min(oldW, newW); ++c) a->data[r * newW + c] = old.data[r * oldW + c];
            }
        }
        ReplaceValue(v, Value::Arr(std::move(a)));
    }
    return Flow::Normal;
}

Flow OnErrorStmt::Exec(TVbInterpreter &in, Frame &f)
{
    f.resumeNext = resumeNext;
    in.Err().Clear();
    return Flow::Normal;
}

Flow EraseStmt::Exec(TVbInterpreter &in, Frame &f)
{
    Value &v = variable(*static_cast<NameExpr *>(target.get()), in, f);
    if (v.type != VT::Array) Raise(kErrTypeMismatch);
    TVbArray &a = *v.array();
    if (a.fixedSize) {
        // The elements are let go once the array holds only empties: their Class_Terminate
        // may reach the array, or the variable.
        std::vector<Value> gone(a.data.size());
        gone.swap(a.data);
        TDeferredRelease release;
        release.Add(gone);
    } else {
        ReplaceValue(v, Value::Arr(TVbArray::Make({})));
    }
    return Flow::Normal;
}

Flow WithStmt::Exec(TVbInterpreter &in, Frame &f)
{
    const Value obj = object->Eval(in, f);
    Value *slot = holder->Ref(in, f, nullptr);
    if (!slot) Raise(501);
    ReplaceValue(*slot, obj);
    struct Clear {
        TVbInterpreter &in;
        Frame &f;
        Expr &h;
        ~Clear()
        {
            if (Value *s = h.Ref(in, f, nullptr)) ReplaceValue(*s, Value());
        }
    } clear{in, f, *holder};
    return in.ExecBlock(body, f);
}

} // namespace vbs
