#pragma once
// Compiles VBScript text: parses every statement, procedure and class, then resolves each
// name to a variable slot, a class member, a procedure, a built-in or a named object.
// Nothing runs unless all of it compiled.
#include "VbAst.h"

namespace vbs {

// A whole script. Throws VbError with the line and column of the first syntax error.
std::unique_ptr<TVbProgram> Compile(const QString &source, const std::vector<QString> &namedItems);

// More statements for a program that runs (Execute, ExecuteGlobal): names resolve in the
// scope of `proc` (null: the script level) and of `cls`; new variables are added to that
// scope, procedures and classes to the program. Answers the statements to run. Throws
// VbError for a syntax error; the program is then left as it was, but for variables the
// failed text declared.
Block CompileStatements(TVbProgram &program, const QString &source, Proc *proc, TVbClass *cls);

// One expression (Eval) in the same scopes.
ExprP CompileExpression(TVbProgram &program, const QString &source, Proc *proc, TVbClass *cls);

} // namespace vbs
