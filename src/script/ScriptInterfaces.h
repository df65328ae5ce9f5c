#pragma once
// The interfaces between the script site, the engines and the objects a script reaches.
// The objects are automation objects: reached through name lookup (GetIDsOfNames) and
// Invoke by dispatch id, answering HRESULTs, as both engines call them.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

using HRESULT = std::int32_t;
using DISPID = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr DISPID DISPID_UNKNOWN = -1;

constexpr unsigned DISPATCH_METHOD = 1;
constexpr unsigned DISPATCH_PROPERTYGET = 2;
constexpr unsigned DISPATCH_PROPERTYPUT = 4;    // the new value is the call's last argument
constexpr unsigned DISPATCH_PROPERTYPUTREF = 8; // the same for an object (Set)
constexpr DISPID DISPID_VALUE = 0;              // the default member
constexpr DISPID DISPID_NEWENUM = -4;           // answers the items of a collection as a QVariantList

inline bool Succeeded(HRESULT hr) { return hr >= 0; }

// Arguments of an Invoke: as in automation, the last argument of the call comes first.
// An invalid QVariant stands for an argument that cannot be read.
struct TDispParams {
    std::vector<QVariant> rgvarg;
};

// An automation object: members found by name, called by dispatch id.
class IScriptDispatch {
public:
    virtual ~IScriptDispatch() = default;
    // Fills `count` ids; answers the lookup's HRESULT.
    virtual HRESULT GetIDsOfNames(const QString *names, int count, DISPID *ids) = 0;
    // `result` may be null when the caller wants no value. May throw TDispatchError (the
    // member failed with a script error) or TScriptQuit (the script asked to end).
    virtual HRESULT Invoke(DISPID id, unsigned flags, const TDispParams &params, QVariant *result) = 0;
    // Whether the member is a property (read without a call in JScript) rather than a method.
    virtual bool IsProperty(DISPID) const { return false; }
    // The object's type as VBScript's TypeName tells it ("Dictionary", "File"...).
    virtual QString TypeName() const { return QStringLiteral("Object"); }
    // Drops the values the object holds, so that objects referring to each other can go
    // when the engine that made them closes.
    virtual void ReleaseValues() {}
};
using TDispatchRef = std::shared_ptr<IScriptDispatch>;
Q_DECLARE_METATYPE(TDispatchRef)

// Thrown by a member that fails: the script sees an error of this number and description.
struct TDispatchError {
    int Number;
    QString Description;
};

// Thrown by WScript.Quit: the script ends here, without an error, with this exit code.
struct TScriptQuit {
    int ExitCode;
};

// What a script error carries from the engine to the site.
struct TScriptErrorInfo {
    QString Description;
    int Line = 0;     // zero-based for a text parsed with starting line 0
    int Position = 0; // zero-based character position within that line
    QString SourceLine;
};

class IShell;
class IKeySender;
class IDesktopWindows;
class IKnownFolders;
class IInternalCommands;
class IInkWindow;
class IScriptMessages;

// The parts of the program that a running script may reach; all borrowed, any may be null.
struct TScriptHostServices {
    IScriptMessages *Messages = nullptr;
    IShell *Shell = nullptr;
    IKeySender *Keys = nullptr;
    IInternalCommands *Internal = nullptr;
    IInkWindow *InkWindow = nullptr;
    IDesktopWindows *Windows = nullptr; // WScript.Shell.AppActivate
    IKnownFolders *Folders = nullptr;   // WScript.Shell.SpecialFolders
    // What the WScript object tells: the script file (empty for a shortcut's script) and
    // its arguments; WScript.Quit stores its exit code here when set.
    QString ScriptPath;
    QStringList Arguments;
    int *ExitCode = nullptr;
};

// The host side that an engine talks to.
class IScriptSite {
public:
    virtual ~IScriptSite() = default;
    // The object added under this name (any letter case); null when there is none.
    virtual TDispatchRef NamedItem(const QString &name) = 0;
    virtual void OnScriptError(const TScriptErrorInfo &error) = 0;
    // Services for the engine's own built-ins (message boxes, program starts, keys).
    virtual const TScriptHostServices &HostServices() const = 0;
};

// A script engine: given its site, add named items, parse, run, close.
class IScriptEngine {
public:
    virtual ~IScriptEngine() = default;
    // Before anything else; the site outlives the engine's use of it.
    virtual void SetScriptSite(IScriptSite *site) = 0;
    // A name the scripts see; its object comes from the site's NamedItem.
    virtual void AddNamedItem(const QString &name) = 0;
    // False on a syntax error, which went to the site's OnScriptError (an engine that
    // finds syntax errors only when it runs answers true and reports them then).
    virtual bool ParseScriptText(const QString &code, int startingLine) = 0;
    // Runs the parsed texts in order; run-time errors go to OnScriptError.
    virtual void Run() = 0;
    virtual void Close() = 0;
    // Stops the running script as soon as possible, which then ends with a script error
    // of this description. May be called from any thread.
    virtual void InterruptScript(const QString &description) = 0;
};

// The engine registered under a ProgID ("VBScript", "JScript", "JavaScript", any letter
// case); null for any other name.
std::unique_ptr<IScriptEngine> CreateScriptEngine(const QString &progId);
