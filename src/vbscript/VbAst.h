#pragma once
// The compiled form of a VBScript program: expression and statement nodes whose names
// were resolved to variable slots, procedures, class members, built-ins and named
// objects before the program runs. The parser builds them; the evaluator runs them.
#include "VbValue.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vbs {

class TVbInterpreter;
class TVbClassInstance;
struct Proc;
struct Builtin;
struct TVbClass;

// Local variables of one procedure call; ByRef parameters point at the caller's variable.
struct Frame {
    std::vector<Value> storage;
    std::vector<Value *> vars;
    const Proc *proc = nullptr;
    TVbClassInstance *self = nullptr;        // the object of a class member's call
    std::shared_ptr<IVbObject> selfRef;      // keeps it while the member runs
    std::vector<std::shared_ptr<void>> keep; // arrays whose elements were passed ByRef
    bool resumeNext = false;
    // Makes room for `n` variables (names added by Execute); ByRef slots stay as they are.
    void Grow(size_t n);
};

enum class Flow : std::uint8_t { Normal, ExitDo, ExitFor, ExitProc };

struct Expr {
    int line = 0;
    int column = 0;
    virtual ~Expr() = default;
    virtual Value Eval(TVbInterpreter &in, Frame &f) = 0;
    // The variable this expression names, for ByRef passing; null when it is none. An
    // array element's array is added to `keep` so that the reference stays valid.
    virtual Value *Ref(TVbInterpreter &, Frame &, std::vector<std::shared_ptr<void>> *) { return nullptr; }
};
using ExprP = std::unique_ptr<Expr>;

struct Stmt {
    int line = 0;
    int column = 0;
    virtual ~Stmt() = default;
    virtual Flow Exec(TVbInterpreter &in, Frame &f) = 0;
};
using StmtP = std::unique_ptr<Stmt>;
using Block = std::vector<StmtP>;

enum class NameKind : std::uint8_t {
    Unresolved,
    Local,  // slot in the frame
    Global, // slot in the globals
    Field,  // slot in the object of a class member's call
    Member, // a property or method of that object's class
    Me,
    ProcRef,   // a Sub or Function of the script
    BuiltinFn, // a built-in function
    Constant,  // a built-in constant or literal keyword
    NamedItem, // an object the host named (App)
    ErrObject,
    Undefined, // Option Explicit and not declared
};

struct ClassMember;

struct NameExpr : Expr {
    QString name;
    QString lower;
    NameKind kind = NameKind::Unresolved;
    int slot = 0;
    bool isConst = false; // a script Const: assignment is illegal
    const Proc *proc = nullptr;
    const Builtin *builtin = nullptr;
    const ClassMember *member = nullptr;
    Value *global = nullptr; // a Global's variable, once looked up (the globals never move)
    Value constant;
    Value Eval(TVbInterpreter &in, Frame &f) override;
    Value *Ref(TVbInterpreter &in, Frame &f, std::vector<std::shared_ptr<void>> *keep) override;
};

struct LiteralExpr : Expr {
    Value value;
    Value Eval(TVbInterpreter &, Frame &) override { return value; }
};

// An argument left out: "MsgBox x, , y".
struct MissingExpr : Expr {
    Value Eval(TVbInterpreter &, Frame &) override { return Value::Missing(); }
};

struct MemberExpr : Expr {
    ExprP object;
    QString name;
    Value Eval(TVbInterpreter &in, Frame &f) override;
};

// target(args): an array element, a call, an indexed property or the default member of
// an object. The target is a name, a member access, or any other expression whose value
// is indexed ("Split(s, ",")(1)", "(o)(1)").
struct CallExpr : Expr {
    ExprP target;
    NameExpr *name = nullptr;     // target when it is a name
    MemberExpr *member = nullptr; // target when it is a member access
    std::vector<ExprP> args;
    Value Eval(TVbInterpreter &in, Frame &f) override;
    Value *Ref(TVbInterpreter &in, Frame &f, std::vector<std::shared_ptr<void>> *keep) override;
};

struct ParenExpr : Expr {
    ExprP inner;
    Value Eval(TVbInterpreter &in, Frame &f) override { return inner->Eval(in, f); }
};

// New ClassName
struct NewExpr : Expr {
    QString className;
    QString lower;
    Value Eval(TVbInterpreter &in, Frame &f) override;
};

enum class Op : std::uint8_t {
    Pow,
    Neg,
    Mul,
    Div,
    IntDiv,
    Mod,
    Add,
    Sub,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Is,
    Not,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
};

struct UnaryExpr : Expr {
    Op op;
    ExprP operand;
    Value Eval(TVbInterpreter &in, Frame &f) override;
};

struct BinaryExpr : Expr {
    Op op;
    // Literal operands of a comparison decide how the other side compares (1 left, 2 right).
    std::uint8_t literalSide = 0;
    ExprP left, right;
    Value Eval(TVbInterpreter &in, Frame &f) override;
};

// ---- statements ----

struct AssignStmt : Stmt {
    ExprP target;
    ExprP value;
    bool isSet = false;
    bool isConst = false;           // the Const statement itself
    NameExpr *targetName = nullptr; // target when it is a name (set by the parser)
    Flow Exec(TVbInterpreter &in, Frame &f) override;
};

struct CallStmt : Stmt {
    ExprP call;
    Flow Exec(TVbInterpreter &in, Frame &f) override;
};

struct IfStmt : Stmt {
    std::vector<std::pair<ExprP, Block>> branches;
    Block elseBlock;
    Flow Exec(TVbInterpreter &in, Frame &f) override;
};

struct SelectStmt : Stmt {
    struct Case {
        std::vector<ExprP> values;
        Block body;
    };
    ExprP subject;
    std::vector<Case> cases;
    bool hasElse = false;
    Block elseBlock;
    Flow Exec(TVbInterpreter &in, Frame &f) override;
};

struct ForStmt : Stmt {
    ExprP var;
    ExprP from, to, step;
    Block body;
    Flow Exec(TVbInterpreter &in, Frame &f) override;
};

struct ForEachStmt : Stmt {
    ExprP var;
    ExprP collection;
    Block body;
    Flow Exec(TVbInterpreter &in, Frame &f) override;
};

struct DoStmt : Stmt {
    ExprP cond; // null: loops until Exit Do
    bool testFirst = true;
    bool until = false;
    bool wend = false; // While...Wend: Exit Do belongs to an enclosing Do
    Block body;
    Flow Exec(TVbInterpreter &in, Frame &f) override;
};

struct ExitStmt : Stmt {
    Flow flow;
    Flow Exec(TVbInterpreter &, Frame &) override { return flow; }
};

struct DimStmt : Stmt {
    struct Item {
        ExprP target;
        std::vector<ExprP> bounds;
        bool isArray = false;
    };
    std::vector<Item> items;
    bool redim = false;
    bool preserve = false;
    Flow Exec(TVbInterpreter &in, Frame &f) override;
};

struct OnErrorStmt : Stmt {
    bool resumeNext = false;
    Flow Exec(TVbInterpreter &in, Frame &f) override;
};

struct EraseStmt : Stmt {
    ExprP target;
    Flow Exec(TVbInterpreter &in, Frame &f) override;
};

// With object ... End With: the object is kept in a hidden variable that ".member" reads.
struct WithStmt : Stmt {
    ExprP object;
    ExprP holder; // the hidden variable
    Block body;
    Flow Exec(TVbInterpreter &in, Frame &f) override;
};

enum class ProcKind : std::uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Proc {
    QString name;
    ProcKind kind = ProcKind::Sub;
    bool isFunction = false; // Function or Property Get: slot 0 holds the value
    bool isPublic = true;
    TVbClass *cls = nullptr;
    const Proc *replacedBy = nullptr; // a later definition of the same name (ExecuteGlobal)
    struct Param {
        QString name;
        bool byVal = false;
    };
    std::vector<Param> params; // in vars 1..n; slot 0 holds a Function's value
    std::unordered_map<QString, int> locals;
    std::vector<QString> localNames;
    std::unordered_set<QString> consts;
    Block body;
    int line = 0;
    int column = 0;
    int Declare(const QString &lower)
    {
        auto it = locals.find(lower);
        if (it != locals.end()) return it->second;
        const int slot = static_cast<int>(localNames.size());
        locals.emplace(lower, slot);
        localNames.push_back(lower);
        return slot;
    }
};

// A property or method of a class, by name: its accessors.
struct ClassMember {
    QString name;
    const Proc *method = nullptr; // Sub or Function
    const Proc *get = nullptr;
    const Proc *let = nullptr;
    const Proc *set = nullptr;
};

struct TVbClass {
    QString name;
    struct Field {
        QString name;
        bool isPublic = true;
        std::vector<ExprP> bounds; // Dim a(n) in the class: an array made for each object
        bool isArray = false;
    };
    std::vector<Field> fields;
    std::unordered_map<QString, int> fieldSlots;
    std::unordered_map<QString, ClassMember> members;
    QString defaultMember; // lower-case name; empty when there is none
    const Proc *initialize = nullptr;
    const Proc *terminate = nullptr;
};

struct Builtin {
    const char *name;
    int minArgs;
    int maxArgs;
    Value (*fn)(TVbInterpreter &in, std::vector<Value> &args);
    bool rawArgs = false; // takes objects as they are (IsObject), else their default value
};

// A compiled script, with what later compilations (Execute, ExecuteGlobal, Eval) need.
struct TVbProgram {
    Block main;
    std::vector<std::unique_ptr<Proc>> procs;
    std::vector<std::unique_ptr<TVbClass>> classes;
    std::vector<QString> globalNames;
    std::unordered_map<QString, int> globals;
    std::unordered_set<QString> globalConsts;
    std::unordered_map<QString, Proc *> procMap;
    std::unordered_map<QString, TVbClass *> classMap;
    // By global slot: a procedure that ExecuteGlobal defined under a name the script had
    // already used as a variable.
    std::vector<const Proc *> globalProcs;
    std::unordered_set<QString> dimmed; // script-level names declared with Dim, Const, ReDim
    std::vector<QString> namedItems;
    bool optionExplicit = false;
    int hidden = 0; // counter for hidden variables (With)
};

const Builtin *FindBuiltin(const QString &lower);
bool FindConstant(const QString &lower, Value &out);

} // namespace vbs
