#pragma once
// Runs a compiled VBScript program: globals, procedure calls, classes, operators with
// VBScript's rules, On Error Resume Next and the Err object, Execute and Eval.
#include "VbAst.h"
#include "VbClassInstance.h"
#include "VbHost.h"

#include <atomic>
#include <deque>
#include <limits>
#include <unordered_set>

namespace vbs {

// Thrown when the host stops the script (or its step budget ran out); On Error Resume
// Next does not catch it.
struct VbInterrupt : std::exception {
    const char *what() const noexcept override { return "script interrupted"; }
};

class TErrObject;
class TVbInterpreter;

class TVbInterpreter {
public:
    // `host` (borrowed, outlives the interpreter) may be null: MsgBox then answers OK,
    // InputBox is cancelled and CreateObject makes nothing.
    explicit TVbInterpreter(IVbHost *host);
    ~TVbInterpreter();
    TVbInterpreter(const TVbInterpreter &) = delete;
    TVbInterpreter &operator=(const TVbInterpreter &) = delete;

    // Compiles the whole text; throws VbError with its position. The host's named objects
    // are reached by these names (item i is `items[i]`; a null one is Nothing).
    void Load(const QString &source, std::vector<QString> itemNames, std::vector<std::shared_ptr<IVbObject>> items);
    // Runs the script body; an unhandled error is thrown as VbError with its position.
    // At the end the script's variables are released (objects' Class_Terminate runs).
    void Run();
    // Any thread: stops the running script at its next loop turn or call.
    void Interrupt() { FInterrupt.store(true, std::memory_order_relaxed); }
    // Stops the script (as Interrupt does) after this many loop turns and calls.
    void SetStepLimit(std::int64_t steps) { FStepsLeft = steps; }

    // ---- used by the nodes and built-ins ----
    void CheckInterrupt()
    {
        if (FInterrupt.load(std::memory_order_relaxed) || --FStepsLeft < 0) throw VbInterrupt();
    }
    // The same without counting a step: after a host call that may have waited.
    void CheckStopped()
    {
        if (FInterrupt.load(std::memory_order_relaxed)) throw VbInterrupt();
    }
    // An error that cannot be thrown where it happened (Class_Terminate ran out of stack
    // while an object was being freed): the statement that freed the object fails with it.
    void DeferError(const VbError &e)
    {
        if (!FDeferredError) FDeferredError = std::make_unique<VbError>(e);
    }
    void ThrowDeferredError();
    Flow ExecBlock(Block &b, Frame &f);
    Value CallProc(const Proc &p, std::vector<ExprP> &args, Frame &caller, TVbClassInstance *self);
    Value CallProcValues(const Proc &p, std::vector<Value> &args, TVbClassInstance *self);
    // A class member from inside the class (private members too) or from outside.
    Value CallMember(TVbClassInstance &o, const ClassMember &m, std::vector<ExprP> *exprArgs,
                     std::vector<Value> *valueArgs, Frame *caller);
    void PutMember(TVbClassInstance &o, const ClassMember &m, std::vector<Value> &args, const Value &v, bool isSet);
    Value InvokeMember(const Value &object, const QString &member, std::vector<Value> &args);
    // An object's default value (its default property); other values as they are.
    Value DefaultValue(const Value &v);
    Value NewObject(const QString &lower);
    // CreateObject(progId): the host's object; "ActiveX component can't create object"
    // when it makes none.
    Value CreateObject(const QString &progId);
    Value NamedItem(int index) const { return FItems[static_cast<size_t>(index)]; }
    Value ErrValue() const;
    TErrObject &Err() { return *FErr; }
    IVbHost *Host() const { return FHost; }
    TVbProgram &Program() { return *FProgram; }
    const Proc *LateProc(int slot) const
    {
        return FLateProcs ? FProgram->globalProcs[static_cast<size_t>(slot)] : nullptr;
    }
    // Execute / ExecuteGlobal / Eval in the scope of the built-in's caller.
    void ExecuteText(const QString &code, bool global);
    Value EvalText(const QString &code);
    Value GetRef(const QString &name);

    std::deque<Value> Globals; // a deque: ByRef references stay valid when ExecuteGlobal adds names
    // The random number generator's 24-bit state; without Randomize every run draws the
    // same numbers, and Rnd -1 followed by Randomize n repeats a sequence.
    std::uint32_t RndSeed = 0x50000;
    // The locale identifier of GetLocale and SetLocale. Numbers, dates and currency are
    // converted with its conventions (SelectLocaleFormat) where this interpreter knows
    // them, else with those of en-US; the long date forms and month names stay English.
    std::int32_t Locale = 1033;
    Frame *CallerFrame = nullptr; // the frame of the built-in being called
    std::unordered_set<TVbClassInstance *> Instances;
    bool TearingDown = false;

private:
    void afterCompile(Frame *f);
    void bindArgs(Frame &f, const Proc &p);
    Value runProc(const Proc &p, Frame &f);

    IVbHost *FHost;
    std::unique_ptr<TVbProgram> FProgram;
    std::vector<Value> FItems;
    std::shared_ptr<TErrObject> FErr;
    std::atomic<bool> FInterrupt{false};
    std::int64_t FStepsLeft = std::numeric_limits<std::int64_t>::max();
    int FDepth = 0;
    std::unique_ptr<VbError> FDeferredError;
    bool FLateProcs = false;
};

// The Err object: Number, Description, Source, HelpFile, HelpContext, Clear, Raise.
class TErrObject : public IVbObject {
public:
    QString TypeName() const override { return QStringLiteral("ErrObject"); }
    Value Invoke(TVbInterpreter &in, const QString &name, std::vector<Value> &args) override;
    void PutProperty(TVbInterpreter &in, const QString &name, std::vector<Value> &args, const Value &v) override;
    void Set(const VbError &e);
    void Clear();
    int Number = 0;
    QString Description;
    QString Source;
    QString HelpFile;
    int HelpContext = 0;
};

// Err.Source of the engine's own errors, and of syntax errors in Execute and Eval.
extern const char *const kRuntimeErrorSource;
extern const char *const kCompileErrorSource;

// Assigns with VBScript's value semantics: an array is copied. Both put the new value in
// place before the old one is let go: letting go of an object may run its Class_Terminate,
// which may read or set this same variable, or free what holds it; `dest` is not touched
// after that.
void AssignValue(Value &dest, const Value &v);
void ReplaceValue(Value &dest, Value next);
// The indexes of an element access, as Longs.
std::vector<std::int32_t> Indexes(const std::vector<Value> &args);
// v(args): an array element, an object's default member, or v itself without arguments.
// `called`: written with parentheses, so that "a()" of an array is an element access and
// "o()" calls the object's default member; an object field read without them is the object.
Value IndexValue(TVbInterpreter &in, const Value &v, std::vector<Value> &args, bool called = true);

} // namespace vbs
