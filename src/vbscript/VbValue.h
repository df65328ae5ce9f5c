#pragma once
// Values of the VBScript interpreter (Variants), their conversions and the run-time
// error that carries VBScript's error number and description.
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace vbs {

// Error stands for an argument left out of a call ("MsgBox x, , y").
enum class VT : std::uint8_t {
    Empty,
    Null,
    Boolean,
    Byte,
    Integer,
    Long,
    Single,
    Double,
    Currency,
    Date,
    String,
    Object,
    Array,
    Error
};

class IVbObject;
struct TVbArray;

struct Value {
    VT type = VT::Empty;
    // A String made by the byte functions (ChrB, LeftB, ...) with an odd number of bytes:
    // its last UTF-16 unit holds one byte of it and a padding byte of 0.
    bool oddBytes = false;
    union {
        bool b;
        std::int32_t i; // Byte, Integer and Long
        double d;       // Single, Double, Currency (rounded to four places) and Date (days since 30 December 1899)
    };
    QString s;
    std::shared_ptr<void> p; // TVbArray or IVbObject

    Value() : d(0) {}
    static Value Bool(bool v)
    {
        Value r;
        r.type = VT::Boolean;
        r.b = v;
        return r;
    }
    static Value Int(std::int32_t v)
    {
        Value r;
        r.type = VT::Integer;
        r.i = v;
        return r;
    }
    static Value Lng(std::int32_t v)
    {
        Value r;
        r.type = VT::Long;
        r.i = v;
        return r;
    }
    static Value Dbl(double v)
    {
        Value r;
        r.type = VT::Double;
        r.d = v;
        return r;
    }
    static Value ByteV(std::int32_t v)
    {
        Value r;
        r.type = VT::Byte;
        r.i = v;
        return r;
    }
    static Value Sng(double v)
    {
        Value r;
        r.type = VT::Single;
        r.d = static_cast<float>(v);
        return r;
    }
    static Value Cur(double v); // rounds to four places; Overflow beyond the currency range
    static Value Missing()
    {
        Value r;
        r.type = VT::Error;
        return r;
    }
    static Value DateV(double v)
    {
        Value r;
        r.type = VT::Date;
        r.d = v;
        return r;
    }
    static Value Str(QString v)
    {
        Value r;
        r.type = VT::String;
        r.s = std::move(v);
        return r;
    }
    static Value NullV()
    {
        Value r;
        r.type = VT::Null;
        return r;
    }
    static Value Obj(std::shared_ptr<IVbObject> o);
    static Value Arr(std::shared_ptr<TVbArray> a);
    // The smallest of Integer, Long, Double that holds v.
    static Value Number(std::int64_t v);

    bool IsNumericType() const
    {
        return type == VT::Integer || type == VT::Long || type == VT::Double || type == VT::Boolean ||
               type == VT::Byte || type == VT::Single || type == VT::Currency;
    }
    bool IsMissing() const { return type == VT::Error; }
    IVbObject *object() const { return type == VT::Object ? static_cast<IVbObject *>(p.get()) : nullptr; }
    std::shared_ptr<IVbObject> objectRef() const;
    TVbArray *array() const { return type == VT::Array ? static_cast<TVbArray *>(p.get()) : nullptr; }
};

// What one array or string may hold: beyond it "Out of memory". The values are this
// thread's; a caller that runs untrusted scripts in a small budget may lower them.
struct TVbLimits {
    size_t maxArrayElements = 8'000'000;
    std::int64_t maxStringLength = 64 * 1024 * 1024;
};
TVbLimits &Limits();

// Releasing the last reference to an array or object frees what it holds, and that the
// same way: a long chain (Array(Array(...)), objects that each hold the previous one)
// would recurse as deep as the chain is long. A container that goes hands the references
// it holds to a TDeferredRelease instead: the outermost one frees them one by one in a
// loop when it ends, and the ones made while it does so only add to its list. The list
// is this thread's.
class TDeferredRelease {
public:
    TDeferredRelease();
    ~TDeferredRelease(); // the outermost: frees what was added, and what that adds, in a loop
    TDeferredRelease(const TDeferredRelease &) = delete;
    TDeferredRelease &operator=(const TDeferredRelease &) = delete;
    void Add(std::shared_ptr<void> ref);
    void Add(std::vector<Value> &values); // takes the references the values hold

private:
    bool FOutermost;
    size_t FFloor; // the list's length when this one began: it frees down to there
};

// While it lives, a release starts a loop of its own again (see TDeferredRelease), so that
// what code run from inside a release (Class_Terminate) lets go is freed right there, as
// the statement that let it go ends, not after the release that ran the code.
class TReleaseScope {
public:
    TReleaseScope();
    ~TReleaseScope();
    TReleaseScope(const TReleaseScope &) = delete;
    TReleaseScope &operator=(const TReleaseScope &) = delete;

private:
    bool FDraining;
};

// A VBScript array: zero-based dimensions, elements in row-major order.
struct TVbArray {
    TVbArray() = default;
    TVbArray(const TVbArray &) = default;
    TVbArray &operator=(const TVbArray &) = default;
    ~TVbArray();                     // frees its elements through TDeferredRelease
    std::vector<std::int32_t> upper; // upper bound of each dimension (-1 for an empty array)
    std::vector<Value> data;
    bool fixedSize = false; // declared with bounds in Dim: ReDim is refused
    static std::shared_ptr<TVbArray> Make(const std::vector<std::int32_t> &upper);
    // Index of an element; throws Subscript out of range.
    size_t Offset(const std::vector<std::int32_t> &index) const;
};

class TVbInterpreter;

// An object a script can reach: members found by name (any letter case).
class IVbObject {
public:
    virtual ~IVbObject() = default;
    virtual QString TypeName() const = 0;
    // Reads a property or calls a method; `args` in call order.
    virtual Value Invoke(TVbInterpreter &in, const QString &name, std::vector<Value> &args) = 0;
    virtual void PutProperty(TVbInterpreter &in, const QString &name, std::vector<Value> &args, const Value &v);
    // The items For Each walks; false when the object is no collection.
    virtual bool Enumerate(TVbInterpreter &, std::vector<Value> &) { return false; }
    // What Is compares: two values are the same object when these are equal. A host that
    // hands out several values for one of its objects answers that object for each.
    virtual const void *Identity() const { return this; }
};

// A VBScript error: its number and description, and where it happened.
struct VbError : std::exception {
    int number;
    QString description;
    QString detail; // the name the error is about; shown in the report, not in Err.Description
    int line = -1;
    int column = -1;
    QString source; // Err.Raise's source; empty for the engine's own errors
    QString helpFile;
    int helpContext = 0;
    VbError(int n, QString d) : number(n), description(std::move(d)) {}
    const char *what() const noexcept override { return "VBScript error"; }
    // What a script error report says: "Description: 'detail'", or the description alone.
    QString Message() const;
};

// VBScript's own description of a run-time or compile error number.
QString ErrorDescription(int number);
[[noreturn]] void Raise(int number);
[[noreturn]] void Raise(int number, const QString &detail); // reported as "Description: 'detail'"

constexpr int kErrInvalidCall = 5;
constexpr int kErrOverflow = 6;
constexpr int kErrOutOfMemory = 7;
constexpr int kErrSubscript = 9;
constexpr int kErrOutOfStack = 28;
constexpr int kErrTypeMismatch = 13;
constexpr int kErrObjectNotSet = 91;
constexpr int kErrInvalidNull = 94;
constexpr int kErrObjectRequired = 424;
constexpr int kErrNoSuchMember = 438;
constexpr int kErrArgCount = 450;

void CheckStringLength(std::int64_t n); // Invalid procedure call for n < 0, Out of memory beyond the limit

// A string's bytes, two for each UTF-16 unit (low byte first), without the padding byte
// of an odd-length byte string; and the String those bytes make.
QByteArray StringBytes(const Value &v);
Value ByteString(const QByteArray &bytes);

// The regional conventions that conversions and formatting follow: this thread's, those
// of en-US until a script chooses a locale (SetLocale).
enum class DateOrder : std::uint8_t { MonthDayYear, DayMonthYear, YearMonthDay };
struct TVbLocaleFormat {
    std::int32_t lcid = 1033;
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
    DateOrder dateOrder = DateOrder::MonthDayYear;
    const char *shortDate = "M/d/yyyy"; // d, dd, M, MM, yyyy and separators
    bool hour24 = false;                // else h:mm:ss AM/PM
    bool hourPadded = false;            // HH
    const char *currency = "$";         // UTF-8
    bool currencyAfter = false;         // "1.234,57 €"
};
const TVbLocaleFormat &LocaleFormat();
// Chooses the conventions of a locale identifier; one without conventions of its own here
// gets those of en-US.
void SelectLocaleFormat(std::int32_t lcid);

// Conversions with VBScript's rules; each throws Type mismatch where VBScript does.
bool ToBool(const Value &v);
double ToDouble(const Value &v);
std::int32_t ToLong(const Value &v);    // banker's rounding; Overflow beyond 32 bits
std::int32_t ToInteger(const Value &v); // the same into 16 bits
QString ToStr(const Value &v);          // CStr; Null gives Invalid use of Null
QString ToStrOrEmpty(const Value &v);   // for "&": Null gives ""
// A numeric text ("12", " -3.5 ", "1e3", "&HFF"), with the locale's decimal and group
// separators; false when not numeric.
bool ParseNumber(const QString &text, double &out);
QString FormatNumber(double d);                           // with a decimal point
QString FormatDate(double oleDate);                       // the locale's short date and time
QString FormatShortDate(int year, int month, int day);    // as the locale writes it
QString FormatLongTime(int hour, int minute, int second); // as the locale writes it
// Dates: parses "M/d/yyyy" (the numbers in the locale's order, or `order`), "yyyy-mm-dd",
// "d Month yyyy" and times "h:mm[:ss] [AM|PM]".
bool ParseDate(const QString &text, double &out);
bool ParseDate(const QString &text, double &out, DateOrder order);
double DateSerial(int year, int month, int day);
double TimeSerial(int hour, int minute, int second);
void SplitDate(double oleDate, int &year, int &month, int &day, int &hour, int &minute, int &second);
// A stored date's whole part is its day counted toward zero, its fraction the time of day
// without its sign (-1.25 is 29 December 1899, 6:00). Dates lie in the years 100 to 9999.
bool IsDateInRange(double oleDate);
double CheckDate(double oleDate); // the date itself when in range; Overflow otherwise
// The same instant as days on a straight line (-1.25 gives -0.75), and back.
double DateToLinear(double oleDate);
double DateFromLinear(double days);
double RoundBankers(double d);
double ToCurrency(double d); // four places, banker's rounding; Overflow beyond the currency range

QString TypeNameOf(const Value &v);
int VarTypeOf(const Value &v);

} // namespace vbs
