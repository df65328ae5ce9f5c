#pragma once
// Runs a compiled VBScript program: globals, procedure calls, operators with VBScript's
// rules, On Error Resume Next and the Err object.
#include "VbAst.h"
#include "exec/script/ScriptInterfaces.h"

#include <atomic>

namespace vbs {

// Thrown when the host stops the script; On Error Resume Next does not catch it.
struct VbInterrupt : std::exception {
    const char *what() const noexcept override { return "script interrupted"; }
};

class TErrObject;

class TVbInterpreter {
public:
    // `host` may be null (no message boxes, program starts or keys).
    explicit TVbInterpreter(const TScriptHostServices *host);
    ~TVbInterpreter();

    // Compiles the whole text; throws VbError with its position. Named objects are
    // looked up by these names at run time through `items`.
    void Load(const QString &source, std::vector<QString> itemNames, std::vector<TDispatchRef> items);
    // Runs the script body; an unhandled error is thrown as VbError with its position.
    void Run();
    // Any thread: stops the running script at its next loop turn or call.
    void Interrupt() { FInterrupt.store(true, std::memory_order_relaxed); }

    // ---- used by the nodes and built-ins ----
    void CheckInterrupt()
    {
        if (FInterrupt.load(std::memory_order_relaxed)) throw VbInterrupt();
    }
    Flow ExecBlock(Block &b, Frame &f);
    Value CallProc(const Proc &p, std::vector<ExprP> &args, Frame &caller);
    Value Dispatch(const Value &object, const QString &member, std::vector<Value> &args, int line, int column);
    Value NamedItem(int index) const { return FItems[static_cast<size_t>(index)]; }
    Value ErrValue() const;
    TErrObject &Err() { return *FErr; }
    const TScriptHostServices *Host() const { return FHost; }
    std::vector<Value> Globals;
    float LastRnd = 0;

private:
    const TScriptHostServices *FHost;
    std::unique_ptr<TVbProgram> FProgram;
    std::vector<Value> FItems;
    std::shared_ptr<TErrObject> FErr;
    std::atomic<bool> FInterrupt{false};
    int FDepth = 0;
};

// The Err object: Number, Description, Source, Clear, Raise.
class TErrObject : public IVbObject {
public:
    QString TypeName() const override { return QStringLiteral("Object"); }
    Value Invoke(TVbInterpreter &in, const QString &name, std::vector<Value> &args) override;
    void PutProperty(TVbInterpreter &in, const QString &name, std::vector<Value> &args, const Value &v) override;
    void Set(const VbError &e);
    void Clear();
    int Number = 0;
    QString Description;
    QString Source;
};

// Assigns with VBScript's value semantics: an array is copied.
void AssignValue(Value &dest, const Value &v);
// Operators, shared with the built-ins.
Value Arith(Op op, const Value &a, const Value &b);
int CompareValues(const Value &a, const Value &b, bool textCompare); // -1, 0, 1
Value CompareOp(Op op, const Value &a, const Value &b);

} // namespace vbs
