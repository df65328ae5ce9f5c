#pragma once
// Values of the VBScript interpreter (Variants), their conversions and the run-time
// error that carries VBScript's error number and description.
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace vbs {

enum class VT : std::uint8_t { Empty, Null, Boolean, Integer, Long, Double, Date, String, Object, Array };

class IVbObject;
struct TVbArray;

struct Value {
    VT type = VT::Empty;
    union {
        bool b;
        std::int32_t i; // Integer and Long
        double d;       // Double and Date (days since 30 December 1899)
    };
    QString s;
    std::shared_ptr<void> p; // TVbArray or IVbObject

    Value() : d(0) {}
    static Value Bool(bool v) { Value r; r.type = VT::Boolean; r.b = v; return r; }
    static Value Int(std::int32_t v) { Value r; r.type = VT::Integer; r.i = v; return r; }
    static Value Lng(std::int32_t v) { Value r; r.type = VT::Long; r.i = v; return r; }
    static Value Dbl(double v) { Value r; r.type = VT::Double; r.d = v; return r; }
    static Value DateV(double v) { Value r; r.type = VT::Date; r.d = v; return r; }
    static Value Str(QString v) { Value r; r.type = VT::String; r.s = std::move(v); return r; }
    static Value NullV() { Value r; r.type = VT::Null; return r; }
    static Value Obj(std::shared_ptr<IVbObject> o);
    static Value Arr(std::shared_ptr<TVbArray> a);
    // The smallest of Integer, Long, Double that holds v.
    static Value Number(std::int64_t v);

    bool IsNumericType() const { return type == VT::Integer || type == VT::Long || type == VT::Double || type == VT::Boolean; }
    IVbObject *object() const { return type == VT::Object ? static_cast<IVbObject *>(p.get()) : nullptr; }
    std::shared_ptr<IVbObject> objectRef() const;
    TVbArray *array() const { return type == VT::Array ? static_cast<TVbArray *>(p.get()) : nullptr; }
};

// A VBScript array: zero-based dimensions, elements in row-major order.
struct TVbArray {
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
};

// A VBScript error: its number and description, and where it happened.
struct VbError : std::exception {
    int number;
    QString description;
    int line = -1;
    int column = -1;
    VbError(int n, QString d) : number(n), description(std::move(d)) {}
    const char *what() const noexcept override { return "VBScript error"; }
};

// VBScript's own description of a run-time or compile error number.
QString ErrorDescription(int number);
[[noreturn]] void Raise(int number);
[[noreturn]] void Raise(int number, const QString &detail); // "Description: 'detail'"

constexpr int kErrTypeMismatch = 13;

// Conversions with VBScript's rules; each throws Type mismatch where VBScript does.
bool ToBool(const Value &v);
double ToDouble(const Value &v);
std::int32_t ToLong(const Value &v);     // banker's rounding; Overflow beyond 32 bits
std::int32_t ToInteger(const Value &v);  // the same into 16 bits
QString ToStr(const Value &v);           // CStr; Null gives Invalid use of Null
QString ToStrOrEmpty(const Value &v);    // for "&": Null gives ""
// A numeric text ("12", " -3.5 ", "1e3", "&HFF"); false when not numeric.
bool ParseNumber(const QString &text, double &out);
QString FormatNumber(double d);
QString FormatDate(double oleDate);
// Dates: parses "M/d/yyyy", "yyyy-mm-dd", "d Month yyyy" and times "h:mm[:ss] [AM|PM]".
bool ParseDate(const QString &text, double &out);
double DateSerial(int year, int month, int day);
double TimeSerial(int hour, int minute, int second);
void SplitDate(double oleDate, int &year, int &month, int &day, int &hour, int &minute, int &second);
double RoundBankers(double d);

QString TypeNameOf(const Value &v);
int VarTypeOf(const Value &v);

} // namespace vbs
