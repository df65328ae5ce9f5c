/*
 * Runs the compiled program: each statement and expression node executes itself against the
 * interpreter and a Frame of variable slots. Load compiles the source and sizes the globals, Run
 * executes the main block in an empty top frame, and CallProc builds one frame per Sub or Function
 * call, binding ByRef arguments to the caller's variables. Errors travel as thrown VbError;
 * ExecBlock stamps them with the failing statement's position and, when the frame has On Error
 * Resume Next, records them in the shared Err object and continues. Operators follow variant
 * rules: Null propagates, integer results widen from Integer to Long to Double, and comparisons
 * bring literals toward the other operand's type.
 */
#include "VbEvaluator.h"

#include "VbObjects.h"
#include "VbParser.h"

#include <cmath>
#include <limits>

namespace vbs {

namespace {

// Limit on nested CallProc calls; a call that would go deeper raises 28 after its arguments are
// evaluated but before its body runs.
constexpr int kMaxDepth = 800;

// Operands of these types take the exact 64-bit integer path; every other type goes through
// double.
bool isIntegral(VT t) { return t == VT::Empty || t == VT::Boolean || t == VT::Integer || t == VT::Long; }
// Boolean True maps to -1 and False to 0; Empty and any non-integral type give 0.
std::int64_t intOf(const Value &v)
{
    switch (v.type) {
    case VT::Boolean: return v.b ? -1 : 0;
    case VT::Integer:
    case VT::Long: return v.i;
    default: return 0;
    }
}
// Integer results keep the wider operand's type and grow when they overflow it.
Value intResult(std::int64_t r, bool wantLong)
{
    // Integer 32767 + Integer 1 = 32768 leaves the Integer range and becomes Long; Long 2147483647
    // + 1 becomes Double 2147483648. When wantLong is set, the Integer step is skipped even for
    // small results.
    if (!wantLong && r >= -32768 && r <= 32767) return Value::Int(static_cast<std::int32_t>(r));
    if (r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())
        return Value::Lng(static_cast<std::int32_t>(r));
    return Value::Dbl(static_cast<double>(r));
}

// Null counts as false in If and loop conditions instead of being passed to ToBool.
bool condTrue(const Value &v) { return v.type == VT::Null ? false : ToBool(v); }

// Resolves a name to writable storage. Locals go through f.vars, so a ByRef parameter writes the
// caller's variable. An undeclared name under Option Explicit raises 500, and any other kind
// (procedure, constant, named item) raises 501; Raise must not return, because no value is
// returned after it.
Value &variable(NameExpr &n, TVbInterpreter &in, Frame &f)
{
    if (n.kind == NameKind::Local) return *f.vars[static_cast<size_t>(n.slot)];
    if (n.kind == NameKind::Global) return in.Globals[static_cast<size_t>(n.slot)];
    if (n.kind == NameKind::Undefined) Raise(500, n.name);
    Raise(501, n.name);
}

// Evaluates the arguments left to right, each by value.
std::vector<Value> evalArgs(std::vector<ExprP> &args, TVbInterpreter &in, Frame &f)
{
    std::vector<Value> out;
    out.reserve(args.size());
    for (auto &a : args) out.push_back(a->Eval(in, f));
    return out;
}

// Each subscript goes through ToLong, so a fractional subscript follows ToLong's conversion.
std::vector<std::int32_t> indexes(std::vector<ExprP> &args, TVbInterpreter &in, Frame &f)
{
    std::vector<std::int32_t> out;
    out.reserve(args.size());
    for (auto &a : args) out.push_back(ToLong(a->Eval(in, f)));
    return out;
}

} // namespace

// An assigned array is copied, not shared, and the copy is marked dynamic, so b = a followed by
// ReDim b leaves a untouched even if a was declared with fixed bounds.
void AssignValue(Value &dest, const Value &v)
{
    if (v.type == VT::Array) {
        auto copy = std::make_shared<TVbArray>(*v.array());
        copy->fixedSize = false;
        dest = Value::Arr(std::move(copy));
        return;
    }
    dest = v;
}

// ---------------------------------------------------------------- interpreter

TVbInterpreter::TVbInterpreter(const TScriptHostServices *host) : FHost(host), FErr(std::make_shared<TErrObject>()) {}
TVbInterpreter::~TVbInterpreter() = default;

// Recompiling resets every global to Empty. Items pair with itemNames by index, so itemNames must
// be at least as long as items; a null item becomes an Object value with no pointer, and using it
// raises 91 in Dispatch.
void TVbInterpreter::Load(const QString &source, std::vector<QString> itemNames, std::vector<TDispatchRef> items)
{
    FProgram = Compile(source, itemNames);
    Globals.assign(FProgram->globalNames.size(), Value());
    FItems.clear();
    for (size_t i = 0; i < items.size(); ++i)
        FItems.push_back(items[i] ? Value::Obj(std::make_shared<TDispatchObject>(itemNames[i], items[i])) : Value::Obj(nullptr));
}

// The top frame has no local slots and no proc, so the main block reaches variables only through
// globals.
void TVbInterpreter::Run()
{
    if (!FProgram) return;
    Frame top;
    ExecBlock(FProgram->main, top);
}

Value TVbInterpreter::ErrValue() const { return Value::Obj(FErr); }

// The first non-Normal flow ends the block and goes back to the enclosing loop or procedure. A
// caught error keeps the position set by the innermost block that saw it (line < 0 means none
// yet). Under Resume Next the error is stored in Err and the next statement runs; otherwise it
// propagates, so an error in a callee without Resume Next skips the whole calling statement in a
// caller that has it.
Flow TVbInterpreter::ExecBlock(Block &b, Frame &f)
{
    for (auto &s : b) {
        try {
            const Flow fl = s->Exec(*this, f);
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

// Slot 0 holds a Function's result, parameters fill slots 1..n, and the other locals follow. The
// argument count must match exactly or 450 is raised. Storage is sized once and never resized, so
// the pointers in vars stay valid for the call.
Value TVbInterpreter::CallProc(const Proc &p, std::vector<ExprP> &args, Frame &caller)
{
    CheckInterrupt();
    if (args.size() != p.params.size()) Raise(450, p.name);
    Frame f;
    f.proc = &p;
    const size_t n = p.localNames.size();
    f.storage.resize(n);
    f.vars.resize(n);
    for (size_t i = 0; i < n; ++i) f.vars[i] = &f.storage[i];
    // Parameter k goes to slot k + 1. Only a bare variable name is bound by reference; a
    // parenthesised argument, an expression or a name that is not a variable is evaluated and
    // copied.
    for (size_t k = 0; k < args.size(); ++k) {
        // A variable is passed by reference; an array element is copied, so that the
        // callee cannot keep a reference into an array it resizes.
        if (!p.params[k].byVal && dynamic_cast<NameExpr *>(args[k].get()))
            if (Value *r = args[k]->Ref(*this, caller)) {
                f.vars[k + 1] = r;
                continue;
            }
        AssignValue(f.storage[k + 1], args[k]->Eval(*this, caller));
    }
    // The Depth guard restores FDepth even when the body throws.
    if (FDepth >= kMaxDepth) Raise(28);
    struct Depth {
        int &d;
        Depth(int &x) : d(x) { ++d; }
        ~Depth() { --d; }
    } depth(FDepth);
    // An ExitProc flow from the body simply ends this call; its result is not inspected.
    ExecBlock(const_cast<Block &>(p.body), f);
    return p.isFunction ? std::move(f.storage[0]) : Value();
}

// Non-objects raise 424 and Nothing raises 91; otherwise the object's own Invoke handles the
// member. The position arguments are not used here.
Value TVbInterpreter::Dispatch(const Value &object, const QString &member, std::vector<Value> &args, int, int)
{
    if (object.type != VT::Object) Raise(424, member);
    if (!object.p) Raise(91);
    return object.object()->Invoke(*this, member, args);
}

// ---------------------------------------------------------------- Err

void TErrObject::Set(const VbError &e)
{
    // Source is always the same fixed text, whatever raised the error.
    Number = e.number;
    Description = e.description;
    Source = QStringLiteral("VBScript runtime error");
}

void TErrObject::Clear()
{
    // Number 0 is what scripts test for no error after Resume Next.
    Number = 0;
    Description.clear();
    Source.clear();
}

Value TErrObject::Invoke(TVbInterpreter &, const QString &name, std::vector<Value> &args)
{
    // Member names match case-insensitively; an empty name is the default member, so Err used as a
    // value gives Number.
    const QString n = name.toLower();
    if (n.isEmpty() || n == QLatin1String("number")) return Value::Lng(Number);
    if (n == QLatin1String("description")) return Value::Str(Description);
    if (n == QLatin1String("source")) return Value::Str(Source);
    if (n == QLatin1String("helpfile")) return Value::Str(QString());
    if (n == QLatin1String("helpcontext")) return Value::Int(0);
    if (n == QLatin1String("clear")) {
        Clear();
        return Value();
    }
    if (n == QLatin1String("raise")) {
        // Err.Raise number, source, description: the second argument is ignored and an empty
        // description falls back to ErrorDescription. The thrown error carries no position, so
        // ExecBlock stamps the calling statement's.
        if (args.empty() || args.size() > 5) Raise(450, QStringLiteral("Raise"));
        const int number = ToLong(args[0]);
        QString description = args.size() > 2 ? ToStrOrEmpty(args[2]) : QString();
        if (description.isEmpty()) description = ErrorDescription(number);
        VbError e(number, description);
        throw e;
    }
    Raise(438, QStringLiteral("Err.") + name);
}

void TErrObject::PutProperty(TVbInterpreter &, const QString &name, std::vector<Value> &, const Value &v)
{
    // Only Number, Description and Source can be assigned; any other name raises 438.
    const QString n = name.toLower();
    if (n == QLatin1String("number")) Number = ToLong(v);
    else if (n == QLatin1String("description")) Description = ToStrOrEmpty(v);
    else if (n == QLatin1String("source")) Source = ToStrOrEmpty(v);
    else Raise(438, QStringLiteral("Err.") + name);
}

// ---------------------------------------------------------------- operators

Value Arith(Op op, const Value &a, const Value &b)
{
    // Null in either operand makes every arithmetic result Null before any type check.
    if (a.type == VT::Null || b.type == VT::Null) return Value::NullV();
    switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul: {
        // Only two strings concatenate with +; "1" + 2 goes to the double path and gives Double 3.
        if (op == Op::Add && a.type == VT::String && b.type == VT::String) return Value::Str(a.s + b.s);
        if (isIntegral(a.type) && isIntegral(b.type)) {
            const std::int64_t x = intOf(a), y = intOf(b);
            // 64-bit arithmetic cannot overflow for 32-bit operands: 100000 * 100000 gives 1e10,
            // which intResult turns into Double.
            const std::int64_t r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
            return intResult(r, a.type == VT::Long || b.type == VT::Long);
        }
        if (a.type == VT::Object || b.type == VT::Object || a.type == VT::Array || b.type == VT::Array)
            Raise(kErrTypeMismatch);
        const double x = ToDouble(a), y = ToDouble(b);
        const double r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
        // Date plus or minus a number stays a Date, and Date + Date is a Date, but Date - Date
        // gives a Double count.
        if (op != Op::Mul && (a.type == VT::Date) != (b.type == VT::Date)) return Value::DateV(r);
        if (op == Op::Add && a.type == VT::Date && b.type == VT::Date) return Value::DateV(r);
        return Value::Dbl(r);
    }
    case Op::Div: {
        const double x = ToDouble(a), y = ToDouble(b);
        // 0 / 0 raises 6, any other division by zero raises 11; / always yields Double, so 6 / 3
        // is Double 2.
        if (y == 0) Raise(x == 0 ? 6 : 11);
        return Value::Dbl(x / y);
    }
    case Op::IntDiv:
    case Op::Mod: {
        const std::int32_t x = ToLong(a), y = ToLong(b);
        if (y == 0) Raise(11);
        const std::int64_t r = op == Op::IntDiv ? static_cast<std::int64_t>(x) / y : static_cast<std::int64_t>(x) % y;
        // A non-integral operand forces a Long result, so 7.5 Mod 2 is a Long.
        const bool wantLong = !(isIntegral(a.type) && isIntegral(b.type)) || a.type == VT::Long || b.type == VT::Long;
        return intResult(r, wantLong);
    }
    case Op::Pow: {
        const double x = ToDouble(a), y = ToDouble(b);
        const double r = std::pow(x, y);
        // A NaN from non-NaN inputs, as in (-8) ^ (1/3), raises 5; NaN inputs pass through.
        if (std::isnan(r) && !std::isnan(x) && !std::isnan(y)) Raise(5);
        return Value::Dbl(r);
    }
    default: Raise(kErrTypeMismatch);
    }
}

// Returns -1, 0 or 1. textCompare only affects string against string. Null is not handled and
// falls to the final Raise, so callers filter Null first.
int CompareValues(const Value &a, const Value &b, bool textCompare)
{
    auto isNum = [](VT t) { return t != VT::String && t != VT::Null && t != VT::Object && t != VT::Array; };
    if (a.type == VT::Object || b.type == VT::Object || a.type == VT::Array || b.type == VT::Array)
        Raise(kErrTypeMismatch);
    if (a.type == VT::String || b.type == VT::String) {
        if (a.type == VT::String && b.type == VT::String) {
            const int c = a.s.compare(b.s, textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        // A string against Empty compares with ""; against a number the number is less.
        if (a.type == VT::Empty) return b.s.isEmpty() ? 0 : -1;
        if (b.type == VT::Empty) return a.s.isEmpty() ? 0 : 1;
        // Any number sorts below any string: 5 < "a" is True.
        return a.type == VT::String ? 1 : -1;
    }
    // Date and Double count as numbers; two integral values compare exactly as 64-bit, others as
    // doubles.
    if (isNum(a.type) && isNum(b.type)) {
        if (isIntegral(a.type) && isIntegral(b.type)) {
            const auto x = intOf(a), y = intOf(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = ToDouble(a), y = ToDouble(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    Raise(kErrTypeMismatch);
}

Value CompareOp(Op op, const Value &a, const Value &b)
{
    // Operators always compare binary (case-sensitive); a Null operand gives Null rather than a
    // Boolean.
    if (a.type == VT::Null || b.type == VT::Null) return Value::NullV();
    const int c = CompareValues(a, b, false);
    switch (op) {
    case Op::Eq: return Value::Bool(c == 0);
    case Op::Ne: return Value::Bool(c != 0);
    case Op::Lt: return Value::Bool(c < 0);
    case Op::Gt: return Value::Bool(c > 0);
    case Op::Le: return Value::Bool(c <= 0);
    case Op::Ge: return Value::Bool(c >= 0);
    default: Raise(kErrTypeMismatch);
    }
}

namespace {

Value logical(Op op, const Value &a, const Value &b)
{
    if (a.type == VT::Null || b.type == VT::Null) {
        // Null is unknown: False And Null is False, True Or Null is True.
        const Value &other = a.type == VT::Null ? b : a;
        if (other.type != VT::Null) {
            // Xor, Eqv and Imp with any Null, and And or Or whose other side does not decide the
            // result, give Null.
            if (op == Op::And && !ToBool(other)) return Value::Bool(false);
            if (op == Op::Or && ToBool(other)) return Value::Bool(true);
        }
        return Value::NullV();
    }
    // Two Booleans give a Boolean; any other mix is combined bitwise on 32-bit values, so 6 And 3
    // is 2.
    if (a.type == VT::Boolean && b.type == VT::Boolean) {
        const bool x = a.b, y = b.b;
        switch (op) {
        case Op::And: return Value::Bool(x && y);
        case Op::Or: return Value::Bool(x || y);
        case Op::Xor: return Value::Bool(x != y);
        case Op::Eqv: return Value::Bool(x == y);
        case Op::Imp: return Value::Bool(!x || y);
        default: break;
        }
    }
    const std::int32_t x = ToLong(a), y = ToLong(b);
    std::int32_t r = 0;
    switch (op) {
    case Op::And: r = x & y; break;
    case Op::Or: r = x | y; break;
    case Op::Xor: r = x ^ y; break;
    case Op::Eqv: r = ~(x ^ y); break;
    case Op::Imp: r = ~x | y; break;
    default: break;
    }
    // The result is Integer only when both sides are Integer, Boolean or Empty; a Double or Long
    // operand yields Long.
    const bool small = (a.type == VT::Integer || a.type == VT::Boolean || a.type == VT::Empty) &&
                       (b.type == VT::Integer || b.type == VT::Boolean || b.type == VT::Empty);
    return small ? Value::Int(r) : Value::Lng(r);
}

// A literal compared with a value of the other kind takes that value's type.
void adaptLiteral(Value &lit, const Value &other)
{
    // With x = 10, x = "10" turns the literal into 10.0 and compares equal; a string literal that
    // does not parse stays a string and sorts above the number. A numeric literal against a string
    // becomes text, so s = 10 compares s with "10".
    if (lit.type == VT::String && other.type != VT::String && other.type != VT::Empty && other.type != VT::Null &&
        other.IsNumericType()) {
        double d;
        if (ParseNumber(lit.s, d)) lit = Value::Dbl(d);
    } else if (lit.type != VT::String && other.type == VT::String && lit.IsNumericType()) {
        lit = Value::Str(ToStr(lit));
    }
}

} // namespace

// ---------------------------------------------------------------- expressions

Value NameExpr::Eval(TVbInterpreter &in, Frame &f)
{
    // A bare procedure name calls it with no arguments; CallProc raises 450 if it declares
    // parameters.
    switch (kind) {
    case NameKind::Local: return *f.vars[static_cast<size_t>(slot)];
    case NameKind::Global: return in.Globals[static_cast<size_t>(slot)];
    case NameKind::ProcRef: {
        std::vector<ExprP> none;
        return in.CallProc(*proc, none, f);
    }
    case NameKind::BuiltinFn: {
        // A built-in named without parentheses is allowed only when it needs no arguments.
        if (builtin->minArgs > 0) Raise(450, name);
        std::vector<Value> none;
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

// Only variables yield an address; every other kind returns null, which makes callers pass or
// treat it by value.
Value *NameExpr::Ref(TVbInterpreter &in, Frame &f)
{
    if (kind == NameKind::Local) return f.vars[static_cast<size_t>(slot)];
    if (kind == NameKind::Global) return &in.Globals[static_cast<size_t>(slot)];
    return nullptr;
}

Value CallExpr::Eval(TVbInterpreter &in, Frame &f)
{
    if (name) {
        switch (name->kind) {
        case NameKind::Local:
        case NameKind::Global: {
            // A name that resolves to a variable but also carries a proc is called with args
            // instead of being indexed.
            if (name->proc) return in.CallProc(*name->proc, args, f); // a function calling itself
            Value &v = variable(*name, in, f);
            if (v.type == VT::Array) {
                const auto idx = indexes(args, in, f);
                TVbArray *a = v.array();
                // Array subscripts are mapped to a flat position by Offset.
                return a->data[a->Offset(idx)];
            }
            // An object variable with arguments calls its default member, as in coll(1).
            if (v.type == VT::Object) {
                auto vals = evalArgs(args, in, f);
                return in.Dispatch(v, QString(), vals, line, column);
            }
            // A scalar may appear with empty parentheses; any arguments raise a type mismatch.
            if (args.empty()) return v;
            Raise(kErrTypeMismatch, name->name);
        }
        case NameKind::ProcRef: return in.CallProc(*name->proc, args, f);
        case NameKind::BuiltinFn: {
            auto vals = evalArgs(args, in, f);
            const int n = static_cast<int>(vals.size());
            // Arity is checked only after every argument has been evaluated.
            if (n < name->builtin->minArgs || n > name->builtin->maxArgs) Raise(450, name->name);
            return name->builtin->fn(in, vals);
        }
        case NameKind::Undefined: Raise(500, name->name);
        case NameKind::Constant:
            if (args.empty()) return name->constant;
            Raise(kErrTypeMismatch, name->name);
        // Named items, Err and unresolved names: Eval fetches the object (or raises 500), then its
        // default member receives the arguments.
        default: {
            Value obj = name->Eval(in, f);
            auto vals = evalArgs(args, in, f);
            return in.Dispatch(obj, QString(), vals, line, column);
        }
        }
    }
    // A call whose target is not a name must be obj.member(args).
    auto *m = static_cast<MemberExpr *>(target.get());
    Value obj = m->object->Eval(in, f);
    auto vals = evalArgs(args, in, f);
    return in.Dispatch(obj, m->name, vals, line, column);
}

Value *CallExpr::Ref(TVbInterpreter &in, Frame &f)
{
    // Only an element of a plain array variable has an address; AssignStmt uses it for a(i) = v.
    if (!name || (name->kind != NameKind::Local && name->kind != NameKind::Global) || name->proc) return nullptr;
    Value &v = variable(*name, in, f);
    if (v.type != VT::Array) return nullptr;
    const auto idx = indexes(args, in, f);
    TVbArray *a = v.array();
    return &a->data[a->Offset(idx)];
}

Value MemberExpr::Eval(TVbInterpreter &in, Frame &f)
{
    // A member read without arguments is a property get or a call with no arguments on the object.
    Value obj = object->Eval(in, f);
    std::vector<Value> none;
    return in.Dispatch(obj, name, none, line, column);
}

Value UnaryExpr::Eval(TVbInterpreter &in, Frame &f)
{
    const Value v = operand->Eval(in, f);
    // Null passes through both Not and negation.
    if (v.type == VT::Null) return v;
    if (op == Op::Not) {
        if (v.type == VT::Boolean) return Value::Bool(!v.b);
        const std::int32_t x = ToLong(v);
        // Not 0 is Integer -1; a Long, Double or string operand gives a Long complement.
        return v.type == VT::Integer || v.type == VT::Empty ? Value::Int(~x) : Value::Lng(~x);
    }
    // -True is Integer 1 because True is -1; -(-32768) leaves the Integer range and becomes Long
    // 32768; a string such as "5" becomes Double -5.
    switch (v.type) {
    case VT::Empty: return Value::Int(0);
    case VT::Boolean: return Value::Int(v.b ? 1 : 0);
    case VT::Integer: return intResult(-static_cast<std::int64_t>(v.i), false);
    case VT::Long: return intResult(-static_cast<std::int64_t>(v.i), true);
    case VT::Date: return Value::DateV(-v.d);
    case VT::Double: return Value::Dbl(-v.d);
    default: return Value::Dbl(-ToDouble(v));
    }
}

Value BinaryExpr::Eval(TVbInterpreter &in, Frame &f)
{
    // Both sides are always evaluated; And and Or do not short-circuit.
    Value a = left->Eval(in, f);
    Value b = right->Eval(in, f);
    switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::IntDiv:
    case Op::Mod:
    case Op::Pow: return Arith(op, a, b);
    case Op::Concat:
        // Null & Null stays Null; otherwise each side goes through ToStrOrEmpty.
        if (a.type == VT::Null && b.type == VT::Null) return a;
        return Value::Str(ToStrOrEmpty(a) + ToStrOrEmpty(b));
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge:
        // Bit 1 marks the left operand as the literal and bit 2 the right one.
        if (literalSide & 1) adaptLiteral(a, b);
        if (literalSide & 2) adaptLiteral(b, a);
        return CompareOp(op, a, b);
    case Op::Is:
        // Both sides must be objects; identity is pointer equality, so Nothing Is Nothing is True.
        if (a.type != VT::Object || b.type != VT::Object) Raise(424);
        return Value::Bool(a.p == b.p);
    default: return logical(op, a, b);
    }
}

// ---------------------------------------------------------------- statements

Flow AssignStmt::Exec(TVbInterpreter &in, Frame &f)
{
    // The value is evaluated before any subscript or object in the target.
    Value v = value->Eval(in, f);
    if (isSet) {
        if (v.type != VT::Object) Raise(424);
    } else if (v.type == VT::Object) {
        if (!v.p) Raise(91);
        std::vector<Value> none;
        v = v.object()->Invoke(in, QString(), none); // the default property
    }
    if (auto *n = dynamic_cast<NameExpr *>(target.get())) {
        // A name declared with Const can only be written by its own Const statement.
        if (n->isConst && !isConst) Raise(501, n->name);
        // Slot 0 is the return slot, which only a Function may assign.
        if (n->kind == NameKind::Local && n->slot == 0 && f.proc && !f.proc->isFunction) Raise(501, n->name);
        AssignValue(variable(*n, in, f), v);
        return Flow::Normal;
    }
    if (auto *c = dynamic_cast<CallExpr *>(target.get())) {
        // An array element is written in place; otherwise an object variable with arguments gets
        // its default indexed property set.
        if (Value *ref = c->Ref(in, f)) {
            AssignValue(*ref, v);
            return Flow::Normal;
        }
        if (c->name) {
            Value obj = c->name->Eval(in, f);
            if (obj.type != VT::Object) Raise(kErrTypeMismatch, c->name->name);
            if (!obj.p) Raise(91);
            auto args = evalArgs(c->args, in, f);
            obj.object()->PutProperty(in, QString(), args, v);
            return Flow::Normal;
        }
        // obj.member(args) = v sets an indexed property.
        auto *m = static_cast<MemberExpr *>(c->target.get());
        Value obj = m->object->Eval(in, f);
        if (obj.type != VT::Object) Raise(424);
        if (!obj.p) Raise(91);
        auto args = evalArgs(c->args, in, f);
        obj.object()->PutProperty(in, m->name, args, v);
        return Flow::Normal;
    }
    // obj.member = v sets a plain property.
    if (auto *m = dynamic_cast<MemberExpr *>(target.get())) {
        Value obj = m->object->Eval(in, f);
        if (obj.type != VT::Object) Raise(424);
        if (!obj.p) Raise(91);
        std::vector<Value> none;
        obj.object()->PutProperty(in, m->name, none, v);
        return Flow::Normal;
    }
    Raise(501);
}

Flow CallStmt::Exec(TVbInterpreter &in, Frame &f)
{
    // The call's result, if any, is discarded.
    call->Eval(in, f);
    return Flow::Normal;
}

Flow IfStmt::Exec(TVbInterpreter &in, Frame &f)
{
    // Only the first true branch runs; the else block runs when none is true.
    for (auto &[cond, body] : branches) {
        bool c;
        try {
            c = condTrue(cond->Eval(in, f));
        } catch (VbError &e) {
            // Resuming after a failed condition goes on into the block that follows it.
            if (!f.resumeNext) throw;
            in.Err().Set(e);
            c = true;
        }
        // The branch's flow is returned so Exit Do, For or Sub reaches the enclosing construct.
        if (c) return in.ExecBlock(body, f);
    }
    return in.ExecBlock(elseBlock, f);
}

Flow SelectStmt::Exec(TVbInterpreter &in, Frame &f)
{
    // The subject is evaluated once; case values are evaluated in order only until one matches.
    const Value subject = this->subject->Eval(in, f);
    for (auto &c : cases) {
        for (auto &e : c.values) {
            const Value v = e->Eval(in, f);
            // Null never matches, not even Case Null.
            if (subject.type == VT::Null || v.type == VT::Null) continue;
            // No literal adaptation here: Select 1 with Case "1" does not match, since a number
            // sorts below a string.
            if (CompareValues(subject, v, false) == 0) return in.ExecBlock(c.body, f);
        }
    }
    return hasElse ? in.ExecBlock(elseBlock, f) : Flow::Normal;
}

Flow ForStmt::Exec(TVbInterpreter &in, Frame &f)
{
    // The loop variable must be a local or global variable.
    Value *v = var->Ref(in, f);
    if (!v) Raise(static_cast<NameExpr *>(var.get())->kind == NameKind::Undefined ? 500 : 501,
                  static_cast<NameExpr *>(var.get())->name);
    // From, To and Step are evaluated once, before the first pass.
    const Value a = from->Eval(in, f);
    const Value b = to->Eval(in, f);
    const Value s = step ? step->Eval(in, f) : Value::Int(1);
    if (isIntegral(a.type) && isIntegral(b.type) && isIntegral(s.type)) {
        // For i = 1 To 40000 makes the counter Long from the start because 40000 is already a
        // Long.
        const bool wantLong = a.type == VT::Long || b.type == VT::Long || s.type == VT::Long;
        std::int64_t cur = intOf(a);
        const std::int64_t end = intOf(b), inc = intOf(s);
        *v = intResult(cur, wantLong);
        for (;;) {
            // Step 0 with From <= To loops until Exit For or an interrupt.
            if (inc >= 0 ? cur > end : cur < end) break;
            in.CheckInterrupt();
            const Flow fl = in.ExecBlock(body, f);
            if (fl == Flow::ExitFor) break;
            if (fl != Flow::Normal) return fl;
            // The counter is read back each pass, so the body can change it; after For i = 1 To 3,
            // i is 4.
            cur = (v->type == VT::Integer || v->type == VT::Long) ? v->i : static_cast<std::int64_t>(ToLong(*v));
            cur += inc;
            // Values holding strings, objects or arrays are reset first, so only the type tag and
            // numeric field are overwritten.
            if (v->type == VT::String || v->type == VT::Object || v->type == VT::Array) *v = Value();
            const Value next = intResult(cur, wantLong);
            v->type = next.type;
            v->d = next.d;
        }
        return Flow::Normal;
    }
    // For x = 0 To 1 Step 0.5 runs for 0, 0.5 and 1 and leaves x at 1.5.
    double cur = ToDouble(a);
    const double end = ToDouble(b), inc = ToDouble(s);
    *v = Value::Dbl(cur);
    for (;;) {
        if (inc >= 0 ? cur > end : cur < end) break;
        in.CheckInterrupt();
        const Flow fl = in.ExecBlock(body, f);
        if (fl == Flow::ExitFor) break;
        if (fl != Flow::Normal) return fl;
        cur = ToDouble(*v) + inc;
        *v = Value::Dbl(cur);
    }
    return Flow::Normal;
}

Flow ForEachStmt::Exec(TVbInterpreter &in, Frame &f)
{
    // The loop variable must be a variable; anything else raises 500.
    Value *v = var->Ref(in, f);
    if (!v) Raise(500, static_cast<NameExpr *>(var.get())->name);
    const Value coll = collection->Eval(in, f);
    // Only arrays can be iterated; elements of several dimensions come in storage order.
    if (coll.type != VT::Array) Raise(451);
    const std::vector<Value> items = coll.array()->data; // the loop sees the elements as they were
    for (const Value &item : items) {
        in.CheckInterrupt();
        AssignValue(*v, item);
        const Flow fl = in.ExecBlock(body, f);
        if (fl == Flow::ExitFor) break;
        if (fl != Flow::Normal) return fl;
    }
    return Flow::Normal;
}

Flow DoStmt::Exec(TVbInterpreter &in, Frame &f)
{
    // While tests for false and Until for true: Do Until x > 3 stops once x exceeds 3.
    auto done = [&] {
        const bool c = condTrue(cond->Eval(in, f));
        return until ? c : !c;
    };
    for (;;) {
        // With no condition the loop ends only through Exit Do, another exit flow or an error.
        if (cond && testFirst && done()) break;
        in.CheckInterrupt();
        const Flow fl = in.ExecBlock(body, f);
        // Exit For from inside a Do is returned so the enclosing For handles it.
        if (fl == Flow::ExitDo && !wend) break;
        if (fl != Flow::Normal) return fl;
        if (cond && !testFirst && done()) break;
    }
    return Flow::Normal;
}

Flow DimStmt::Exec(TVbInterpreter &in, Frame &f)
{
    for (auto &item : items) {
        // Plain Dim needs no action, since every slot starts Empty.
        if (!item.isArray) continue;
        auto *n = static_cast<NameExpr *>(item.target.get());
        Value &v = variable(*n, in, f);
        std::vector<std::int32_t> upper;
        // Bounds are upper bounds with a lower bound of 0, so Dim a(2) holds three elements.
        for (auto &bound : item.bounds) upper.push_back(ToLong(bound->Eval(in, f)));
        if (!redim) {
            auto a = TVbArray::Make(upper);
            // Dim a() with no bounds makes a dynamic array that ReDim may resize later.
            a->fixedSize = !upper.empty();
            v = Value::Arr(std::move(a));
            continue;
        }
        // A Dim'ed array with bounds cannot be ReDim'ed, and raises 10.
        if (v.type == VT::Array && v.array()->fixedSize) Raise(10);
        auto a = TVbArray::Make(upper);
        if (preserve && v.type == VT::Array) {
            const TVbArray &old = *v.array();
            if (!old.upper.empty() && !old.data.empty()) {
                // Preserve requires the same number of dimensions and equal bounds in all but the
                // last, or raises 9.
                if (old.upper.size() != upper.size()) Raise(9);
                for (size_t k = 0; k + 1 < upper.size(); ++k)
                    if (old.upper[k] != upper[k]) Raise(9);
                // Only the last dimension changes, so rows keep their place.
                const size_t rows = old.data.size() / static_cast<size_t>(old.upper.back() + 1);
                const size_t oldW = static_cast<size_t>(old.upper.back() + 1), newW = static_cast<size_t>(upper.back() + 1);
                // Old (1, 2) has 2 rows of 3; ReDim Preserve a(1, 4) copies 3 values into each
                // 5-wide row, and shrinking copies only the new width. Without Preserve the
                // contents are dropped.
                for (size_t r = 0; r < rows; ++r)
                    for (size_t c = 0; c < std::min(oldW, newW); ++c) a->data[r * newW + c] = old.data[r * oldW + c];
            }
        }
        v = Value::Arr(std::move(a));
    }
    return Flow::Normal;
}

Flow OnErrorStmt::Exec(TVbInterpreter &in, Frame &f)
{
    // The setting belongs to this frame, so it covers only this procedure call; On Error GoTo 0
    // sets it to false. Either form also clears Err.
    f.resumeNext = resumeNext;
    in.Err().Clear();
    return Flow::Normal;
}

Flow EraseStmt::Exec(TVbInterpreter &in, Frame &f)
{
    Value &v = variable(*static_cast<NameExpr *>(target.get()), in, f);
    if (v.type != VT::Array) Raise(kErrTypeMismatch);
    TVbArray &a = *v.array();
    // An array with fixed bounds keeps its shape with every element reset to Empty; a dynamic one
    // becomes an array with no dimensions.
    if (a.fixedSize) {
        for (Value &e : a.data) e = Value();
    } else {
        v = Value::Arr(TVbArray::Make({}));
    }
    return Flow::Normal;
}

} // namespace vbs
