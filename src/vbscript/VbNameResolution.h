#pragma once
// What the parser does once a whole text has parsed: the procedures and classes it
// defined join the program, and each name it used is resolved to a local, global or field
// slot, a class member, a procedure, a named object, Err, a constant or a built-in; without
// Option Explicit an unknown name is declared where it was used.
#include "VbAst.h"

#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace vbs {

// What one text defines and the names it uses, kept apart from the program until the
// whole text has parsed, so that a syntax error leaves the program as it was.
struct TVbParsedText {
    std::vector<std::unique_ptr<Proc>> procs;
    std::vector<std::unique_ptr<TVbClass>> classes;
    std::unordered_map<QString, Proc *> procMap; // by lower-case name
    // Each name with the procedure and class it was used in (null at the script level).
    std::vector<std::tuple<NameExpr *, Proc *, TVbClass *>> names;
};

// Adds what `parsed` defines to the program (a procedure replaces one of the same name)
// and resolves its names, script-level ones first.
void CommitParsedText(TVbProgram &program, TVbParsedText &parsed);

// The slot of a script-level variable, declared when it is new.
int DeclareGlobal(TVbProgram &program, const QString &lower);

} // namespace vbs
