// VBScript's built-in functions and constants.
#include "VbAst.h"
#include "VbInterpreter.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

namespace vbs {

namespace {

using Args = std::vector<Value>;

QString str(const Args &a, size_t i) { return ToStr(a[i]); }
bool has(const Args &a, size_t i) { return a.size() > i && a[i].type != VT::Empty && !a[i].IsMissing(); }
int compareMode(const Args &a, size_t i) { return has(a, i) ? ToLong(a[i]) : 0; }
Qt::CaseSensitivity cs(int mode) { return mode == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive; }
void checkLength(std::int32_t n)
{
    if (n < 0) Raise(kErrInvalidCall);
}

// Functions that answer Null for a Null argument.
#define NULL_IN(i)                                                                                                     \
    if (a.size() > (i) && a[i].type == VT::Null) return Value::NullV()

Value fLen(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    if (a[0].type == VT::String && a[0].oddBytes) return Value::Lng(static_cast<std::int32_t>(a[0].s.size() - 1));
    return Value::Lng(static_cast<std::int32_t>(str(a, 0).size()));
}
Value fLeft(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const std::int32_t n = ToLong(a[1]);
    checkLength(n);
    return Value::Str(str(a, 0).left(n));
}
Value fRight(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const std::int32_t n = ToLong(a[1]);
    checkLength(n);
    return Value::Str(str(a, 0).right(n));
}
Value fMid(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const std::int32_t start = ToLong(a[1]);
    if (start < 1) Raise(5);
    const QString s = str(a, 0);
    if (a.size() > 2) {
        const std::int32_t n = ToLong(a[2]);
        checkLength(n);
        return Value::Str(s.mid(start - 1, n));
    }
    return Value::Str(s.mid(start - 1));
}
// The optional start of InStr and InStrB ([start,] s1, s2[, compare]): 1 when left out;
// `k` is set to where s1 is among the arguments.
std::int32_t OptionalStart(const Args &a, size_t &k)
{
    k = 0;
    if (a.size() < 3) return 1;
    k = 1;
    const std::int32_t start = a[0].IsMissing() ? 1 : ToLong(a[0]);
    if (start < 1) Raise(kErrInvalidCall);
    return start;
}
Value fInStr(TVbInterpreter &, Args &a)
{
    size_t k = 0;
    const std::int32_t start = OptionalStart(a, k);
    if (a[k].type == VT::Null || a[k + 1].type == VT::Null) return Value::NullV();
    const QString s = str(a, k), t = str(a, k + 1);
    if (start > s.size()) return Value::Lng(0);
    if (t.isEmpty()) return Value::Lng(start);
    const auto at = s.indexOf(t, start - 1, cs(compareMode(a, k + 2)));
    return Value::Lng(static_cast<std::int32_t>(at + 1));
}
Value fInStrRev(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    NULL_IN(1);
    const QString s = str(a, 0), t = str(a, 1);
    std::int32_t start = a.size() > 2 ? ToLong(a[2]) : -1;
    if (start == 0 || start < -1) Raise(5);
    if (start == -1) start = static_cast<std::int32_t>(s.size());
    if (start > s.size()) return Value::Lng(0);
    if (t.isEmpty()) return Value::Lng(start);
    const auto at = s.left(start).lastIndexOf(t, -1, cs(compareMode(a, 3)));
    return Value::Lng(static_cast<std::int32_t>(at + 1));
}
Value fLCase(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    return Value::Str(str(a, 0).toLower());
}
Value fUCase(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    return Value::Str(str(a, 0).toUpper());
}
QString trimChars(const QString &s, bool left, bool right)
{
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == QLatin1Char(' ')) ++b;
    if (right)
        while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}
Value fTrim(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    return Value::Str(trimChars(str(a, 0), true, true));
}
Value fLTrim(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    return Value::Str(trimChars(str(a, 0), true, false));
}
Value fRTrim(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    return Value::Str(trimChars(str(a, 0), false, true));
}
Value fReplace(TVbInterpreter &, Args &a)
{
    QString s = str(a, 0); // Null is an invalid use of Null here
    const QString find = str(a, 1), with = str(a, 2);
    const std::int32_t start = has(a, 3) ? ToLong(a[3]) : 1;
    std::int32_t count = has(a, 4) ? ToLong(a[4]) : -1;
    if (start < 1 || count < -1) Raise(5);
    s = s.mid(start - 1);
    if (find.isEmpty() || count == 0) return Value::Str(s);
    const auto sens = cs(compareMode(a, 5));
    QString out;
    qsizetype from = 0;
    while (count != 0) {
        const auto at = s.indexOf(find, from, sens);
        if (at < 0) break;
        out += s.mid(from, at - from) + with;
        CheckStringLength(out.size());
        from = at + find.size();
        if (count > 0) --count;
    }
    return Value::Str(out + s.mid(from));
}
Value fSpace(TVbInterpreter &, Args &a)
{
    const std::int32_t n = ToLong(a[0]);
    CheckStringLength(n);
    return Value::Str(QString(n, QLatin1Char(' ')));
}
Value fString(TVbInterpreter &, Args &a)
{
    NULL_IN(1);
    const std::int32_t n = ToLong(a[0]);
    CheckStringLength(n);
    QChar c;
    if (a[1].type == VT::String) {
        if (a[1].s.isEmpty()) Raise(5);
        c = a[1].s[0];
    } else {
        c = QChar(static_cast<char16_t>(ToLong(a[1]) & 0xFFFF));
    }
    return Value::Str(QString(n, c));
}
Value fStrReverse(TVbInterpreter &, Args &a)
{
    QString s = str(a, 0); // Null is an invalid use of Null here
    std::reverse(s.begin(), s.end());
    return Value::Str(s);
}
Value fStrComp(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    NULL_IN(1);
    const int c = str(a, 0).compare(str(a, 1), cs(compareMode(a, 2)));
    return Value::Int(c < 0 ? -1 : c > 0 ? 1 : 0);
}
Value fAsc(TVbInterpreter &, Args &a)
{
    const QString s = str(a, 0);
    if (s.isEmpty()) Raise(5);
    return Value::Number(s[0].unicode());
}
// AscW answers an Integer: the UTF-16 unit as a signed 16-bit number (AscW(ChrW(65535)) is -1).
Value fAscW(TVbInterpreter &, Args &a)
{
    const QString s = str(a, 0);
    if (s.isEmpty()) Raise(5);
    return Value::Int(static_cast<std::int16_t>(s[0].unicode()));
}
// Chr takes the codes of a single-byte character set, 0 to 255; ChrW any UTF-16 unit,
// from -32768 (the same as 32768) to 65535.
Value fChr(TVbInterpreter &, Args &a)
{
    const std::int32_t c = ToLong(a[0]);
    if (c < 0 || c > 255) Raise(kErrInvalidCall);
    return Value::Str(QString(QChar(static_cast<char16_t>(c))));
}
Value fChrW(TVbInterpreter &, Args &a)
{
    const std::int32_t c = ToLong(a[0]);
    if (c < -32768 || c > 65535) Raise(kErrInvalidCall);
    return Value::Str(QString(QChar(static_cast<char16_t>(c & 0xFFFF))));
}
Value fSplit(TVbInterpreter &, Args &a)
{
    const QString s = str(a, 0);
    const QString sep = a.size() > 1 ? str(a, 1) : QStringLiteral(" ");
    // The count of substrings: -1 all of them, 0 none.
    const std::int32_t limit = has(a, 2) ? ToLong(a[2]) : -1;
    if (limit < -1) Raise(kErrInvalidCall);
    const auto sens = cs(compareMode(a, 3));
    std::vector<QString> parts;
    if (!s.isEmpty() && limit != 0) {
        if (sep.isEmpty()) {
            parts.push_back(s);
        } else {
            qsizetype from = 0;
            for (;;) {
                if (limit > 0 && static_cast<std::int32_t>(parts.size()) == limit - 1) break;
                const auto at = s.indexOf(sep, from, sens);
                if (at < 0) break;
                parts.push_back(s.mid(from, at - from));
                from = at + sep.size();
            }
            parts.push_back(s.mid(from));
        }
    }
    auto arr = TVbArray::Make({static_cast<std::int32_t>(parts.size()) - 1});
    for (size_t i = 0; i < parts.size(); ++i) arr->data[i] = Value::Str(parts[i]);
    return Value::Arr(std::move(arr));
}
const TVbArray &arrayArg(const Value &v)
{
    if (v.type != VT::Array) Raise(kErrTypeMismatch);
    return *v.array();
}
Value fJoin(TVbInterpreter &, Args &a)
{
    if (a[0].type == VT::Null) Raise(kErrInvalidNull);
    const TVbArray &arr = arrayArg(a[0]);
    if (arr.upper.size() > 1) Raise(5);
    const QString sep = a.size() > 1 ? str(a, 1) : QStringLiteral(" ");
    QString out;
    for (size_t i = 0; i < arr.data.size(); ++i) {
        if (i) out += sep;
        out += ToStrOrEmpty(arr.data[i]);
        CheckStringLength(out.size());
    }
    return Value::Str(out);
}
Value fArray(TVbInterpreter &, Args &a)
{
    auto arr = TVbArray::Make({static_cast<std::int32_t>(a.size()) - 1});
    for (size_t i = 0; i < a.size(); ++i) AssignValue(arr->data[i], a[i]);
    return Value::Arr(std::move(arr));
}
Value bound(Args &a, bool upper)
{
    const TVbArray &arr = arrayArg(a[0]);
    const std::int32_t dim = a.size() > 1 ? ToLong(a[1]) : 1;
    if (dim < 1 || static_cast<size_t>(dim) > arr.upper.size()) Raise(9);
    return Value::Lng(upper ? arr.upper[static_cast<size_t>(dim - 1)] : 0);
}
Value fUBound(TVbInterpreter &, Args &a) { return bound(a, true); }
Value fLBound(TVbInterpreter &, Args &a) { return bound(a, false); }
Value fFilter(TVbInterpreter &, Args &a)
{
    if (a[0].type == VT::Null) Raise(kErrInvalidNull);
    const TVbArray &arr = arrayArg(a[0]);
    const QString match = str(a, 1);
    const bool include = a.size() > 2 ? ToBool(a[2]) : true;
    const auto sens = cs(compareMode(a, 3));
    std::vector<Value> kept;
    for (const Value &v : arr.data)
        if (ToStrOrEmpty(v).contains(match, sens) == include) kept.push_back(Value::Str(ToStrOrEmpty(v)));
    auto out = TVbArray::Make({static_cast<std::int32_t>(kept.size()) - 1});
    out->data = std::move(kept);
    return Value::Arr(std::move(out));
}

// ---- conversions ----
Value fCStr(TVbInterpreter &, Args &a) { return Value::Str(ToStr(a[0])); }
Value fCInt(TVbInterpreter &, Args &a) { return Value::Int(ToInteger(a[0])); }
Value fCLng(TVbInterpreter &, Args &a) { return Value::Lng(ToLong(a[0])); }
Value fCByte(TVbInterpreter &, Args &a)
{
    if (a[0].type == VT::Boolean) return Value::ByteV(a[0].b ? 255 : 0); // True's bits
    const std::int32_t v = ToLong(a[0]);
    if (v < 0 || v > 255) Raise(kErrOverflow);
    return Value::ByteV(v);
}
Value fCDbl(TVbInterpreter &, Args &a) { return Value::Dbl(ToDouble(a[0])); }
Value fCSng(TVbInterpreter &, Args &a)
{
    const double d = ToDouble(a[0]);
    if (std::isfinite(d) && std::fabs(d) > 3.402823466e38) Raise(kErrOverflow);
    return Value::Sng(d);
}
Value fCCur(TVbInterpreter &, Args &a) { return Value::Cur(ToDouble(a[0])); }
Value fCBool(TVbInterpreter &, Args &a) { return Value::Bool(ToBool(a[0])); }
Value fCDate(TVbInterpreter &, Args &a)
{
    if (a[0].type == VT::String) {
        double d;
        if (!ParseDate(a[0].s, d) && !ParseNumber(a[0].s, d)) Raise(kErrTypeMismatch);
        return Value::DateV(CheckDate(d));
    }
    return Value::DateV(CheckDate(ToDouble(a[0])));
}
Value fHex(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const std::int32_t v = ToLong(a[0]);
    const std::uint32_t u = a[0].type == VT::Integer ? static_cast<std::uint16_t>(v) : static_cast<std::uint32_t>(v);
    return Value::Str(QString::number(u, 16).toUpper());
}
Value fOct(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const std::int32_t v = ToLong(a[0]);
    const std::uint32_t u = a[0].type == VT::Integer ? static_cast<std::uint16_t>(v) : static_cast<std::uint32_t>(v);
    return Value::Str(QString::number(u, 8));
}

// ---- math ----
Value numberLike(const Value &src, double r)
{
    switch (src.type) {
    case VT::Byte:
        if (r >= 0 && r <= 255) return Value::ByteV(static_cast<std::int32_t>(r));
        return Value::Number(static_cast<std::int64_t>(r));
    case VT::Integer:
    case VT::Long:
    case VT::Boolean:
    case VT::Empty: return Value::Number(static_cast<std::int64_t>(r));
    case VT::Single: return Value::Sng(r);
    case VT::Currency: return Value::Cur(r);
    default: return Value::Dbl(r);
    }
}
Value fInt(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    return numberLike(a[0], std::floor(ToDouble(a[0])));
}
Value fFix(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    return numberLike(a[0], std::trunc(ToDouble(a[0])));
}
Value fAbs(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    return numberLike(a[0], std::fabs(ToDouble(a[0])));
}
Value fSgn(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const double d = ToDouble(a[0]);
    return Value::Int(d > 0 ? 1 : d < 0 ? -1 : 0);
}
Value fSqr(TVbInterpreter &, Args &a)
{
    const double d = ToDouble(a[0]);
    if (d < 0) Raise(5);
    return Value::Dbl(std::sqrt(d));
}
Value fLog(TVbInterpreter &, Args &a)
{
    const double d = ToDouble(a[0]);
    if (d <= 0) Raise(5);
    return Value::Dbl(std::log(d));
}
Value fExp(TVbInterpreter &, Args &a) { return Value::Dbl(std::exp(ToDouble(a[0]))); }
Value fSin(TVbInterpreter &, Args &a) { return Value::Dbl(std::sin(ToDouble(a[0]))); }
Value fCos(TVbInterpreter &, Args &a) { return Value::Dbl(std::cos(ToDouble(a[0]))); }
Value fTan(TVbInterpreter &, Args &a) { return Value::Dbl(std::tan(ToDouble(a[0]))); }
Value fAtn(TVbInterpreter &, Args &a) { return Value::Dbl(std::atan(ToDouble(a[0]))); }
Value fRound(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const double d = ToDouble(a[0]);
    const std::int32_t places = has(a, 1) ? ToLong(a[1]) : 0;
    if (places < 0 || places > 22) Raise(kErrInvalidCall);
    if (a[0].type == VT::Boolean) return a[0]; // Round(True, 1) stays True
    const double scale = std::pow(10.0, places);
    const double r = std::nearbyint(d * scale) / scale;
    return places == 0 ? numberLike(a[0].type == VT::Double || a[0].type == VT::String ? Value::Dbl(0) : a[0], r)
                       : Value::Dbl(r);
}
// Rnd's generator: a 24-bit linear congruential sequence. A negative argument seeds it from
// the number's single-precision bits, 0 repeats the last number.
float rndValue(std::uint32_t seed) { return static_cast<float>(seed) / 16777216.0F; }
std::uint32_t rndNext(std::uint32_t seed) { return (seed * 0x43FD43FDU + 0xC39EC3U) & 0xFFFFFFU; }
Value fRnd(TVbInterpreter &in, Args &a)
{
    if (has(a, 0)) {
        const double d = ToDouble(a[0]);
        // The argument is a Single, as CSng makes it.
        if (std::isfinite(d) && std::fabs(d) > 3.402823466e38) Raise(kErrOverflow);
        if (d == 0) return Value::Sng(rndValue(in.RndSeed));
        if (d < 0) {
            const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(d));
            in.RndSeed = ((bits & 0xFFFFFFU) + (bits >> 24)) & 0xFFFFFFU;
        }
    }
    in.RndSeed = rndNext(in.RndSeed);
    return Value::Sng(rndValue(in.RndSeed));
}
// Randomize mixes the high half of the number's double bits (the clock's seconds without
// one) into the middle of the state; the state's low byte stays.
Value fRandomize(TVbInterpreter &in, Args &a)
{
    double seed;
    if (has(a, 0)) {
        seed = ToDouble(a[0]);
    } else {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        seed = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count() % 86400000000LL) /
               1e6;
    }
    auto high = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(seed) >> 32);
    high ^= high >> 16;
    in.RndSeed = ((high & 0xFFFFU) << 8) | (in.RndSeed & 0xFFU);
    return Value();
}

// ---- inspection ----
Value fIsNumeric(TVbInterpreter &, Args &a)
{
    const Value &v = a[0];
    if (v.type == VT::String) {
        double d;
        return Value::Bool(ParseNumber(v.s, d));
    }
    return Value::Bool(v.IsNumericType() || v.type == VT::Empty);
}
Value fIsEmpty(TVbInterpreter &, Args &a) { return Value::Bool(a[0].type == VT::Empty); }
Value fIsNull(TVbInterpreter &, Args &a) { return Value::Bool(a[0].type == VT::Null); }
Value fIsArray(TVbInterpreter &, Args &a) { return Value::Bool(a[0].type == VT::Array); }
Value fIsObject(TVbInterpreter &, Args &a) { return Value::Bool(a[0].type == VT::Object); }
Value fIsDate(TVbInterpreter &, Args &a)
{
    if (a[0].type == VT::Date) return Value::Bool(true);
    double d;
    return Value::Bool(a[0].type == VT::String && ParseDate(a[0].s, d));
}
Value fTypeName(TVbInterpreter &, Args &a) { return Value::Str(TypeNameOf(a[0])); }
Value fVarType(TVbInterpreter &, Args &a) { return Value::Int(VarTypeOf(a[0])); }

// ---- dates and times ----
double nowValue()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return DateSerial(d.year(), d.month(), d.day()) + TimeSerial(t.hour(), t.minute(), t.second());
}
double dateArg(const Value &v)
{
    if (v.type == VT::String) {
        double d;
        if (!ParseDate(v.s, d)) Raise(kErrTypeMismatch);
        return CheckDate(d);
    }
    return CheckDate(ToDouble(v));
}
Value fNow(TVbInterpreter &, Args &) { return Value::DateV(nowValue()); }
Value fDate(TVbInterpreter &, Args &) { return Value::DateV(std::floor(nowValue())); }
Value fTime(TVbInterpreter &, Args &)
{
    const double n = nowValue();
    return Value::DateV(n - std::floor(n));
}
Value fTimer(TVbInterpreter &, Args &)
{
    // Seconds since midnight as a Single, as the desktop hosts answer it.
    const QTime t = QTime::currentTime();
    return Value::Sng(t.msecsSinceStartOfDay() / 1000.0);
}
Value datePart(Args &a, int which)
{
    NULL_IN(0);
    int p[6];
    SplitDate(dateArg(a[0]), p[0], p[1], p[2], p[3], p[4], p[5]);
    return Value::Int(p[which]);
}
Value fYear(TVbInterpreter &, Args &a) { return datePart(a, 0); }
Value fMonth(TVbInterpreter &, Args &a) { return datePart(a, 1); }
Value fDay(TVbInterpreter &, Args &a) { return datePart(a, 2); }
Value fHour(TVbInterpreter &, Args &a) { return datePart(a, 3); }
Value fMinute(TVbInterpreter &, Args &a) { return datePart(a, 4); }
Value fSecond(TVbInterpreter &, Args &a) { return datePart(a, 5); }
int weekdayOf(double date, int firstDay)
{
    // 30 December 1899 was a Saturday (7 with Sunday first).
    const long long days = static_cast<long long>(std::trunc(date));
    const int sundayBased = static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
    return ((sundayBased - firstDay) % 7 + 7) % 7 + 1;
}
Value fWeekday(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const int first = has(a, 1) ? ToLong(a[1]) : 1;
    if (first < 0 || first > 7) Raise(5);
    return Value::Int(weekdayOf(dateArg(a[0]), first == 0 ? 1 : first));
}
Value fDateSerial(TVbInterpreter &, Args &a)
{
    return Value::DateV(DateSerial(ToLong(a[0]), ToLong(a[1]), ToLong(a[2])));
}
Value fTimeSerial(TVbInterpreter &, Args &a)
{
    return Value::DateV(TimeSerial(ToLong(a[0]), ToLong(a[1]), ToLong(a[2])));
}
Value fDateValue(TVbInterpreter &, Args &a) { return Value::DateV(std::trunc(dateArg(a[0]))); }
Value fTimeValue(TVbInterpreter &, Args &a)
{
    const double d = dateArg(a[0]);
    return Value::DateV(std::fabs(d - std::trunc(d)));
}
int intervalOf(const QString &s)
{
    static const char *names[] = {"yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s"};
    for (int i = 0; i < 10; ++i)
        if (s.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return i;
    Raise(5);
}
Value fDateAdd(TVbInterpreter &, Args &a)
{
    const int iv = intervalOf(str(a, 0));
    const std::int32_t n = ToLong(a[1]);
    const double d = dateArg(a[2]);
    int y, mo, dd, h, mi, s;
    SplitDate(d, y, mo, dd, h, mi, s);
    const double time = std::fabs(d - std::trunc(d));
    // The result counts from the same instant on a straight line of days; beyond the
    // calendar it is refused.
    auto result = [](double days) {
        const double date = DateFromLinear(days);
        if (!IsDateInRange(date)) Raise(kErrInvalidCall);
        return Value::DateV(date);
    };
    const double at = DateToLinear(d);
    switch (iv) {
    case 0:
    case 1:
    case 2: {
        const long long months = iv == 0 ? n * 12LL : iv == 1 ? n * 3LL : n;
        long long ny = y, nm = mo + months;
        ny += (nm - 1) >= 0 ? (nm - 1) / 12 : -((12 - nm) / 12);
        nm = ((nm - 1) % 12 + 12) % 12 + 1;
        if (ny < 100 || ny > 9999) Raise(kErrInvalidCall);
        const int dim = QDate(static_cast<int>(ny), static_cast<int>(nm), 1).daysInMonth();
        return result(DateSerial(static_cast<int>(ny), static_cast<int>(nm), std::min(dd, dim)) + time);
    }
    case 3:
    case 4:
    case 5: return result(at + n);
    case 6: return result(at + 7.0 * n);
    case 7: return result(at + n / 24.0);
    case 8: return result(at + n / 1440.0);
    default: return result(at + n / 86400.0);
    }
}
int firstDayArg(const Args &a, size_t i)
{
    const int first = has(a, i) ? ToLong(a[i]) : 1;
    if (first < 0 || first > 7) Raise(kErrInvalidCall);
    return first == 0 ? 1 : first;
}
// The first day of the week that holds `date`, weeks starting on `firstDay` (1 Sunday).
long long weekStart(double date, int firstDay)
{
    return static_cast<long long>(std::trunc(date)) - (weekdayOf(date, firstDay) - 1);
}
Value fDateDiff(TVbInterpreter &, Args &a)
{
    const int iv = intervalOf(str(a, 0));
    if (a[1].type == VT::Null || a[2].type == VT::Null) return Value::NullV();
    const double d1 = dateArg(a[1]), d2 = dateArg(a[2]);
    const int first = firstDayArg(a, 3);
    int y1, m1, dd1, h1, mi1, s1, y2, m2, dd2, h2, mi2, s2;
    SplitDate(d1, y1, m1, dd1, h1, mi1, s1);
    SplitDate(d2, y2, m2, dd2, h2, mi2, s2);
    auto secs = [](double d) { return static_cast<long long>(std::llround(DateToLinear(d) * 86400.0)); };
    auto floorDiv = [](long long x, long long unit) { return x / unit - (x % unit < 0 ? 1 : 0); };
    long long r = 0;
    switch (iv) {
    case 0: r = y2 - y1; break;
    case 1: r = (y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3); break;
    case 2: r = (y2 * 12 + m2) - (y1 * 12 + m1); break;
    case 3:
    case 4: r = static_cast<long long>(std::trunc(d2)) - static_cast<long long>(std::trunc(d1)); break;
    case 5: r = (static_cast<long long>(std::trunc(d2)) - static_cast<long long>(std::trunc(d1))) / 7; break;
    case 6: r = (weekStart(d2, first) - weekStart(d1, first)) / 7; break;
    case 7: r = floorDiv(secs(d2), 3600) - floorDiv(secs(d1), 3600); break;
    case 8: r = floorDiv(secs(d2), 60) - floorDiv(secs(d1), 60); break;
    default: r = secs(d2) - secs(d1); break;
    }
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        Raise(kErrOverflow);
    return Value::Lng(static_cast<std::int32_t>(r));
}
Value fMonthName(TVbInterpreter &, Args &a)
{
    const std::int32_t m = ToLong(a[0]);
    if (m < 1 || m > 12) Raise(5);
    static const char *names[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    QString n = QLatin1String(names[m - 1]);
    if (a.size() > 1 && ToBool(a[1])) n = n.left(3);
    return Value::Str(n);
}
Value fWeekdayName(TVbInterpreter &, Args &a)
{
    const std::int32_t w = ToLong(a[0]);
    if (w < 1 || w > 7) Raise(5);
    static const char *names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const int first = firstDayArg(a, 2);
    QString n = QLatin1String(names[(w - 1 + first - 1) % 7]);
    if (a.size() > 1 && ToBool(a[1])) n = n.left(3);
    return Value::Str(n);
}
Value fFormatDateTime(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const double d = dateArg(a[0]);
    const std::int32_t f = a.size() > 1 ? ToLong(a[1]) : 0;
    int y, mo, dd, h, mi, s;
    SplitDate(d, y, mo, dd, h, mi, s);
    switch (f) {
    case 0: return Value::Str(FormatDate(d));
    case 1: {
        static const char *days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        static const char *months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
        return Value::Str(QStringLiteral("%1, %2 %3, %4")
                              .arg(QLatin1String(days[weekdayOf(d, 1) - 1]), QLatin1String(months[mo - 1]))
                              .arg(dd)
                              .arg(y));
    }
    case 2: return Value::Str(FormatShortDate(y, mo, dd));
    case 3: return Value::Str(FormatLongTime(h, mi, s));
    case 4: return Value::Str(QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(mi, 2, 10, QLatin1Char('0')));
    default: Raise(5);
    }
}
// Formats with the locale's separators: digits after the point (-1 default 2),
// a leading zero (tristate), parentheses for negatives, digit grouping.
QString formatNumberText(double d, const Args &a, size_t first)
{
    std::int32_t digits = has(a, first) ? ToLong(a[first]) : -1;
    if (digits < -1 || digits > 255) Raise(kErrInvalidCall);
    if (digits == -1) digits = 2;
    auto tristate = [&](size_t i, bool byDefault) {
        if (!has(a, i)) return byDefault;
        const std::int32_t t = ToLong(a[i]);
        if (t == -2) return byDefault;
        return t != 0;
    };
    const bool leading = tristate(first + 1, true);
    const bool parens = tristate(first + 2, false);
    const bool group = tristate(first + 3, true);
    if (!std::isfinite(d)) Raise(kErrOverflow);
    const TVbLocaleFormat &lf = LocaleFormat();
    QString s = QString::number(std::fabs(d), 'f', digits);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? s : s.left(dot);
    const QString frac = dot < 0 ? QString() : lf.decimal + s.mid(dot + 1);
    if (group)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, lf.group);
    if (!leading && whole == QLatin1String("0") && !frac.isEmpty()) whole.clear();
    const bool negative = d < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const QString body = whole + frac;
    if (!negative) return body;
    return parens ? QLatin1Char('(') + body + QLatin1Char(')') : QLatin1Char('-') + body;
}
Value fFormatNumber(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    return Value::Str(formatNumberText(ToDouble(a[0]), a, 1));
}
Value fFormatCurrency(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const QString t = formatNumberText(ToDouble(a[0]), a, 1);
    const TVbLocaleFormat &lf = LocaleFormat();
    const QString symbol = QString::fromUtf8(lf.currency);
    if (lf.currencyAfter) {
        // "1.234,57 €", "-1.234,57 €", "(1.234,57 €)"
        if (t.startsWith(QLatin1Char('(')))
            return Value::Str(t.chopped(1) + QLatin1Char(' ') + symbol + QLatin1Char(')'));
        return Value::Str(t + QLatin1Char(' ') + symbol);
    }
    if (t.startsWith(QLatin1Char('('))) return Value::Str(QLatin1Char('(') + symbol + t.mid(1));
    if (t.startsWith(QLatin1Char('-'))) return Value::Str(QLatin1Char('-') + symbol + t.mid(1));
    return Value::Str(symbol + t);
}
Value fFormatPercent(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const QString t = formatNumberText(ToDouble(a[0]) * 100.0, a, 1);
    if (t.endsWith(QLatin1Char(')'))) return Value::Str(t.left(t.size() - 1) + QStringLiteral("%)"));
    return Value::Str(t + QLatin1Char('%'));
}

// Week of the year: vbFirstJan1 (1, the default), vbFirstFourDays (2), vbFirstFullWeek (3).
int weekOfYear(double date, int firstDay, int firstWeek)
{
    int y, mo, d, h, mi, s;
    SplitDate(date, y, mo, d, h, mi, s);
    auto week1Start = [&](int year) {
        const double jan1 = DateSerial(year, 1, 1);
        const long long start = weekStart(jan1, firstDay);
        const long long daysBefore = static_cast<long long>(jan1) - start; // days of that week in the old year
        if (firstWeek == 2 && daysBefore > 3) return start + 7;
        if (firstWeek == 3 && daysBefore > 0) return start + 7;
        return start;
    };
    long long start = week1Start(y);
    const long long day = static_cast<long long>(std::trunc(date));
    if (day < start) start = week1Start(y - 1);
    else if (firstWeek != 1 && day >= week1Start(y + 1)) return 1;
    return static_cast<int>((day - start) / 7 + 1);
}
Value fDatePart(TVbInterpreter &, Args &a)
{
    const int iv = intervalOf(str(a, 0));
    if (a[1].type == VT::Null) return Value::NullV();
    const double d = dateArg(a[1]);
    const int first = firstDayArg(a, 2);
    const int firstWeek = has(a, 3) ? ToLong(a[3]) : 1;
    if (firstWeek < 0 || firstWeek > 3) Raise(kErrInvalidCall);
    int y, mo, dd, h, mi, s;
    SplitDate(d, y, mo, dd, h, mi, s);
    switch (iv) {
    case 0: return Value::Int(y);
    case 1: return Value::Int((mo - 1) / 3 + 1);
    case 2: return Value::Int(mo);
    case 3: return Value::Int(static_cast<int>(std::trunc(d) - DateSerial(y, 1, 1)) + 1);
    case 4: return Value::Int(dd);
    case 5: return Value::Int(weekdayOf(d, first));
    case 6: return Value::Int(weekOfYear(d, first, firstWeek == 0 ? 1 : firstWeek));
    case 7: return Value::Int(h);
    case 8: return Value::Int(mi);
    default: return Value::Int(s);
    }
}

// ---- text encodings ----
Value fEscape(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const QString s = str(a, 0);
    CheckStringLength(static_cast<std::int64_t>(s.size()) * 6);
    QString out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '@' || u == '*' ||
            u == '_' || u == '+' || u == '-' || u == '.' || u == '/')
            out += c;
        else if (u < 256) out += QLatin1Char('%') + QStringLiteral("%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else out += QStringLiteral("%u") + QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0')).toUpper();
    }
    return Value::Str(out);
}
Value fUnescape(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const QString s = str(a, 0);
    QString out;
    auto hexAt = [&](qsizetype at, int n, char16_t &v) {
        if (at + n > s.size()) return false;
        bool ok = false;
        v = static_cast<char16_t>(s.mid(at, n).toUInt(&ok, 16));
        return ok;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t v;
        if (s[i] == QLatin1Char('%')) {
            if (i + 1 < s.size() && (s[i + 1] == QLatin1Char('u') || s[i + 1] == QLatin1Char('U')) &&
                hexAt(i + 2, 4, v)) {
                out += QChar(v);
                i += 5;
                continue;
            }
            if (hexAt(i + 1, 2, v)) {
                out += QChar(v);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return Value::Str(out);
}
Value fRGB(TVbInterpreter &, Args &a)
{
    std::int32_t c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = ToLong(a[static_cast<size_t>(i)]);
        if (c[i] < 0) Raise(kErrInvalidCall);
        c[i] = std::min(c[i], 255);
    }
    return Value::Lng(c[0] + c[1] * 256 + c[2] * 65536);
}

// ---- byte functions: a string as its bytes, two for each UTF-16 unit ----
QByteArray bytesArg(const Args &a, size_t i)
{
    return a[i].type == VT::String ? StringBytes(a[i]) : StringBytes(Value::Str(ToStr(a[i])));
}
Value fLenB(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    return Value::Lng(static_cast<std::int32_t>(bytesArg(a, 0).size()));
}
Value fMidB(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const std::int32_t start = ToLong(a[1]);
    if (start < 1) Raise(kErrInvalidCall);
    const QByteArray b = bytesArg(a, 0);
    if (has(a, 2)) {
        const std::int32_t n = ToLong(a[2]);
        checkLength(n);
        return ByteString(b.mid(start - 1, n));
    }
    return ByteString(b.mid(start - 1));
}
Value fLeftB(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const std::int32_t n = ToLong(a[1]);
    checkLength(n);
    return ByteString(bytesArg(a, 0).left(n));
}
Value fRightB(TVbInterpreter &, Args &a)
{
    NULL_IN(0);
    const std::int32_t n = ToLong(a[1]);
    checkLength(n);
    return ByteString(bytesArg(a, 0).right(n));
}
Value fAscB(TVbInterpreter &, Args &a)
{
    const QByteArray b = bytesArg(a, 0);
    if (b.isEmpty()) Raise(kErrInvalidCall);
    return Value::Int(static_cast<unsigned char>(b[0]));
}
Value fChrB(TVbInterpreter &, Args &a)
{
    const std::int32_t c = ToLong(a[0]);
    if (c < 0 || c > 255) Raise(kErrInvalidCall);
    return ByteString(QByteArray(1, static_cast<char>(c)));
}
// InStrB([start,] s1, s2[, compare]): the byte position of s2 in s1, from 1; 0 when it is
// not there.
Value fInStrB(TVbInterpreter &, Args &a)
{
    size_t k = 0;
    const std::int32_t start = OptionalStart(a, k);
    if (a[k].type == VT::Null || a[k + 1].type == VT::Null) return Value::NullV();
    const QByteArray s = bytesArg(a, k), t = bytesArg(a, k + 1);
    if (start > s.size()) return Value::Lng(0);
    if (t.isEmpty()) return Value::Lng(start);
    return Value::Lng(static_cast<std::int32_t>(s.indexOf(t, start - 1) + 1));
}

// ---- the engine ----
Value fScriptEngine(TVbInterpreter &, Args &) { return Value::Str(QStringLiteral("VBScript")); }
Value fScriptEngineMajorVersion(TVbInterpreter &, Args &) { return Value::Lng(5); }
Value fScriptEngineMinorVersion(TVbInterpreter &, Args &) { return Value::Lng(8); }
Value fScriptEngineBuildVersion(TVbInterpreter &, Args &) { return Value::Lng(16384); }
// The locale identifiers SetLocale knows, with their tags.
constexpr std::pair<std::int32_t, const char *> kLocales[] = {
    {1025, "ar-sa"}, {1026, "bg-bg"}, {1027, "ca-es"}, {1028, "zh-tw"},        {1029, "cs-cz"},  {1030, "da-dk"},
    {1031, "de-de"}, {1032, "el-gr"}, {1033, "en-us"}, {1034, "es-es_tradnl"}, {1035, "fi-fi"},  {1036, "fr-fr"},
    {1037, "he-il"}, {1038, "hu-hu"}, {1039, "is-is"}, {1040, "it-it"},        {1041, "ja-jp"},  {1042, "ko-kr"},
    {1043, "nl-nl"}, {1044, "nb-no"}, {1045, "pl-pl"}, {1046, "pt-br"},        {1048, "ro-ro"},  {1049, "ru-ru"},
    {1050, "hr-hr"}, {1051, "sk-sk"}, {1052, "sq-al"}, {1053, "sv-se"},        {1054, "th-th"},  {1055, "tr-tr"},
    {1056, "ur-pk"}, {1057, "id-id"}, {1058, "uk-ua"}, {1059, "be-by"},        {1060, "sl-si"},  {1061, "et-ee"},
    {1062, "lv-lv"}, {1063, "lt-lt"}, {1065, "fa-ir"}, {1066, "vi-vn"},        {1067, "hy-am"},  {1069, "eu-es"},
    {1071, "mk-mk"}, {1078, "af-za"}, {1079, "ka-ge"}, {1080, "fo-fo"},        {1081, "hi-in"},  {1086, "ms-my"},
    {1087, "kk-kz"}, {1089, "sw-ke"}, {1110, "gl-es"}, {1124, "fil-ph"},       {2052, "zh-cn"},  {2055, "de-ch"},
    {2057, "en-gb"}, {2058, "es-mx"}, {2060, "fr-be"}, {2064, "it-ch"},        {2067, "nl-be"},  {2068, "nn-no"},
    {2070, "pt-pt"}, {2077, "sv-fi"}, {3076, "zh-hk"}, {3079, "de-at"},        {3081, "en-au"},  {3082, "es-es"},
    {3084, "fr-ca"}, {4100, "zh-sg"}, {4103, "de-lu"}, {4105, "en-ca"},        {4108, "fr-ch"},  {5129, "en-nz"},
    {5132, "fr-lu"}, {6153, "en-ie"}, {7177, "en-za"}, {11274, "es-ar"},       {16393, "en-in"},
};
constexpr std::int32_t kDefaultLocale = 1033;

// The identifier of a locale given by number or tag ("de-DE", "de_de"); 0 and "" are the
// default; -1 for one that is not known.
std::int32_t localeId(const Value &v)
{
    std::int32_t id;
    if (v.type == VT::String) {
        QString tag = v.s.trimmed().toLower();
        tag.replace(QLatin1Char('_'), QLatin1Char('-'));
        if (tag.isEmpty()) return kDefaultLocale;
        double number;
        if (!ParseNumber(tag, number)) {
            for (const auto &[lcid, name] : kLocales)
                if (tag == QLatin1String(name).toString().replace(QLatin1Char('_'), QLatin1Char('-'))) return lcid;
            return -1;
        }
        id = ToLong(Value::Dbl(number));
    } else {
        id = ToLong(v);
    }
    if (id == 0) return kDefaultLocale;
    for (const auto &entry : kLocales)
        if (entry.first == id) return id;
    return -1;
}

Value fGetLocale(TVbInterpreter &in, Args &) { return Value::Lng(in.Locale); }
Value fSetLocale(TVbInterpreter &in, Args &a)
{
    const std::int32_t old = in.Locale;
    if (!a.empty() && !a[0].IsMissing()) {
        const std::int32_t id = localeId(a[0]);
        if (id < 0) Raise(kErrInvalidCall);
        in.Locale = id;
        SelectLocaleFormat(id);
    }
    return Value::Lng(old);
}
Value fExecute(TVbInterpreter &in, Args &a)
{
    in.ExecuteText(str(a, 0), false);
    return Value();
}
Value fExecuteGlobal(TVbInterpreter &in, Args &a)
{
    in.ExecuteText(str(a, 0), true);
    return Value();
}
Value fEval(TVbInterpreter &in, Args &a) { return in.EvalText(str(a, 0)); }
Value fGetRef(TVbInterpreter &in, Args &a) { return in.GetRef(str(a, 0)); }

// ---- host ----
Value fMsgBox(TVbInterpreter &in, Args &a)
{
    const QString prompt = ToStrOrEmpty(a[0]);
    const int buttons = has(a, 1) ? ToLong(a[1]) : 0;
    const QString title = a.size() > 2 ? ToStrOrEmpty(a[2]) : QString();
    IVbHost *host = in.Host();
    if (!host) return Value::Int(kAnswerOkButton);
    return Value::Int(host->MsgBox(prompt, buttons, title));
}
Value fCreateObject(TVbInterpreter &in, Args &a) { return in.CreateObject(str(a, 0)); }
Value fInputBox(TVbInterpreter &in, Args &a)
{
    const QString prompt = ToStrOrEmpty(a[0]);
    const QString title = has(a, 1) ? ToStrOrEmpty(a[1]) : QString();
    const QString byDefault = has(a, 2) ? ToStrOrEmpty(a[2]) : QString();
    IVbHost *host = in.Host();
    QString text;
    // Cancel answers Empty, so that IsEmpty tells it from an empty line confirmed.
    if (!host || !host->InputBox(prompt, title, byDefault, text)) return Value();
    return Value::Str(text);
}

#undef NULL_IN

constexpr int kMany = 1 << 20;

const Builtin kBuiltins[] = {
    {"len", 1, 1, fLen},
    {"left", 2, 2, fLeft},
    {"right", 2, 2, fRight},
    {"mid", 2, 3, fMid},
    {"instr", 2, 4, fInStr},
    {"instrrev", 2, 4, fInStrRev},
    {"lcase", 1, 1, fLCase},
    {"ucase", 1, 1, fUCase},
    {"trim", 1, 1, fTrim},
    {"ltrim", 1, 1, fLTrim},
    {"rtrim", 1, 1, fRTrim},
    {"replace", 3, 6, fReplace},
    {"space", 1, 1, fSpace},
    {"string", 2, 2, fString},
    {"strreverse", 1, 1, fStrReverse},
    {"strcomp", 2, 3, fStrComp},
    {"asc", 1, 1, fAsc},
    {"ascw", 1, 1, fAscW},
    {"chr", 1, 1, fChr},
    {"chrw", 1, 1, fChrW},
    {"split", 1, 4, fSplit},
    {"join", 1, 2, fJoin},
    {"array", 0, kMany, fArray},
    {"ubound", 1, 2, fUBound},
    {"lbound", 1, 2, fLBound},
    {"filter", 2, 4, fFilter},
    {"cstr", 1, 1, fCStr},
    {"cint", 1, 1, fCInt},
    {"clng", 1, 1, fCLng},
    {"cbyte", 1, 1, fCByte},
    {"cdbl", 1, 1, fCDbl},
    {"csng", 1, 1, fCSng},
    {"ccur", 1, 1, fCCur},
    {"cbool", 1, 1, fCBool},
    {"cdate", 1, 1, fCDate},
    {"hex", 1, 1, fHex},
    {"oct", 1, 1, fOct},
    {"int", 1, 1, fInt},
    {"fix", 1, 1, fFix},
    {"abs", 1, 1, fAbs},
    {"sgn", 1, 1, fSgn},
    {"sqr", 1, 1, fSqr},
    {"log", 1, 1, fLog},
    {"exp", 1, 1, fExp},
    {"sin", 1, 1, fSin},
    {"cos", 1, 1, fCos},
    {"tan", 1, 1, fTan},
    {"atn", 1, 1, fAtn},
    {"round", 1, 2, fRound},
    {"rnd", 0, 1, fRnd},
    {"randomize", 0, 1, fRandomize},
    {"isnumeric", 1, 1, fIsNumeric, true},
    {"isempty", 1, 1, fIsEmpty, true},
    {"isnull", 1, 1, fIsNull, true},
    {"isarray", 1, 1, fIsArray, true},
    {"isobject", 1, 1, fIsObject, true},
    {"isdate", 1, 1, fIsDate, true},
    {"typename", 1, 1, fTypeName, true},
    {"vartype", 1, 1, fVarType, true},
    {"now", 0, 0, fNow},
    {"date", 0, 0, fDate},
    {"time", 0, 0, fTime},
    {"timer", 0, 0, fTimer},
    {"year", 1, 1, fYear},
    {"month", 1, 1, fMonth},
    {"day", 1, 1, fDay},
    {"hour", 1, 1, fHour},
    {"minute", 1, 1, fMinute},
    {"second", 1, 1, fSecond},
    {"weekday", 1, 2, fWeekday},
    {"dateserial", 3, 3, fDateSerial},
    {"timeserial", 3, 3, fTimeSerial},
    {"datevalue", 1, 1, fDateValue},
    {"timevalue", 1, 1, fTimeValue},
    {"dateadd", 3, 3, fDateAdd},
    {"datediff", 3, 5, fDateDiff},
    {"monthname", 1, 2, fMonthName},
    {"weekdayname", 1, 3, fWeekdayName},
    {"formatdatetime", 1, 2, fFormatDateTime},
    {"formatnumber", 1, 5, fFormatNumber},
    {"msgbox", 1, 5, fMsgBox},
    {"createobject", 1, 2, fCreateObject},
    {"inputbox", 1, 7, fInputBox},
    {"datepart", 2, 4, fDatePart},
    {"formatcurrency", 1, 5, fFormatCurrency},
    {"formatpercent", 1, 5, fFormatPercent},
    {"escape", 1, 1, fEscape},
    {"unescape", 1, 1, fUnescape},
    {"rgb", 3, 3, fRGB},
    {"scriptengine", 0, 0, fScriptEngine},
    {"scriptenginemajorversion", 0, 0, fScriptEngineMajorVersion},
    {"scriptengineminorversion", 0, 0, fScriptEngineMinorVersion},
    {"scriptenginebuildversion", 0, 0, fScriptEngineBuildVersion},
    {"getlocale", 0, 0, fGetLocale},
    {"setlocale", 0, 1, fSetLocale},
    {"lenb", 1, 1, fLenB},
    {"midb", 2, 3, fMidB},
    {"leftb", 2, 2, fLeftB},
    {"rightb", 2, 2, fRightB},
    {"ascb", 1, 1, fAscB},
    {"chrb", 1, 1, fChrB},
    {"instrb", 2, 4, fInStrB},
    {"execute", 1, 1, fExecute},
    {"executeglobal", 1, 1, fExecuteGlobal},
    {"eval", 1, 1, fEval},
    {"getref", 1, 1, fGetRef},
};

} // namespace

const Builtin *FindBuiltin(const QString &lower)
{
    static const std::unordered_map<QString, const Builtin *> table = [] {
        std::unordered_map<QString, const Builtin *> t;
        for (const Builtin &b : kBuiltins) t.emplace(QString::fromLatin1(b.name), &b);
        return t;
    }();
    auto it = table.find(lower);
    return it == table.end() ? nullptr : it->second;
}

bool FindConstant(const QString &lower, Value &out)
{
    static const std::unordered_map<QString, Value> table = [] {
        std::unordered_map<QString, Value> t;
        auto s = [&](const char *n, const QString &v) { t.emplace(QString::fromLatin1(n), Value::Str(v)); };
        auto i = [&](const char *n, std::int32_t v) { t.emplace(QString::fromLatin1(n), Value::Number(v)); };
        s("vbcrlf", QStringLiteral("\r\n"));
        s("vbnewline", QStringLiteral("\r\n"));
        s("vbcr", QStringLiteral("\r"));
        s("vblf", QStringLiteral("\n"));
        s("vbtab", QStringLiteral("\t"));
        s("vbnullstring", QString());
        s("vbnullchar", QString(QChar(0)));
        s("vbformfeed", QStringLiteral("\f"));
        s("vbverticaltab", QStringLiteral("\v"));
        t.emplace(QStringLiteral("vbtrue"), Value::Int(-1));
        t.emplace(QStringLiteral("vbfalse"), Value::Int(0));
        i("vbusedefault", -2);
        i("vbokonly", 0);
        i("vbokcancel", 1);
        i("vbabortretryignore", 2);
        i("vbyesnocancel", 3);
        i("vbyesno", 4);
        i("vbretrycancel", 5);
        i("vbcritical", 16);
        i("vbquestion", 32);
        i("vbexclamation", 48);
        i("vbinformation", 64);
        i("vbdefaultbutton1", 0);
        i("vbdefaultbutton2", 256);
        i("vbdefaultbutton3", 512);
        i("vbdefaultbutton4", 768);
        i("vbapplicationmodal", 0);
        i("vbsystemmodal", 4096);
        i("vbok", 1);
        i("vbcancel", 2);
        i("vbabort", 3);
        i("vbretry", 4);
        i("vbignore", 5);
        i("vbyes", 6);
        i("vbno", 7);
        i("vbbinarycompare", 0);
        i("vbtextcompare", 1);
        i("vbsunday", 1);
        i("vbmonday", 2);
        i("vbtuesday", 3);
        i("vbwednesday", 4);
        i("vbthursday", 5);
        i("vbfriday", 6);
        i("vbsaturday", 7);
        i("vbusesystemdayofweek", 0);
        i("vbgeneraldate", 0);
        i("vblongdate", 1);
        i("vbshortdate", 2);
        i("vblongtime", 3);
        i("vbshorttime", 4);
        i("vbempty", 0);
        i("vbnull", 1);
        i("vbinteger", 2);
        i("vblong", 3);
        i("vbsingle", 4);
        i("vbdouble", 5);
        i("vbcurrency", 6);
        i("vbdate", 7);
        i("vbstring", 8);
        i("vbobject", 9);
        i("vberror", 10);
        i("vbboolean", 11);
        i("vbvariant", 12);
        i("vbbyte", 17);
        i("vbarray", 8192);
        t.emplace(QStringLiteral("vbobjecterror"), Value::Lng(static_cast<std::int32_t>(0x80040000u)));
        auto l = [&](const char *n, std::int32_t v) { t.emplace(QString::fromLatin1(n), Value::Lng(v)); };
        l("vbmsgboxhelpbutton", 16384); // Longs, whatever their value
        l("vbmsgboxsetforeground", 65536);
        l("vbmsgboxright", 524288);
        l("vbmsgboxrtlreading", 1048576);
        l("vbblack", 0);
        l("vbred", 0xFF);
        l("vbgreen", 0xFF00);
        l("vbyellow", 0xFFFF);
        l("vbblue", 0xFF0000);
        l("vbmagenta", 0xFF00FF);
        l("vbcyan", 0xFFFF00);
        l("vbwhite", 0xFFFFFF);
        i("vbdatabasecompare", 2);
        i("vbusesystem", 0);
        i("vbfirstjan1", 1);
        i("vbfirstfourdays", 2);
        i("vbfirstfullweek", 3);
        i("vbdataobject", 13);
        i("vbdecimal", 14);
        return t;
    }();
    auto it = table.find(lower);
    if (it == table.end()) return false;
    out = it->second;
    return true;
}

} // namespace vbs
