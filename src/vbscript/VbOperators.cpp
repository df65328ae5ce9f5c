#include "VbOperators.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vbs {

bool IsIntegral(VT t)
{
    return t == VT::Empty || t == VT::Boolean || t == VT::Integer || t == VT::Long || t == VT::Byte;
}
std::int64_t IntegralOf(const Value &v)
{
    switch (v.type) {
    case VT::Boolean: return v.b ? -1 : 0;
    case VT::Byte:
    case VT::Integer:
    case VT::Long: return v.i;
    default: return 0;
    }
}

namespace {

// Ranks of the numeric subtypes for arithmetic: the result takes the wider operand's.
enum Rank { RByte = 1, RInteger = 2, RLong = 3, RSingle = 4, RDouble = 5, RCurrency = 6 };
int rankOf(VT t)
{
    switch (t) {
    case VT::Byte: return RByte;
    case VT::Boolean:
    case VT::Integer: return RInteger;
    case VT::Long: return RLong;
    case VT::Single: return RSingle;
    case VT::Currency: return RCurrency;
    default: return RDouble;
    }
}
int resultRank(const Value &a, const Value &b)
{
    // Empty takes the other operand's subtype; two Empties make an Integer.
    if (a.type == VT::Empty && b.type == VT::Empty) return RInteger;
    if (a.type == VT::Empty) return rankOf(b.type);
    if (b.type == VT::Empty) return rankOf(a.type);
    const int x = rankOf(a.type), y = rankOf(b.type);
    if ((x == RSingle && y == RLong) || (x == RLong && y == RSingle)) return RDouble;
    if (x == RCurrency || y == RCurrency) return (x == RDouble || y == RDouble) ? RDouble : RCurrency;
    return std::max(x, y);
}

// Whole-number results keep the operands' subtype and grow when they overflow it.
Value intResult(std::int64_t r, int rank)
{
    if (rank <= RByte && r >= 0 && r <= 255) return Value::ByteV(static_cast<std::int32_t>(r));
    if (rank <= RInteger && r >= -32768 && r <= 32767) return Value::Int(static_cast<std::int32_t>(r));
    if (r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())
        return Value::Lng(static_cast<std::int32_t>(r));
    return Value::Dbl(static_cast<double>(r));
}

Value realResult(double r, int rank)
{
    if (rank == RSingle) {
        if (std::isfinite(r) && std::fabs(r) > 3.402823466e38) return Value::Dbl(r);
        return Value::Sng(r);
    }
    if (rank == RCurrency) return Value::Cur(r);
    return Value::Dbl(r);
}

} // namespace

Value IntResult(std::int64_t r, bool wantLong) { return intResult(r, wantLong ? RLong : RInteger); }

Value Arith(Op op, const Value &a, const Value &b)
{
    // The common cases first: Integers, Longs and Doubles.
    const bool aInt = a.type == VT::Integer || a.type == VT::Long, bInt = b.type == VT::Integer || b.type == VT::Long;
    if (aInt && bInt) {
        const std::int64_t x = a.i, y = b.i;
        const int rank = a.type == VT::Long || b.type == VT::Long ? RLong : RInteger;
        switch (op) {
        case Op::Add: return intResult(x + y, rank);
        case Op::Sub: return intResult(x - y, rank);
        case Op::Mul: return intResult(x * y, rank);
        case Op::Mod:
            if (y == 0) Raise(11);
            return intResult(x % y, rank);
        default: break;
        }
    } else if ((aInt || a.type == VT::Double) && (bInt || b.type == VT::Double) &&
               (op == Op::Add || op == Op::Sub || op == Op::Mul)) {
        const double x = aInt ? a.i : a.d, y = bInt ? b.i : b.d;
        return Value::Dbl(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
    }
    if (a.type == VT::Null || b.type == VT::Null) return Value::NullV();
    if (a.type == VT::Object || b.type == VT::Object || a.type == VT::Array || b.type == VT::Array ||
        a.type == VT::Error || b.type == VT::Error)
        Raise(kErrTypeMismatch);
    switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul: {
        if (op == Op::Add && a.type == VT::String && b.type == VT::String) {
            CheckStringLength(static_cast<std::int64_t>(a.s.size()) + b.s.size());
            return Value::Str(a.s + b.s);
        }
        const int rank = resultRank(a, b);
        if (IsIntegral(a.type) && IsIntegral(b.type)) {
            const std::int64_t x = IntegralOf(a), y = IntegralOf(b);
            const std::int64_t r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
            return intResult(r, rank);
        }
        const double x = ToDouble(a), y = ToDouble(b);
        const double r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
        if (op != Op::Mul && (a.type == VT::Date) != (b.type == VT::Date)) return Value::DateV(r);
        if (op == Op::Add && a.type == VT::Date && b.type == VT::Date) return Value::DateV(r);
        if (a.type == VT::String || b.type == VT::String || a.type == VT::Date || b.type == VT::Date)
            return Value::Dbl(r);
        return realResult(r, rank);
    }
    case Op::Div: {
        const double x = ToDouble(a), y = ToDouble(b);
        if (y == 0) Raise(x == 0 ? kErrOverflow : 11);
        const int rank = resultRank(a, b);
        return realResult(x / y, rank == RSingle ? RSingle : RDouble);
    }
    case Op::IntDiv:
    case Op::Mod: {
        const std::int32_t x = ToLong(a), y = ToLong(b);
        if (y == 0) Raise(11);
        const std::int64_t r = op == Op::IntDiv ? static_cast<std::int64_t>(x) / y : static_cast<std::int64_t>(x) % y;
        int rank = RLong;
        if (IsIntegral(a.type) && IsIntegral(b.type)) rank = std::min(resultRank(a, b), static_cast<int>(RLong));
        return intResult(r, rank);
    }
    case Op::Pow: {
        const double x = ToDouble(a), y = ToDouble(b);
        const double r = std::pow(x, y);
        if (std::isnan(r) && !std::isnan(x) && !std::isnan(y)) Raise(kErrInvalidCall);
        return Value::Dbl(r);
    }
    default: Raise(kErrTypeMismatch);
    }
}

int CompareValues(const Value &a, const Value &b, bool textCompare)
{
    auto isNum = [](VT t) {
        return t != VT::String && t != VT::Null && t != VT::Object && t != VT::Array && t != VT::Error;
    };
    if (a.type == VT::Object || b.type == VT::Object || a.type == VT::Array || b.type == VT::Array ||
        a.type == VT::Error || b.type == VT::Error)
        Raise(kErrTypeMismatch);
    if (a.type == VT::String || b.type == VT::String) {
        if (a.type == VT::String && b.type == VT::String) {
            const int c = a.s.compare(b.s, textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        // A string against Empty compares with ""; against a number the number is less.
        if (a.type == VT::Empty) return b.s.isEmpty() ? 0 : -1;
        if (b.type == VT::Empty) return a.s.isEmpty() ? 0 : 1;
        return a.type == VT::String ? 1 : -1;
    }
    if (isNum(a.type) && isNum(b.type)) {
        if (IsIntegral(a.type) && IsIntegral(b.type)) {
            const auto x = IntegralOf(a), y = IntegralOf(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        double x = ToDouble(a), y = ToDouble(b);
        if (a.type == VT::Single || b.type == VT::Single) {
            // A Single compares at single precision: CSng(0.001 * 0.001) = 0.000001.
            x = static_cast<float>(x);
            y = static_cast<float>(y);
        }
        return x < y ? -1 : x > y ? 1 : 0;
    }
    Raise(kErrTypeMismatch);
}

Value CompareOp(Op op, const Value &a, const Value &b)
{
    if (a.type == VT::Null || b.type == VT::Null) {
        // Null makes the comparison unknown, but an array compares with nothing.
        if (a.type == VT::Array || b.type == VT::Array) Raise(kErrTypeMismatch);
        return Value::NullV();
    }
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

// The subtype of And, Or, Xor, Eqv, Imp on numbers: Byte for two Bytes, Integer for
// Integers and Booleans, else Long (Empty counts as a Long).
Value bitResult(std::int32_t r, const Value &a, const Value &b)
{
    auto rank = [](VT t) {
        switch (t) {
        case VT::Byte: return 1;
        case VT::Boolean:
        case VT::Integer: return 2;
        default: return 3;
        }
    };
    const int top = std::max(rank(a.type), rank(b.type));
    if (top == 1) return Value::ByteV(r & 0xFF);
    if (top == 2) return Value::Int(static_cast<std::int16_t>(r));
    return Value::Lng(r);
}

} // namespace

Value Logical(Op op, const Value &a, const Value &b)
{
    if (a.type == VT::Null || b.type == VT::Null) {
        // Null is unknown: a result that the known side decides alone is that result.
        const bool nullLeft = a.type == VT::Null;
        const Value &other = nullLeft ? b : a;
        if (other.type == VT::Null) return Value::NullV();
        if (other.type == VT::Boolean) {
            const bool x = other.b;
            if (op == Op::And && !x) return Value::Bool(false);
            if (op == Op::Or && x) return Value::Bool(true);
            if (op == Op::Imp && ((nullLeft && x) || (!nullLeft && !x))) return Value::Bool(true);
            return Value::NullV();
        }
        const std::int32_t x = ToLong(other);
        if (op == Op::And && x == 0) return bitResult(0, other, other);
        if (op == Op::Or && x == -1) return bitResult(-1, other, other);
        if (op == Op::Imp) {
            if (nullLeft) return x == -1 ? bitResult(-1, other, other) : Value::NullV();
            // A number implying Null keeps the bits its own complement sets; only all bits
            // set leave the result unknown (CByte(170) Imp Null is the Byte 85).
            if (x == -1) return Value::NullV();
            return bitResult(~x, other, other);
        }
        return Value::NullV();
    }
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
    return bitResult(r, a, b);
}

namespace {

bool isNumberValue(const Value &v) { return v.IsNumericType() && v.type != VT::Boolean; }

} // namespace

// A comparison between a string and a number: a literal number compares numerically (a
// string that is not a number is a Type mismatch), a literal string compares as text;
// between variables the string is the greater (CompareValues).
void AdaptComparison(Value &a, Value &b, std::uint8_t literalSide)
{
    auto numeric = [](Value &s) {
        double d;
        if (!ParseNumber(s.s, d)) Raise(kErrTypeMismatch);
        s = Value::Dbl(d);
    };
    const bool la = literalSide & 1, lb = literalSide & 2;
    // A Boolean compares with a string as its text: "True" = True.
    if (a.type == VT::String && b.type == VT::Boolean) {
        b = Value::Str(ToStr(b));
        return;
    }
    if (b.type == VT::String && a.type == VT::Boolean) {
        a = Value::Str(ToStr(a));
        return;
    }
    if (a.type == VT::String && (isNumberValue(b) || b.type == VT::Date)) {
        if (lb) numeric(a);
        else if (la) b = Value::Str(ToStr(b));
    } else if (b.type == VT::String && (isNumberValue(a) || a.type == VT::Date)) {
        if (la) numeric(b);
        else if (lb) a = Value::Str(ToStr(a));
    }
}

Value Concat(Value a, const Value &b)
{
    if (a.type == VT::Null && b.type == VT::Null) return a;
    if ((a.type == VT::String && a.oddBytes) || (b.type == VT::String && b.oddBytes)) {
        // Byte strings join byte by byte: ChrB(65) & ChrB(66) is the two bytes "AB".
        QByteArray bytes = a.type == VT::String ? StringBytes(a) : StringBytes(Value::Str(ToStrOrEmpty(a)));
        const QByteArray more = b.type == VT::String ? StringBytes(b) : StringBytes(Value::Str(ToStrOrEmpty(b)));
        CheckStringLength((static_cast<std::int64_t>(bytes.size()) + more.size() + 1) / 2);
        bytes += more;
        return ByteString(bytes);
    }
    if (a.type == VT::String && b.type == VT::String) {
        CheckStringLength(static_cast<std::int64_t>(a.s.size()) + b.s.size());
        a.s += b.s;
        return a;
    }
    QString l = ToStrOrEmpty(a);
    const QString r = ToStrOrEmpty(b);
    CheckStringLength(static_cast<std::int64_t>(l.size()) + r.size());
    l += r;
    return Value::Str(std::move(l));
}

} // namespace vbs
