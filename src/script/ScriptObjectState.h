#pragma once
// What the automation objects of one script run share, for the files that make them:
// the run's state, the bookkeeping of the objects made (so that they drop their values
// when the run ends), the error numbers they fail with, the wait that keeps the window
// painting, and the read-only collection several of them answer.
#include "ScriptObjects.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct TScriptObjectState {
    TScriptHostServices host;
    std::atomic<bool> stop{false};
    bool filesAllowed = true;
    std::mutex lock;
    std::vector<std::weak_ptr<IScriptDispatch>> made;
    size_t sweepAt = 64; // the length of `made` at which the ones that are gone are dropped
    // WScript.Shell.Environment's changes: a name set (or removed, as nothing) for this
    // run of the script only. The script runs inside the long-lived program, whose own
    // environment every later launch inherits, so it is never changed.
    QHash<QString, std::optional<QString>> environment;
    // The programs WScript.Shell.Exec started. They run on while the script does, also
    // after the script has dropped their objects, and end with the script's objects.
    std::vector<std::shared_ptr<QProcess>> programs;
};

namespace scriptobjects {

using namespace scriptargs;

constexpr int kErrInvalidCall = 5;
constexpr int kErrBadFileMode = 54;
constexpr int kErrFileNotFound = 53;
constexpr int kErrFileExists = 58;
constexpr int kErrPastEnd = 62;
constexpr int kErrPermission = 70;
constexpr int kErrPathNotFound = 76;
constexpr int kErrKeyExists = 457;
constexpr int kErrElementNotFound = 32811;
constexpr int kErrRegExpSyntax = 5017;

// A text of this length would be too long for the scripts' limits: "Out of memory".
void checkLength(std::int64_t n);

// Notes `object` among the objects of the run and answers it.
TDispatchRef make(TScriptObjectState &state, TDispatchRef object);

template <class T, class... A>
inline TDispatchRef made(TScriptObjectState &state, A &&...args)
{
    return make(state, std::make_shared<T>(std::forward<A>(args)...));
}

inline QVariant ref(TDispatchRef r) { return QVariant::fromValue(std::move(r)); }

// While a script waits (WScript.Sleep, Run until the program ends): a script run on the
// program's main thread (a Script shortcut in the ink window) lets the window paint and
// its timers run at each tick; user input waits, as it does while the script runs.
class TWhileWaiting {
public:
    TWhileWaiting()
    {
        const QCoreApplication *app = QCoreApplication::instance();
        FOnMainThread = app != nullptr && QThread::currentThread() == app->thread();
    }
    void Tick() const
    {
        if (FOnMainThread) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    bool FOnMainThread;
};

// A read-only collection: Item(i) (the default member) and Count; Matches, SubMatches,
// Keys and Items are such lists.
class TList : public TAutomationObject {
public:
    // `typeName`: what TypeName tells of the collection ("Files", "IMatchCollection2"...).
    explicit TList(QVariantList items, QString typeName = QStringLiteral("Object"))
        : FItems(std::move(items)),
          FTypeName(std::move(typeName))
    {}
    // A collection whose items are also found by name (Files("a.txt"), SubFolders("x")):
    // `names` goes with `items`; a name that is not there fails with `missing`.
    TList(QVariantList items, QString typeName, QStringList names, int missing)
        : FItems(std::move(items)),
          FTypeName(std::move(typeName)),
          FNames(std::move(names)),
          FMissing(missing)
    {}
    QString TypeName() const override { return FTypeName; }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"Item", false, true}, {"Count", true}};
        return m;
    }
    int DefaultMember() const override { return 0; }
    QVariantList Items() override { return FItems; }
    void ReleaseValues() override { FItems.clear(); }
    QVariant Call(int index, QVariantList &a, const QVariant *) override
    {
        if (index == 1) return static_cast<int>(FItems.size());
        if (!FNames.isEmpty() && !a.isEmpty() && a[0].typeId() == QMetaType::QString) {
            const qsizetype at = FNames.indexOf(a[0].toString());
            if (at < 0) Fail(FMissing);
            return FItems[at];
        }
        const double i = Number(a, 0, -1);
        if (!(i >= 0 && i < FItems.size())) Fail(kErrInvalidCall); // NaN too
        return FItems[static_cast<qsizetype>(i)];
    }

private:
    QVariantList FItems;
    QString FTypeName;
    QStringList FNames;
    int FMissing = 0;
};

// The object of a ProgID (any letter case); null for a name that is not known.
TDispatchRef CreateObjectByProgId(const std::shared_ptr<TScriptObjectState> &state, const QString &progId);

} // namespace scriptobjects
