#pragma once
// The compiled form of a VBScript program: expression and statement nodes whose names
// were resolved to variable vars, procedures, built-ins and named objects before the
// program runs. The parser builds them; the evaluator runs them.
#include "VbValue.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace vbs {

class TVbInterpreter;
struct Proc;
struct Builtin;

// Local variables of one procedure call; ByRef parameters point at the caller's variable.
struct Frame {
    std::vector<Value> storage;
    std::vector<Value *> vars;
    const Proc *proc = nullptr;
    bool resumeNext = false;
};

enum class Flow : std::uint8_t { Normal, ExitDo, ExitFor, ExitProc };

struct Expr {
    int line = 0;
    int column = 0;
    virtual ~Expr() = default;
    virtual Value Eval(TVbInterpreter &in, Frame &f) = 0;
    // The variable this expression names, for ByRef passing; null when it is none.
    virtual Value *Ref(TVbInterpreter &, Frame &) { return nullptr; }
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
    Local,     // slot in the frame
    Global,    // slot in the globals
    ProcRef,   // a Sub or Function of the script
    BuiltinFn, // a built-in function
    Constant,  // a built-in constant or literal keyword
    NamedItem, // an object the host named (App)
    ErrObject,
    Undefined, // Option Explicit and not declared
};

struct NameExpr : Expr {
    QString name;
    QString lower;
    NameKind kind = NameKind::Unresolved;
    int slot = 0;
    bool isConst = false; // a script Const: assignment is illegal
    const Proc *proc = nullptr;
    const Builtin *builtin = nullptr;
    Value constant;
    Value Eval(TVbInterpreter &in, Frame &f) override;
    Value *Ref(TVbInterpreter &in, Frame &f) override;
};

struct LiteralExpr : Expr {
    Value value;
    Value Eval(TVbInterpreter &, Frame &) override { return value; }
};

// name(args) or obj.member(args): an array element, a call or an indexed property.
struct CallExpr : Expr {
    ExprP target; // NameExpr or MemberExpr
    NameExpr *name = nullptr; // target when it is a name
    std::vector<ExprP> args;
    Value Eval(TVbInterpreter &in, Frame &f) override;
    Value *Ref(TVbInterpreter &in, Frame &f) override;
};

struct MemberExpr : Expr {
    ExprP object;
    QString name;
    Value Eval(TVbInterpreter &in, Frame &f) override;
};

struct ParenExpr : Expr {
    ExprP inner;
    Value Eval(TVbInterpreter &in, Frame &f) override { return inner->Eval(in, f); }
};

enum class Op : std::uint8_t {
    Pow, Neg, Mul, Div, IntDiv, Mod, Add, Sub, Concat,
    Eq, Ne, Lt, Gt, Le, Ge, Is, Not, And, Or, Xor, Eqv, Imp,
};

struct UnaryExpr : Expr {
    Op op;
    ExprP operand;
    Value Eval(TVbInterpreter &in, Frame &f) override;
};

struct BinaryExpr : Expr {
    Op op;
    // Literal operands of a comparison take the type of the other side (1 left, 2 right).
    std::uint8_t literalSide = 0;
    ExprP left, right;
    Value Eval(TVbInterpreter &in, Frame &f) override;
};

// ---- statements ----

struct AssignStmt : Stmt {
    ExprP target;
    ExprP value;
    bool isSet = false;
    bool isConst = false; // the Const statement itself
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

struct Proc {
    QString name;
    bool isFunction = false;
    struct Param {
        QString name;
        bool byVal = false;
    };
    std::vector<Param> params; // in vars 1..n; slot 0 holds a Function's value
    std::unordered_map<QString, int> locals;
    std::vector<QString> localNames;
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

struct Builtin {
    const char *name;
    int minArgs;
    int maxArgs;
    Value (*fn)(TVbInterpreter &in, std::vector<Value> &args);
};

// A compiled script.
struct TVbProgram {
    Block main;
    std::vector<std::unique_ptr<Proc>> procs;
    std::vector<QString> globalNames;
    std::vector<QString> namedItems;
    bool optionExplicit = false;
};

const Builtin *FindBuiltin(const QString &lower);
bool FindConstant(const QString &lower, Value &out);

} // namespace vbs
