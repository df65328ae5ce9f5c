#pragma once
// VBScript's operators on values: arithmetic, comparison, logical operators and
// concatenation, with the language's rules for the subtype of each result; and the
// whole-number helpers they share with negation and the For loop.
#include "VbAst.h"
#include "VbValue.h"

#include <cstdint>

namespace vbs {

// Empty, Boolean, Byte, Integer and Long: the subtypes that compute as whole numbers.
bool IsIntegral(VT t);
std::int64_t IntegralOf(const Value &v); // of those subtypes (True is -1); 0 for the others
// A whole-number result of Integer (or, with wantLong, Long) operands: that subtype while
// it holds the value, then Long, then Double.
Value IntResult(std::int64_t r, bool wantLong);

// + - * / \ Mod ^ (Null in, Null out).
Value Arith(Op op, const Value &a, const Value &b);
int CompareValues(const Value &a, const Value &b, bool textCompare); // -1, 0, 1
// = <> < > <= >= (Null in, Null out).
Value CompareOp(Op op, const Value &a, const Value &b);
// And, Or, Xor, Eqv, Imp: on Booleans logical, on numbers bitwise; Null is unknown.
Value Logical(Op op, const Value &a, const Value &b);
// Before a comparison of a string with a number: a literal number compares numerically
// (a string that is not a number is a Type mismatch), a literal string compares as text;
// between variables the string is the greater (CompareValues). `literalSide`: bit 0 for
// a literal left operand, bit 1 for a literal right one.
void AdaptComparison(Value &a, Value &b, std::uint8_t literalSide);
// &: Null counts as "" unless both are Null.
Value Concat(Value a, const Value &b);

} // namespace vbs
