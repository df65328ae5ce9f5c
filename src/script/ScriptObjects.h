#pragma once
// The automation objects that scripts of both languages create by name and the WScript
// object, made once in C++ and reached through IScriptDispatch: "Scripting.Dictionary"
// (DictionaryObject.h), "VBScript.RegExp" (RegExpObject.h), "Scripting.FileSystemObject"
// (FileSystemObject.h), "WScript.Shell" and "WScript.Network" (ShellObject.h), WScript
// (WScriptObject.h). This unit makes them by ProgID and holds what they share: the base
// of their dispatch and the conversions of their arguments.
// One TScriptObjects serves one script run; when it goes, the objects it made drop the
// values they hold, so that objects referring to each other are freed too.
#include "ScriptInterfaces.h"

#include <atomic>
#include <memory>

struct TScriptObjectState;

class TScriptObjects {
public:
    explicit TScriptObjects(const TScriptHostServices &host);
    ~TScriptObjects();
    TScriptObjects(const TScriptObjects &) = delete;
    TScriptObjects &operator=(const TScriptObjects &) = delete;

    // The object of a ProgID (any letter case); null for a name that is not known.
    TDispatchRef Create(const QString &progId);
    // The WScript object: Echo, Sleep, Quit, ScriptName, ScriptFullName, Arguments,
    // CreateObject, StdOut, StdErr. Echo shows its text as App.ShowMessage does.
    TDispatchRef WScript();
    // Any thread: WScript.Sleep returns at once from now on (the script is being stopped).
    void Stop();
    // Whether "Scripting.FileSystemObject" may be made (true by default); a caller that
    // runs untrusted text (the fuzz target) turns the file system off.
    void SetFilesAllowed(bool allowed);

private:
    std::shared_ptr<TScriptObjectState> FState;
    TDispatchRef FWScript;
};

// A base for automation objects: a table of member names, calls by index.
class TAutomationObject : public IScriptDispatch {
public:
    HRESULT GetIDsOfNames(const QString *names, int count, DISPID *ids) override;
    HRESULT Invoke(DISPID id, unsigned flags, const TDispParams &params, QVariant *result) override;
    bool IsProperty(DISPID id) const override;

    struct TMember {
        const char *name;
        bool property;        // read (and set) without arguments
        bool indexed = false; // a property that takes arguments (Item(key)): a method in JScript
    };

protected:
    // The members; member i has the DISPID i + 1.
    virtual const std::vector<TMember> &Members() const = 0;
    // The index of the default member, or -1.
    virtual int DefaultMember() const { return -1; }
    // Runs member `index` with the call's arguments in call order; `put` is the new value
    // of a property assignment, else null. Throws TDispatchError.
    virtual QVariant Call(int index, QVariantList &args, const QVariant *put) = 0;
    // The items For Each walks; an object that is no collection fails.
    virtual QVariantList Items();

    [[noreturn]] static void Fail(int number);
    [[noreturn]] static void Fail(int number, const QString &description);
};

// The conversions the objects use on their arguments.
namespace scriptargs {
bool Given(const QVariantList &a, int i); // present and not left out
QString Text(const QVariantList &a, int i);
double Number(const QVariantList &a, int i, double byDefault = 0);
// Number rounded to a whole number as VBScript rounds to Long (half to even); beyond the
// 32-bit range, or not a number, error 6 (Overflow).
int Whole(const QVariantList &a, int i, int byDefault = 0);
bool Flag(const QVariantList &a, int i, bool byDefault = false);
} // namespace scriptargs
