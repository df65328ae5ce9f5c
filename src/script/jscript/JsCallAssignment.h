#pragma once
// Scripts written for the desktop script hosts assign to a call of an automation
// object's member, `d.Item("k") = 5` or `env("PATH") = p`, which those hosts' JScript
// accepts and a standard JavaScript engine refuses before running anything ("left-hand
// side of assignment operator is not an lvalue"). RewriteCallAssignments turns each such
// assignment into a call of the runtime helper that the engine provides:
//
//     a.b.Item(k) = v    ->  __qvPutCall(a.b, "Item", [k], (v))
//     env(k) = v         ->  __qvPutCall(env, "", [k], (v))
//
// The callee must be a name or a dotted chain of names; the value runs to the end of the
// statement (";", a comma, a closing bracket at the assignment's depth, or a line end
// that does not continue the expression). Strings, template texts, comments and regular
// expression literals are left as they are, and so are the line breaks, so that error
// lines stay the same. Meant for code that the engine refused: valid JavaScript has no
// such assignment, so nothing else changes.
#include <QString>

// The rewritten code, and in `count` how many assignments were rewritten.
QString RewriteCallAssignments(const QString &code, int *count = nullptr);
