#include "VbValue.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <utility>

namespace vbs {

Value Value::Obj(std::shared_ptr<IVbObject> o)
{
    Value r;
    r.type = VT::Object;
    r.p = std::move(o);
    return r;
}

Value Value::Arr(std::shared_ptr<TVbArray> a)
{
    Value r;
    r.type = VT::Array;
    r.p = std::move(a);
    return r;
}

Value Value::Number(std::int64_t v)
{
    if (v >= -32768 && v <= 32767) return Int(static_cast<std::int32_t>(v));
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return Lng(static_cast<std::int32_t>(v));
    return Dbl(static_cast<double>(v));
}

Value Value::Cur(double v)
{
    Value r;
    r.type = VT::Currency;
    r.d = ToCurrency(v);
    return r;
}

double ToCurrency(double d)
{
    // The currency range: 64-bit integers scaled by 10,000.
    if (!(std::fabs(d) < 922337203685477.5807)) Raise(kErrOverflow);
    return std::nearbyint(d * 10000.0) / 10000.0;
}

void CheckStringLength(std::int64_t n)
{
    if (n < 0) Raise(kErrInvalidCall);
    if (n > Limits().maxStringLength) Raise(kErrOutOfMemory);
}

QByteArray StringBytes(const Value &v)
{
    QByteArray out;
    out.reserve(v.s.size() * 2);
    for (QChar c : v.s) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    if (v.oddBytes && !out.isEmpty()) out.chop(1);
    return out;
}

Value ByteString(const QByteArray &bytes)
{
    QString s;
    s.reserve((bytes.size() + 1) / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        s.append(QChar(static_cast<char16_t>(low | (high << 8))));
    }
    Value v = Value::Str(std::move(s));
    v.oddBytes = bytes.size() % 2 != 0;
    return v;
}

TVbLimits &Limits()
{
    thread_local TVbLimits limits;
    return limits;
}

std::shared_ptr<IVbObject> Value::objectRef() const
{
    return type == VT::Object ? std::static_pointer_cast<IVbObject>(p) : nullptr;
}

namespace {
struct TReleaseList {
    std::vector<std::shared_ptr<void>> pending;
    bool draining = false;
};
TReleaseList &releaseList()
{
    thread_local TReleaseList list;
    return list;
}
} // namespace

TDeferredRelease::TDeferredRelease()
{
    TReleaseList &l = releaseList();
    FOutermost = !l.draining;
    FFloor = l.pending.size();
    l.draining = true;
}

TDeferredRelease::~TDeferredRelease()
{
    if (!FOutermost) return;
    TReleaseList &l = releaseList();
    while (l.pending.size() > FFloor) {
        // Moved out first: freeing it may add to the list.
        std::shared_ptr<void> last = std::move(l.pending.back());
        l.pending.pop_back();
        last.reset();
    }
    l.draining = false;
}

void TDeferredRelease::Add(std::shared_ptr<void> ref)
{
    if (!ref) return;
    try {
        releaseList().pending.push_back(std::move(ref));
    } catch (const std::bad_alloc &) {
        ref.reset(); // no room for the list: freed at once
    }
}

void TDeferredRelease::Add(std::vector<Value> &values)
{
    for (Value &v : values)
        if (v.p) Add(std::move(v.p));
}

TReleaseScope::TReleaseScope() : FDraining(releaseList().draining) { releaseList().draining = false; }

TReleaseScope::~TReleaseScope() { releaseList().draining = FDraining; }

TVbArray::~TVbArray()
{
    TDeferredRelease release;
    release.Add(data);
}

std::shared_ptr<TVbArray> TVbArray::Make(const std::vector<std::int32_t> &upper)
{
    auto a = std::make_shared<TVbArray>();
    a->upper = upper;
    size_t n = 1;
    if (upper.size() > 60) Raise(kErrSubscript);
    for (std::int32_t u : upper) {
        if (u < -1) Raise(kErrSubscript);
        n *= static_cast<size_t>(static_cast<std::int64_t>(u) + 1);
        if (n > Limits().maxArrayElements) Raise(kErrOutOfMemory);
    }
    a->data.resize(upper.empty() ? 0 : n);
    return a;
}

size_t TVbArray::Offset(const std::vector<std::int32_t> &index) const
{
    if (index.size() != upper.size() || data.empty()) Raise(kErrSubscript);
    size_t off = 0;
    for (size_t k = 0; k < index.size(); ++k) {
        if (index[k] < 0 || index[k] > upper[k]) Raise(9);
        off = off * static_cast<size_t>(static_cast<std::int64_t>(upper[k]) + 1) + static_cast<size_t>(index[k]);
    }
    return off;
}

void IVbObject::PutProperty(TVbInterpreter &, const QString &name, std::vector<Value> &, const Value &)
{
    Raise(438, name);
}

QString ErrorDescription(int number)
{
    switch (number) {
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 10: return QStringLiteral("This array is fixed or temporarily locked");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 28: return QStringLiteral("Out of stack space");
    case 91: return QStringLiteral("Object variable not set");
    case 92: return QStringLiteral("For loop not initialized");
    case 94: return QStringLiteral("Invalid use of Null");
    case 424: return QStringLiteral("Object required");
    case 429: return QStringLiteral("ActiveX component can't create object");
    case 438: return QStringLiteral("Object doesn't support this property or method");
    case 450: return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case 451: return QStringLiteral("Object not a collection");
    case 445: return QStringLiteral("Object doesn't support this action");
    case 448: return QStringLiteral("Named argument not found");
    case 457: return QStringLiteral("This key is already associated with an element of this collection");
    case 505: return QStringLiteral("Invalid or unqualified reference");
    case 506: return QStringLiteral("Class not defined");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 54: return QStringLiteral("Bad file mode");
    case 58: return QStringLiteral("File already exists");
    case 62: return QStringLiteral("Input past end of file");
    case 70: return QStringLiteral("Permission denied");
    case 76: return QStringLiteral("Path not found");
    case 32811: return QStringLiteral("Element not found");
    case 5017: return QStringLiteral("Syntax error in regular expression");
    case 500: return QStringLiteral("Variable is undefined");
    case 501: return QStringLiteral("Illegal assignment");
    case 1002: return QStringLiteral("Syntax error");
    case 1005: return QStringLiteral("Expected '('");
    case 1006: return QStringLiteral("Expected ')'");
    case 1010: return QStringLiteral("Expected identifier");
    case 1011: return QStringLiteral("Expected '='");
    case 1012: return QStringLiteral("Expected 'If'");
    case 1013: return QStringLiteral("Expected 'To'");
    case 1014: return QStringLiteral("Expected 'End'");
    case 1015: return QStringLiteral("Expected 'Function'");
    case 1016: return QStringLiteral("Expected 'Sub'");
    case 1017: return QStringLiteral("Expected 'Then'");
    case 1018: return QStringLiteral("Expected 'Wend'");
    case 1019: return QStringLiteral("Expected 'Loop'");
    case 1020: return QStringLiteral("Expected 'Next'");
    case 1021: return QStringLiteral("Expected 'Case'");
    case 1022: return QStringLiteral("Expected 'Select'");
    case 1023: return QStringLiteral("Expected expression");
    case 1024: return QStringLiteral("Expected statement");
    case 1025: return QStringLiteral("Expected end of statement");
    case 1026: return QStringLiteral("Expected integer constant");
    case 1027: return QStringLiteral("Expected 'While' or 'Until'");
    case 1028: return QStringLiteral("Expected 'While', 'Until' or end of statement");
    case 1032: return QStringLiteral("Invalid character");
    case 1033: return QStringLiteral("Unterminated string constant");
    case 1039: return QStringLiteral("Invalid 'exit' statement");
    case 1041: return QStringLiteral("Name redefined");
    case 1044: return QStringLiteral("Cannot use parentheses when calling a Sub");
    case 1045: return QStringLiteral("Expected literal constant");
    case 1046: return QStringLiteral("Expected 'In'");
    case 1052: return QStringLiteral("Cannot have multiple default property/method in a Class");
    case 1053: return QStringLiteral("Class initialize or terminate do not have arguments");
    case 1047: return QStringLiteral("Expected 'Class'");
    case 1048: return QStringLiteral("Must be defined inside a Class");
    case 1049: return QStringLiteral("Expected Let or Set or Get in property declaration");
    case 1050: return QStringLiteral("Expected 'Property'");
    case 1054: return QStringLiteral("Property Set or Let must have at least one argument");
    case 1057: return QStringLiteral("'Default' specification must also specify 'Public'");
    case 1058: return QStringLiteral("'Default' specification can only be on Property Get");
    case 1059: return QStringLiteral("Expected 'With'");
    case 1030: return QStringLiteral("Identifier too long");
    default: return QStringLiteral("Unknown runtime error");
    }
}

void Raise(int number) { throw VbError(number, ErrorDescription(number)); }

void Raise(int number, const QString &detail)
{
    VbError e(number, ErrorDescription(number));
    e.detail = detail;
    throw e;
}

QString VbError::Message() const
{
    if (detail.isEmpty()) return description;
    return description + QStringLiteral(": '") + detail + QLatin1Char('\'');
}

double RoundBankers(double d) { return std::nearbyint(d); }

namespace {

// The desktop's default conventions of the locales that have their own here.
struct TLocaleRow {
    std::int32_t lcid;
    char16_t decimal, group;
    DateOrder order;
    const char *shortDate;
    bool hour24, hourPadded;
    const char *currency;
    bool currencyAfter;
};
constexpr char16_t kNbsp = 0x00A0;
constexpr auto DMY = DateOrder::DayMonthYear;
constexpr auto YMD = DateOrder::YearMonthDay;
const TLocaleRow kLocaleRows[] = {
    {1031, ',', '.', DMY, "dd.MM.yyyy", true, true, "\u20ac", true},    // de-DE
    {3079, ',', '.', DMY, "dd.MM.yyyy", true, true, "\u20ac", true},    // de-AT
    {4103, ',', '.', DMY, "dd.MM.yyyy", true, true, "\u20ac", true},    // de-LU
    {2057, '.', ',', DMY, "dd/MM/yyyy", true, true, "\u00a3", false},   // en-GB
    {1036, ',', kNbsp, DMY, "dd/MM/yyyy", true, true, "\u20ac", true},  // fr-FR
    {3082, ',', '.', DMY, "dd/MM/yyyy", true, false, "\u20ac", true},   // es-ES
    {1034, ',', '.', DMY, "dd/MM/yyyy", true, false, "\u20ac", true},   // es-ES, traditional sort
    {1040, ',', '.', DMY, "dd/MM/yyyy", true, true, "\u20ac", true},    // it-IT
    {1043, ',', '.', DMY, "d-M-yyyy", true, true, "\u20ac", false},     // nl-NL
    {1046, ',', '.', DMY, "dd/MM/yyyy", true, true, "R$", false},       // pt-BR
    {2070, ',', kNbsp, DMY, "dd/MM/yyyy", true, true, "\u20ac", true},  // pt-PT
    {1045, ',', kNbsp, DMY, "dd.MM.yyyy", true, true, "z\u0142", true}, // pl-PL
    {1049, ',', kNbsp, DMY, "dd.MM.yyyy", true, false, "\u20bd", true}, // ru-RU
    {1053, ',', kNbsp, YMD, "yyyy-MM-dd", true, true, "kr", true},      // sv-SE
    {1041, '.', ',', YMD, "yyyy/MM/dd", true, false, "\u00a5", false},  // ja-JP
};

TVbLocaleFormat &localeFormat()
{
    thread_local TVbLocaleFormat format;
    return format;
}

} // namespace

const TVbLocaleFormat &LocaleFormat() { return localeFormat(); }

void SelectLocaleFormat(std::int32_t lcid)
{
    TVbLocaleFormat f;
    f.lcid = lcid;
    for (const TLocaleRow &r : kLocaleRows) {
        if (r.lcid != lcid) continue;
        f.decimal = QChar(r.decimal);
        f.group = QChar(r.group);
        f.dateOrder = r.order;
        f.shortDate = r.shortDate;
        f.hour24 = r.hour24;
        f.hourPadded = r.hourPadded;
        f.currency = r.currency;
        f.currencyAfter = r.currencyAfter;
    }
    localeFormat() = f;
}

bool ParseNumber(const QString &text, double &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("&o"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qlonglong v = t.mid(2).toLongLong(&ok, t[1].toLower() == QLatin1Char('h') ? 16 : 8);
        if (!ok) return false;
        out = static_cast<double>(v);
        return true;
    }
    // Digit groups may be separated as the locale writes them ("1,234.5", "1.234,5").
    const TVbLocaleFormat &lf = LocaleFormat();
    QString plain;
    plain.reserve(t.size());
    bool sawDecimal = false, sawExponent = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == lf.decimal && !sawDecimal && !sawExponent) {
            sawDecimal = true;
            plain += QLatin1Char('.');
        } else if ((c == lf.group || (lf.group == QChar(kNbsp) && c == QLatin1Char(' '))) && !sawDecimal &&
                   !sawExponent && i > 0 && t[i - 1].isDigit()) {
            // a group separator: only between digits of the whole part
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            return false;
        } else {
            if (c == QLatin1Char('e') || c == QLatin1Char('E')) sawExponent = true;
            plain += c;
        }
    }
    static const QRegularExpression num(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!num.match(plain).hasMatch()) return false;
    bool ok = false;
    out = plain.toDouble(&ok);
    return ok;
}

bool ToBool(const Value &v)
{
    switch (v.type) {
    case VT::Empty: return false;
    case VT::Boolean: return v.b;
    case VT::Byte:
    case VT::Integer:
    case VT::Long: return v.i != 0;
    case VT::Single:
    case VT::Currency:
    case VT::Double:
    case VT::Date: return v.d != 0;
    case VT::String: {
        if (v.s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (v.s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        // The form Write# uses for Booleans.
        if (v.s.compare(QLatin1String("#true#"), Qt::CaseInsensitive) == 0) return true;
        if (v.s.compare(QLatin1String("#false#"), Qt::CaseInsensitive) == 0) return false;
        double d;
        if (ParseNumber(v.s, d)) return d != 0;
        Raise(kErrTypeMismatch);
    }
    case VT::Null: Raise(94);
    case VT::Object:
        if (!v.p) Raise(kErrObjectNotSet);
        Raise(kErrTypeMismatch);
    default: Raise(kErrTypeMismatch);
    }
}

double ToDouble(const Value &v)
{
    switch (v.type) {
    case VT::Empty: return 0;
    case VT::Boolean: return v.b ? -1 : 0;
    case VT::Byte:
    case VT::Integer:
    case VT::Long: return v.i;
    case VT::Single:
    case VT::Currency:
    case VT::Double:
    case VT::Date: return v.d;
    case VT::String: {
        double d;
        if (ParseNumber(v.s, d)) return d;
        double date;
        if (ParseDate(v.s, date)) return date;
        Raise(kErrTypeMismatch);
    }
    case VT::Null: Raise(94);
    case VT::Object:
        if (!v.p) Raise(kErrObjectNotSet);
        Raise(kErrTypeMismatch);
    default: Raise(kErrTypeMismatch);
    }
}

std::int32_t ToLong(const Value &v)
{
    if (v.type == VT::Integer || v.type == VT::Long || v.type == VT::Byte) return v.i;
    const double d = RoundBankers(ToDouble(v));
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) Raise(6);
    return static_cast<std::int32_t>(d);
}

std::int32_t ToInteger(const Value &v)
{
    const std::int32_t l = ToLong(v);
    if (l < -32768 || l > 32767) Raise(6);
    return l;
}

QString FormatNumber(double d)
{
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == 0) return QStringLiteral("0");
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.15G", d);
    return QString::fromLatin1(buf);
}

namespace {
const qint64 kOleEpochJd = QDate(1899, 12, 30).toJulianDay();
const double kFirstOleDay = static_cast<double>(QDate(100, 1, 1).toJulianDay() - kOleEpochJd);
const double kLastOleDay = static_cast<double>(QDate(9999, 12, 31).toJulianDay() - kOleEpochJd);
}

double DateSerial(int year, int month, int day)
{
    long long y = year;
    if (y >= 0 && y < 30) y += 2000;
    else if (y >= 30 && y < 100) y += 1900;
    // Months and days beyond their range roll over, as in VBScript.
    long long m0 = static_cast<long long>(month) - 1;
    y += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    if (y < 100 || y > 9999) Raise(kErrInvalidCall);
    const QDate first(static_cast<int>(y), static_cast<int>(m0) + 1, 1);
    const double date = static_cast<double>(first.toJulianDay() - kOleEpochJd) + (static_cast<double>(day) - 1);
    if (!IsDateInRange(date)) Raise(kErrInvalidCall);
    return date;
}

double TimeSerial(int hour, int minute, int second) { return (hour * 3600.0 + minute * 60.0 + second) / 86400.0; }

bool IsDateInRange(double oleDate) { return oleDate > kFirstOleDay - 1.0 && oleDate < kLastOleDay + 1.0; }

double CheckDate(double oleDate)
{
    if (!IsDateInRange(oleDate)) Raise(kErrOverflow);
    return oleDate;
}

double DateToLinear(double oleDate)
{
    const double day = std::trunc(oleDate);
    return day + std::fabs(oleDate - day);
}

double DateFromLinear(double days)
{
    const double day = std::floor(days);
    const double time = days - day;
    return day < 0 ? day - time : day + time;
}

void SplitDate(double oleDate, int &year, int &month, int &day, int &hour, int &minute, int &second)
{
    CheckDate(oleDate);
    double whole = std::trunc(oleDate);
    const double frac = std::fabs(oleDate - whole);
    long long secs = std::llround(frac * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        whole += 1;
    }
    const QDate d = QDate::fromJulianDay(static_cast<qint64>(whole) + kOleEpochJd);
    year = d.year();
    month = d.month();
    day = d.day();
    hour = static_cast<int>(secs / 3600);
    minute = static_cast<int>(secs / 60 % 60);
    second = static_cast<int>(secs % 60);
}

QString FormatShortDate(int year, int month, int day)
{
    QString out;
    for (const char *p = LocaleFormat().shortDate; *p;) {
        const char c = *p;
        int run = 0;
        while (p[run] == c) ++run;
        p += run;
        if (c == 'd') out += QString::number(day).rightJustified(run, QLatin1Char('0'));
        else if (c == 'M') out += QString::number(month).rightJustified(run, QLatin1Char('0'));
        else if (c == 'y') out += QString::number(year).rightJustified(4, QLatin1Char('0'));
        else out += QString(run, QLatin1Char(c));
    }
    return out;
}

QString FormatLongTime(int hour, int minute, int second)
{
    const TVbLocaleFormat &lf = LocaleFormat();
    const auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    if (lf.hour24)
        return (lf.hourPadded ? two(hour) : QString::number(hour)) + QLatin1Char(':') + two(minute) + QLatin1Char(':') +
               two(second);
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(h12) + QLatin1Char(':') + two(minute) + QLatin1Char(':') + two(second) +
           (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

QString FormatDate(double oleDate)
{
    int y, mo, d, h, mi, s;
    SplitDate(oleDate, y, mo, d, h, mi, s);
    // Day 0 shows the time alone, midnight included ("12:00:00 AM"); another day at
    // midnight shows the date alone.
    const bool hasDate = std::trunc(oleDate) != 0;
    const bool hasTime = h != 0 || mi != 0 || s != 0 || !hasDate;
    QString out;
    if (hasDate) out = FormatShortDate(y, mo, d);
    if (hasTime) {
        if (!out.isEmpty()) out += QLatin1Char(' ');
        out += FormatLongTime(h, mi, s);
    }
    return out;
}

bool ParseDate(const QString &text, double &out) { return ParseDate(text, out, LocaleFormat().dateOrder); }

bool ParseDate(const QString &text, double &out, DateOrder order)
{
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,4})([/.-])(\\d{1,2})\\2(\\d{1,4})$"));
    static const QRegularExpression named(
        QStringLiteral("^(\\d{1,2})?\\s*([A-Za-z]{3,})\\.?\\s*(\\d{1,2})?,?\\s+(\\d{2,4})$"));
    static const QRegularExpression tm(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?$"));
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    double date = 0, time = 0;
    bool haveDate = false, haveTime = false;
    // A trailing time part.
    static const QRegularExpression timeTail(QStringLiteral("(\\d{1,2}:\\d{2}(?::\\d{2})?\\s*(?:[AaPp][Mm])?)$"));
    const auto tt = timeTail.match(t);
    if (tt.hasMatch()) {
        const auto m = tm.match(tt.captured(1));
        if (!m.hasMatch()) return false;
        int h = m.captured(1).toInt();
        const int mi = m.captured(2).toInt();
        const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        if (!m.captured(4).isEmpty()) {
            if (h < 1 || h > 12) return false;
            const bool pm = m.captured(4).startsWith(QLatin1Char('p'), Qt::CaseInsensitive);
            h = h % 12 + (pm ? 12 : 0);
        }
        if (h > 23 || mi > 59 || s > 59) return false;
        time = TimeSerial(h, mi, s);
        haveTime = true;
        t = t.left(tt.capturedStart(1)).trimmed();
    }
    if (!t.isEmpty()) {
        int y = 0, mo = 0, d = 0;
        if (const auto m = dmy.match(t); m.hasMatch()) {
            if (m.captured(1).size() == 4) {
                y = m.captured(1).toInt();
                mo = m.captured(3).toInt();
                d = m.captured(4).toInt();
            } else if (order == DateOrder::YearMonthDay && m.captured(4).size() <= 2) {
                y = m.captured(1).toInt();
                mo = m.captured(3).toInt();
                d = m.captured(4).toInt();
            } else {
                // The locale's order; a number that cannot be the month is the day:
                // "31/12/2024" is December 31 where months come first too.
                const bool dayFirst = order == DateOrder::DayMonthYear;
                mo = m.captured(dayFirst ? 3 : 1).toInt();
                d = m.captured(dayFirst ? 1 : 3).toInt();
                y = m.captured(4).toInt();
                if (mo > 12 && d <= 12) std::swap(mo, d);
            }
        } else if (const auto n = named.match(t); n.hasMatch()) {
            static const char *months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                           "jul", "aug", "sep", "oct", "nov", "dec"};
            const QString name = n.captured(2).left(3).toLower();
            for (int k = 0; k < 12; ++k)
                if (name == QLatin1String(months[k])) mo = k + 1;
            d = !n.captured(1).isEmpty() ? n.captured(1).toInt() : n.captured(3).toInt();
            y = n.captured(4).toInt();
            if (mo == 0 || d == 0) return false;
        } else {
            return false;
        }
        if (y < 100) y += y < 30 ? 2000 : 1900;
        if (!QDate(y, mo, d).isValid()) return false;
        date = DateSerial(y, mo, d);
        haveDate = true;
    }
    if (!haveDate && !haveTime) return false;
    out = date + time;
    return true;
}

QString ToStr(const Value &v)
{
    switch (v.type) {
    case VT::Empty: return QString();
    case VT::Null: Raise(94);
    case VT::Boolean: return v.b ? QStringLiteral("True") : QStringLiteral("False");
    case VT::Byte:
    case VT::Integer:
    case VT::Long: return QString::number(v.i);
    case VT::Double:
    case VT::Currency: return QString(FormatNumber(v.d)).replace(QLatin1Char('.'), LocaleFormat().decimal);
    case VT::Single: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.7G", v.d);
        return v.d == 0 ? QStringLiteral("0")
                        : QString::fromLatin1(buf).replace(QLatin1Char('.'), LocaleFormat().decimal);
    }
    case VT::Object:
        if (!v.p) Raise(kErrObjectNotSet);
        Raise(kErrTypeMismatch);
    case VT::Date: return FormatDate(v.d);
    case VT::String: return v.s;
    default: Raise(kErrTypeMismatch);
    }
}

QString ToStrOrEmpty(const Value &v) { return v.type == VT::Null ? QString() : ToStr(v); }

QString TypeNameOf(const Value &v)
{
    switch (v.type) {
    case VT::Empty: return QStringLiteral("Empty");
    case VT::Null: return QStringLiteral("Null");
    case VT::Boolean: return QStringLiteral("Boolean");
    case VT::Byte: return QStringLiteral("Byte");
    case VT::Integer: return QStringLiteral("Integer");
    case VT::Long: return QStringLiteral("Long");
    case VT::Single: return QStringLiteral("Single");
    case VT::Double: return QStringLiteral("Double");
    case VT::Currency: return QStringLiteral("Currency");
    case VT::Error: return QStringLiteral("Error");
    case VT::Date: return QStringLiteral("Date");
    case VT::String: return QStringLiteral("String");
    case VT::Array: return QStringLiteral("Variant()");
    case VT::Object: return v.p ? v.object()->TypeName() : QStringLiteral("Nothing");
    }
    return QString();
}

int VarTypeOf(const Value &v)
{
    switch (v.type) {
    case VT::Empty: return 0;
    case VT::Null: return 1;
    case VT::Integer: return 2;
    case VT::Long: return 3;
    case VT::Single: return 4;
    case VT::Double: return 5;
    case VT::Currency: return 6;
    case VT::Error: return 10;
    case VT::Byte: return 17;
    case VT::Date: return 7;
    case VT::String: return 8;
    case VT::Object: return 9;
    case VT::Boolean: return 11;
    case VT::Array: return 8204;
    }
    return 0;
}

} // namespace vbs
