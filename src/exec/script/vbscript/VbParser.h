#pragma once
// Compiles a whole VBScript text: parses every statement and procedure, then resolves
// each name to a variable slot, a procedure, a built-in or a named object. Nothing runs
// unless all of it compiled.
#include "VbAst.h"

namespace vbs {

// Throws VbError with the line and column of the first syntax error.
std::unique_ptr<TVbProgram> Compile(const QString &source, const std::vector<QString> &namedItems);

} // namespace vbs
