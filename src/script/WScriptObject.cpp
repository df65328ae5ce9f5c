/*
 * Builds the WScript automation object each script gets. TWScript answers its members by index
 * through Call, reading the script path, arguments, exit code and message sink from the host
 * services held in the shared TScriptObjectState. Arguments hands out a TArguments list; its Named
 * and Unnamed members split the items by the /name:value form into a TNamedArguments lookup or
 * into a further TArguments that cannot be split again. Sleep waits in slices that end early once
 * the state's stop flag is set, and Quit records the exit code before throwing TScriptQuit. StdIn
 * is created once per WScript object and then reused.
 */
#include "WScriptObject.h"

#include "FileSystemObject.h"
#include "ScriptMessages.h"
#include "ScriptObjectState.h"
#include "ShellObject.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace scriptobjects {
namespace {

class TWScript : public TAutomationObject {
public:
    explicit TWScript(std::shared_ptr<TScriptObjectState> state) : FState(std::move(state)) {}
    const std::vector<TMember> &Members() const override
    {
        // A member's position in this list is the index that Call switches on, so reordering or
        // inserting here must be matched by the cases below; the second field marks the members
        // that are properties.
        static const std::vector<TMember> m = {{"Echo", false},         {"Sleep", false},         {"Quit", false},
                                               {"ScriptName", true},    {"ScriptFullName", true}, {"Arguments", true},
                                               {"CreateObject", false}, {"StdOut", true},         {"StdErr", true},
                                               {"Version", true},       {"Interactive", true},    {"FullName", true},
                                               {"Path", true},          {"Name", true},           {"StdIn", true}};
        return m;
    }
    QVariant Call(int index, QVariantList &a, const QVariant *put) override
    {
        const TScriptHostServices &host = FState->host;
        switch (index) {
        // Echo joins the text of every argument with single spaces; with no message sink the text
        // is dropped without error.
        case 0: {
            QStringList parts;
            for (int i = 0; i < a.size(); ++i) parts << Text(a, i);
            if (host.Messages) host.Messages->ShowMessage(parts.join(QLatin1Char(' ')));
            return {};
        }
        case 1: {
            const double ms = Number(a, 0, 0);
            if (!(ms >= 0)) Fail(kErrInvalidCall); // NaN too
            // In slices, so that a script being stopped does not sleep on.
            const auto until = std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(static_cast<long long>(std::min(ms, 1e12)));
            const TWhileWaiting waiting;
            // Each slice is at most 10 ms and the last is only the time left, so a 25 ms sleep
            // waits 10, 10, then 5 ms; the 1e12 ms cap above keeps the conversion to long long
            // from overflowing.
            while (!FState->stop.load() && std::chrono::steady_clock::now() < until) {
                waiting.Tick();
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    std::chrono::milliseconds(10), until - std::chrono::steady_clock::now()));
            }
            return {};
        }
        case 2: {
            // With no argument the exit code is 0; the code is stored before the throw because
            // TScriptQuit unwinds past any return value.
            const int code = Given(a, 0) ? Whole(a, 0, 0) : 0;
            if (host.ExitCode) *host.ExitCode = code;
            throw TScriptQuit{code};
        }
        // With no script path, both name members read as empty strings.
        case 3: return host.ScriptPath.isEmpty() ? QString() : QFileInfo(host.ScriptPath).fileName();
        case 4: return host.ScriptPath.isEmpty() ? QString() : QFileInfo(host.ScriptPath).absoluteFilePath();
        case 5: {
            QVariantList args;
            for (const QString &s : host.Arguments) args.push_back(s);
            // Each read of Arguments builds a fresh list from the host's argument strings.
            return ref(made<TArguments>(*FState, FState, args));
        }
        case 6: {
            TDispatchRef o = CreateObjectByProgId(FState, Text(a, 0));
            // A ProgID that creates nothing raises run-time error 429 instead of returning
            // Nothing.
            if (!o) Fail(429);
            return ref(o);
        }
        case 7: return ref(CreateStdTextStream(*FState, stdout));
        case 8: return ref(CreateStdTextStream(*FState, stderr));
        case 9: return QStringLiteral("5.8");
        // Interactive always reads true; an assignment to it is accepted and ignored.
        case 10: (void)put; return true;
        case 11: return QCoreApplication::applicationFilePath();
        case 12: return QCoreApplication::applicationDirPath();
        case 13: return QStringLiteral("Quorvane Script Host");
        case 14:
            if (!FStdIn) FStdIn = CreateStdInStream(FState);
            return ref(FStdIn);
        }
        // Any index past the listed members raises error 438.
        Fail(438);
    }

private:
    // The arguments; Named holds the /name:value and /name ones (a name holds no "/", so
    // that a path stays unnamed), Unnamed the others.
    class TArguments : public TList {
    public:
        // parts is false only for the list that Unnamed returns, so that list answers Named and
        // Unnamed with error 438 instead of splitting again.
        TArguments(std::shared_ptr<TScriptObjectState> state, QVariantList items, bool parts = true)
            : TList(items, QStringLiteral("IArguments")),
              FState(std::move(state)),
              FItems(items),
              FParts(parts)
        {}
        const std::vector<TMember> &Members() const override
        {
            static const std::vector<TMember> m = {
                {"Item", false, true}, {"Count", false}, {"Length", true}, {"Named", true}, {"Unnamed", true}};
            return m;
        }
        QVariant Call(int index, QVariantList &a, const QVariant *put) override
        {
            switch (index) {
            // Only Length is answered here; Item and Count fall through to TList.
            case 2: return static_cast<int>(FItems.size());
            case 3:
            case 4: {
                if (!FParts) Fail(438);
                QVariantList unnamed;
                std::vector<std::pair<QString, QVariant>> named;
                for (const QVariant &item : FItems) {
                    const QString text = item.toString();
                    // "/out:c:\log" gives name "out" and value "c:\log", and "/v" gives name "v"
                    // with an Empty value. "/usr/bin" and "/:x" stay unnamed because the name must
                    // be non-empty and may hold neither "/" nor ":". DotMatchesEverythingOption
                    // lets a value span line breaks.
                    static const QRegularExpression option(QStringLiteral("^/([^/:]+)(?::(.*))?$"),
                                                           QRegularExpression::DotMatchesEverythingOption);
                    const auto m = option.match(text);
                    if (!m.hasMatch()) unnamed.push_back(item);
                    else named.emplace_back(m.captured(1), m.hasCaptured(2) ? QVariant(m.captured(2)) : QVariant());
                }
                // Both results are rebuilt on every read, and duplicate names are kept in their
                // order.
                if (index == 4) return ref(made<TArguments>(*FState, FState, unnamed, false));
                return ref(made<TNamedArguments>(*FState, std::move(named)));
            }
            }
            return TList::Call(index, a, put);
        }

    private:
        std::shared_ptr<TScriptObjectState> FState;
        QVariantList FItems;
        bool FParts;
    };
    // WScript.Arguments.Named: the value of each /name:value (Empty for a bare /name), by
    // name with letter case ignored; For Each walks the names.
    class TNamedArguments : public TAutomationObject {
    public:
        QString TypeName() const override { return QStringLiteral("IWshNamed"); }
        explicit TNamedArguments(std::vector<std::pair<QString, QVariant>> items) : FItems(std::move(items)) {}
        const std::vector<TMember> &Members() const override
        {
            static const std::vector<TMember> m = {
                {"Item", false, true}, {"Exists", false}, {"Count", false}, {"Length", true}};
            return m;
        }
        int DefaultMember() const override { return 0; }
        QVariant Call(int index, QVariantList &a, const QVariant *) override
        {
            switch (index) {
            case 0:
            case 1: {
                // Item and Exists both need a name; without one they raise error 450.
                if (!Given(a, 0)) Fail(450);
                const QString name = Text(a, 0);
                // The first match wins, with letter case ignored: for /a:1 /A:2, Item("a") answers
                // "1".
                const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto &e) {
                    return e.first.compare(name, Qt::CaseInsensitive) == 0;
                });
                if (index == 1) return it != FItems.end();
                // An absent name and a bare /name both give Empty here; only Exists tells them
                // apart.
                return it != FItems.end() ? it->second : QVariant();
            }
            case 2:
            case 3: return static_cast<int>(FItems.size());
            }
            Fail(438);
        }
        // For Each yields the names, not their values.
        QVariantList Items() override
        {
            QVariantList names;
            for (const auto &e : FItems) names.push_back(e.first);
            return names;
        }

    private:
        std::vector<std::pair<QString, QVariant>> FItems;
    };
    std::shared_ptr<TScriptObjectState> FState;
    TDispatchRef FStdIn; // one stream, so that what it has read ahead is not lost
};

} // namespace

// Each call makes a new object, and each object has its own StdIn stream.
TDispatchRef CreateWScript(const std::shared_ptr<TScriptObjectState> &state)
{
    return std::make_shared<TWScript>(state);
}

} // namespace scriptobjects
