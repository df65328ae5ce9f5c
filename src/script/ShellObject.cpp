#include "ShellObject.h"

#include "ScriptMessages.h"
#include "ScriptObjectState.h"
#include "base/StartResults.h"
#include "exec/LaunchServices.h"
#include "platform/folders/IKnownFolders.h"
#include "platform/shell/IShell.h"
#include "platform/shell/ShellWords.h"
#include "platform/window/IDesktopWindows.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <map>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace scriptobjects {
namespace {

// A variable as the script sees it: its own change when it made one, else the program's.
std::optional<QString> EnvironmentValue(const TScriptObjectState &state, const QString &name)
{
    if (const auto it = state.environment.constFind(name); it != state.environment.constEnd()) return *it;
    if (name.isEmpty() || !qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) return std::nullopt;
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

struct TSpecialFolderName {
    const char *name;
    std::optional<TKnownFolder> folder; // none: a folder found below LocalAppData
    const char *below = "";
};
// The names SpecialFolders knows, and where each is on this desktop; the ones
// without a counterpart (Favorites, NetHood, PrintHood, Recent, SendTo) answer "".
constexpr TSpecialFolderName kSpecialFolders[] = {
    {"Desktop", TKnownFolder::Desktop},
    {"MyDocuments", TKnownFolder::MyDocuments},
    {"Templates", TKnownFolder::CommonTemplates},
    {"Startup", TKnownFolder::AltStartup},
    {"Programs", std::nullopt, "/applications"},
    {"StartMenu", std::nullopt, "/applications"},
    {"Fonts", std::nullopt, "/fonts"},
    {"AllUsersStartup", TKnownFolder::CommonStartup},
    {"AllUsersPrograms", TKnownFolder::CommonPrograms},
    {"AllUsersStartMenu", TKnownFolder::CommonStartMenu},
    {"AllUsersDesktop", TKnownFolder::CommonDesktop},
    {"AppData", TKnownFolder::AppData},
};

// WScript.Shell.Environment: the variables by name (Item, the default member, reads ""
// for one that is not set), Count, Remove, and "NAME=value" texts for For Each. Every
// kind (System, User, Process, Volatile) is the one environment of the script's run.
class TEnvironment : public TAutomationObject {
public:
    explicit TEnvironment(std::shared_ptr<TScriptObjectState> state) : FState(std::move(state)) {}
    QString TypeName() const override { return QStringLiteral("IWshEnvironment"); }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {
            {"Item", false, true}, {"Count", false}, {"Length", true}, {"Remove", false}};
        return m;
    }
    int DefaultMember() const override { return 0; }
    QVariantList Items() override
    {
        QVariantList out;
        for (const auto &[name, value] : variables()) out.push_back(name + QLatin1Char('=') + value);
        return out;
    }
    QVariant Call(int index, QVariantList &a, const QVariant *put) override
    {
        switch (index) {
        case 0: {
            const QString name = Text(a, 0);
            if (put != nullptr) {
                if (name.isEmpty() || name.contains(QLatin1Char('='))) Fail(kErrInvalidCall);
                FState->environment.insert(name, Text(QVariantList{*put}, 0));
                return {};
            }
            return EnvironmentValue(*FState, name).value_or(QString());
        }
        case 1:
        case 2: return static_cast<int>(variables().size());
        case 3: {
            const QString name = Text(a, 0);
            if (name.isEmpty()) Fail(kErrInvalidCall);
            FState->environment.insert(name, std::nullopt);
            return {};
        }
        }
        Fail(438);
    }

private:
    std::map<QString, QString> variables() const
    {
        std::map<QString, QString> out;
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : env.keys()) out[name] = env.value(name);
        for (auto it = FState->environment.constBegin(); it != FState->environment.constEnd(); ++it) {
            if (it.value()) out[it.key()] = *it.value();
            else out.erase(it.key());
        }
        return out;
    }
    std::shared_ptr<TScriptObjectState> FState;
};

// One pipe of a program started by WScript.Shell.Exec, as a TextStream: its output
// (StdOut, StdErr) read as it comes, or its input (StdIn) written; without a program,
// the script's own standard input (WScript.StdIn). Reading waits for the next text or
// the end; a script being stopped stops waiting.
class TProcessStream : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("TextStream"); }
    TProcessStream(std::shared_ptr<TScriptObjectState> state, std::shared_ptr<QProcess> process,
                   QProcess::ProcessChannel channel, bool input)
        : FState(std::move(state)),
          FProcess(std::move(process)),
          FChannel(channel),
          FInput(input)
    {}
    explicit TProcessStream(std::shared_ptr<TScriptObjectState> state)
        : FState(std::move(state)),
          FChannel(QProcess::StandardOutput),
          FInput(false)
    {}
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {
            {"ReadLine", false},  {"ReadAll", false},         {"Read", false},         {"Write", false},
            {"WriteLine", false}, {"WriteBlankLines", false}, {"AtEndOfStream", true}, {"AtEndOfLine", true},
            {"Close", false},     {"SkipLine", false},        {"Line", true}};
        return m;
    }
    QVariant Call(int index, QVariantList &a, const QVariant *) override
    {
        switch (index) {
        case 0:
        case 9: {
            reading();
            qsizetype end;
            while ((end = FBuffer.indexOf('\n')) < 0 && more()) {}
            if (FBuffer.isEmpty()) Fail(kErrPastEnd);
            if (end < 0) end = FBuffer.size();
            QByteArray line = FBuffer.left(end);
            FBuffer.remove(0, end + 1);
            if (line.endsWith('\r')) line.chop(1);
            ++FLine;
            return index == 0 ? QVariant(QString::fromLocal8Bit(line)) : QVariant();
        }
        case 1: {
            reading();
            while (more()) {}
            const QString all = QString::fromLocal8Bit(FBuffer);
            FBuffer.clear();
            return all;
        }
        case 2: {
            reading();
            const double n = Number(a, 0, 0);
            if (!(n >= 0)) Fail(kErrInvalidCall); // NaN too
            while (FBuffer.size() < n && more()) {}
            if (FBuffer.isEmpty()) Fail(kErrPastEnd);
            const QByteArray part = FBuffer.left(static_cast<qsizetype>(std::min<double>(n, FBuffer.size())));
            FBuffer.remove(0, part.size());
            return QString::fromLocal8Bit(part);
        }
        case 3: write(Text(a, 0)); return {};
        case 4: write(Text(a, 0) + QLatin1Char('\n')); return {};
        case 5: {
            const double n = Number(a, 0, 0);
            if (!(n >= 0 && n <= 1e6)) Fail(kErrInvalidCall);
            write(QString(static_cast<qsizetype>(n), QLatin1Char('\n')));
            return {};
        }
        case 6: reading(); return FBuffer.isEmpty() && !more();
        case 7:
            reading();
            return (FBuffer.isEmpty() && !more()) || FBuffer.startsWith('\n') || FBuffer.startsWith("\r\n");
        case 8:
            if (FInput) FProcess->closeWriteChannel();
            FClosed = true;
            return {};
        case 10: return FLine;
        }
        Fail(438);
    }

private:
    void reading() const
    {
        if (FInput || FClosed) Fail(kErrBadFileMode);
    }
    void write(const QString &text)
    {
        if (!FInput || FClosed) Fail(kErrBadFileMode);
        FProcess->write(text.toLocal8Bit());
        while (FProcess->bytesToWrite() > 0 && FProcess->state() == QProcess::Running && !FState->stop.load())
            FProcess->waitForBytesWritten(50);
    }
    // Takes in what the program wrote since; false when it has ended and all is read.
    bool more()
    {
        const TWhileWaiting waiting;
        if (!FProcess) return moreInput(waiting);
        for (;;) {
            FProcess->setReadChannel(FChannel);
            if (FProcess->bytesAvailable() > 0) {
                FBuffer += FProcess->readAll();
                checkLength(FBuffer.size());
                return true;
            }
            if (FProcess->state() == QProcess::NotRunning || FState->stop.load()) return false;
            FProcess->waitForReadyRead(50);
            if (FProcess->state() != QProcess::NotRunning) FProcess->waitForFinished(0);
            waiting.Tick();
        }
    }
    // The same for standard input, asked in slices so that the program stays responsive.
    bool moreInput(const TWhileWaiting &waiting)
    {
        if (FInputEnded) return false;
        for (;;) {
            if (FState->stop.load()) return false;
            pollfd in{STDIN_FILENO, POLLIN, 0};
            const int ready = ::poll(&in, 1, 50);
            if (ready < 0 && errno != EINTR) break;
            if (ready > 0) {
                char chunk[4096];
                const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
                if (n > 0) {
                    FBuffer.append(chunk, n);
                    checkLength(FBuffer.size());
                    return true;
                }
                if (n == 0 || (errno != EINTR && errno != EAGAIN)) break;
            }
            waiting.Tick();
        }
        FInputEnded = true;
        return false;
    }
    std::shared_ptr<TScriptObjectState> FState;
    std::shared_ptr<QProcess> FProcess; // none: standard input
    QProcess::ProcessChannel FChannel;
    bool FInput;
    bool FInputEnded = false;
    bool FClosed = false;
    QByteArray FBuffer;
    int FLine = 1;
};

// What WScript.Shell.Exec answers: the running program, its Status (0 running, 1
// ended), ExitCode, ProcessID, its pipes and Terminate. The program is not ended when
// this object goes (sh.Exec(...).StdOut.ReadAll drops it at once), but with the script's
// objects (see TScriptObjectState::programs).
class TExec : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("IWshExec"); }
    TExec(std::shared_ptr<TScriptObjectState> state, std::shared_ptr<QProcess> process)
        : FState(std::move(state)),
          FProcess(std::move(process))
    {}
    void ReleaseValues() override { FStdIn = FStdOut = FStdErr = nullptr; }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"Status", true},    {"ExitCode", true}, {"ProcessID", true},
                                               {"StdIn", true},     {"StdOut", true},   {"StdErr", true},
                                               {"Terminate", false}};
        return m;
    }
    QVariant Call(int index, QVariantList &, const QVariant *) override
    {
        switch (index) {
        case 0:
            if (FProcess->state() != QProcess::NotRunning) FProcess->waitForFinished(0);
            return FProcess->state() == QProcess::NotRunning ? kEnded : kRunning;
        case 1:
            if (FProcess->state() != QProcess::NotRunning) FProcess->waitForFinished(0);
            if (FProcess->state() != QProcess::NotRunning) return 0;
            return FProcess->exitStatus() == QProcess::CrashExit ? kSignalled : FProcess->exitCode();
        case 2: return static_cast<double>(FProcess->processId());
        case 3: return ref(stream(FStdIn, QProcess::StandardOutput, true));
        case 4: return ref(stream(FStdOut, QProcess::StandardOutput, false));
        case 5: return ref(stream(FStdErr, QProcess::StandardError, false));
        case 6:
            if (FProcess->state() != QProcess::NotRunning) {
                FProcess->terminate();
                if (!FProcess->waitForFinished(2000)) FProcess->kill();
            }
            return {};
        }
        Fail(438);
    }

private:
    static constexpr int kRunning = 0, kEnded = 1, kSignalled = 128 + 15;
    TDispatchRef stream(TDispatchRef &keep, QProcess::ProcessChannel channel, bool input)
    {
        if (!keep) keep = made<TProcessStream>(*FState, FState, FProcess, channel, input);
        return keep;
    }
    std::shared_ptr<TScriptObjectState> FState;
    std::shared_ptr<QProcess> FProcess;
    TDispatchRef FStdIn, FStdOut, FStdErr;
};

class TShell : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("IWshShell3"); }
    explicit TShell(std::shared_ptr<TScriptObjectState> state) : FState(std::move(state)) {}
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"Run", false},
                                               {"SendKeys", false},
                                               {"Popup", false},
                                               {"ExpandEnvironmentStrings", false},
                                               {"CurrentDirectory", true},
                                               {"AppActivate", false},
                                               {"Environment", false, true},
                                               {"SpecialFolders", false, true},
                                               {"Exec", false}};
        return m;
    }
    QVariant Call(int index, QVariantList &a, const QVariant *) override
    {
        const TScriptHostServices &host = FState->host;
        switch (index) {
        case 0: {
            if (!Given(a, 0) || a.size() > 3) Fail(450);
            const auto [program, parameters] = splitCommand(Text(a, 0));
            int code = kStartFileNotFound;
            int exitCode = 0;
            if (host.Shell) {
                if (Flag(a, 2, false)) {
                    // Waits as WScript.Sleep does; a script being stopped stops waiting
                    // (the program runs on).
                    const TWhileWaiting waiting;
                    code = host.Shell->OpenAndWait(program.toStdString(), parameters.toStdString(), exitCode, [&] {
                        waiting.Tick();
                        return !FState->stop.load();
                    });
                } else {
                    code = host.Shell->Open(program.toStdString(), parameters.toStdString());
                }
            }
            if (!StartSucceeded(code))
                throw TDispatchError{-2147024894, QStringLiteral("The system cannot find the file specified.")};
            return exitCode;
        }
        case 1:
            if (!Given(a, 0) || a.size() > 2) Fail(450);
            if (host.Keys) {
                try {
                    host.Keys->SendKeys(Text(a, 0).toStdString(), false);
                } catch (const std::exception &) {
                    Fail(kErrInvalidCall);
                }
            }
            return {};
        case 2: {
            if (!Given(a, 0) || a.size() > 4) Fail(450);
            const QString title = Given(a, 2) ? Text(a, 2) : QString();
            const int buttons = Whole(a, 3, 0);
            const double seconds = Number(a, 1, 0);
            const int wait = seconds > 0 ? static_cast<int>(std::min(seconds, 86400.0 * 24)) : 0;
            return host.Messages ? host.Messages->Popup(Text(a, 0), buttons, title, wait) : kAnswerOk;
        }
        case 3: {
            static const QRegularExpression var(QStringLiteral("%([^%]+)%"));
            const QString text = Text(a, 0);
            QString out;
            qsizetype last = 0;
            for (auto it = var.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                out += text.mid(last, m.capturedStart() - last);
                const std::optional<QString> value = EnvironmentValue(*FState, m.captured(1));
                out += value ? *value : m.captured(0);
                last = m.capturedEnd();
            }
            return out + text.mid(last);
        }
        case 4: return QDir::currentPath();
        case 5: {
            if (!Given(a, 0) || a.size() > 2) Fail(450);
            return appActivate(a[0]);
        }
        case 6: {
            if (a.size() > 1) Fail(450);
            if (Given(a, 0)) {
                static const QStringList kinds = {"system", "user", "volatile", "process"};
                if (!kinds.contains(Text(a, 0).toLower())) Fail(kErrInvalidCall);
            }
            return ref(made<TEnvironment>(*FState, FState));
        }
        case 7: {
            if (a.size() > 1) Fail(450);
            if (Given(a, 0)) return specialFolder(Text(a, 0));
            QVariantList all;
            for (const auto &entry : kSpecialFolders) all.push_back(specialFolder(QLatin1String(entry.name)));
            return ref(made<TList>(*FState, all, QStringLiteral("IWshCollection")));
        }
        case 8: {
            if (!Given(a, 0) || a.size() > 1) Fail(450);
            return ref(exec(Text(a, 0)));
        }
        }
        Fail(438);
    }

private:
    // A window by its process (a number) or by its title, letter case ignored: the title
    // itself, else a title that begins with it, else one that ends with it; of several,
    // the topmost. True when it became the active window.
    QVariant appActivate(const QVariant &which)
    {
        IDesktopWindows *desktop = FState->host.Windows;
        if (desktop == nullptr) return false;
        const std::vector<TDesktopWindow> windows = desktop->List();
        const bool byProcess = which.typeId() == QMetaType::Double || which.typeId() == QMetaType::Int ||
                               which.typeId() == QMetaType::LongLong;
        const QString title = byProcess ? QString() : Text(QVariantList{which}, 0);
        if (!byProcess && title.isEmpty()) return false;
        const auto matches = [&](const TDesktopWindow &w, int pass) {
            if (byProcess) return w.Pid != 0 && static_cast<double>(w.Pid) == which.toDouble();
            const QString t = QString::fromStdString(w.Title);
            switch (pass) {
            case 0: return t.compare(title, Qt::CaseInsensitive) == 0;
            case 1: return t.startsWith(title, Qt::CaseInsensitive);
            default: return t.endsWith(title, Qt::CaseInsensitive);
            }
        };
        for (int pass = 0; pass < (byProcess ? 1 : 3); ++pass)
            for (auto it = windows.rbegin(); it != windows.rend(); ++it)
                if (matches(*it, pass)) return desktop->Activate(it->Id);
        return false;
    }

    QString specialFolder(const QString &name) const
    {
        IKnownFolders *folders = FState->host.Folders;
        if (folders == nullptr) return QString();
        for (const auto &entry : kSpecialFolders) {
            if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) != 0) continue;
            if (entry.folder) return QString::fromStdString(folders->Locate(*entry.folder));
            const std::string base = folders->Locate(TKnownFolder::LocalAppData);
            if (base.empty()) return QString();
            const QString path = QString::fromStdString(base) + QLatin1String(entry.below);
            return QFileInfo(path).isDir() ? path : QString();
        }
        return QString();
    }

    // Starts the command line's program with its pipes to the script, in the script's
    // environment; only where the host starts programs at all.
    TDispatchRef exec(const QString &command)
    {
        const auto [program, parameters] = splitCommand(command);
        if (FState->host.Shell == nullptr || program.isEmpty())
            throw TDispatchError{-2147024894, QStringLiteral("The system cannot find the file specified.")};
        QStringList args;
        for (const std::string &word : SplitShellWords(parameters.toStdString())) args << QString::fromStdString(word);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = FState->environment.constBegin(); it != FState->environment.constEnd(); ++it) {
            if (*it) environment.insert(it.key(), **it);
            else environment.remove(it.key());
        }
        auto process = std::make_shared<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(program, args);
        if (!process->waitForStarted())
            throw TDispatchError{-2147024894, QStringLiteral("The system cannot find the file specified.")};
        {
            std::lock_guard<std::mutex> g(FState->lock);
            // Programs that have ended and that nothing else holds are forgotten, so that
            // a loop of Execs does not keep their pipes open.
            std::erase_if(FState->programs, [](const std::shared_ptr<QProcess> &p) {
                if (p.use_count() > 1) return false;
                if (p->state() != QProcess::NotRunning) p->waitForFinished(0);
                return p->state() == QProcess::NotRunning;
            });
            FState->programs.push_back(process);
        }
        return made<TExec>(*FState, FState, std::move(process));
    }

    // "prog args" or "\"prog with blanks\" args": the program and the rest.
    static std::pair<QString, QString> splitCommand(const QString &command)
    {
        const QString c = command.trimmed();
        if (c.startsWith(QLatin1Char('"'))) {
            const qsizetype close = c.indexOf(QLatin1Char('"'), 1);
            if (close > 0) return {c.mid(1, close - 1), c.mid(close + 1).trimmed()};
            return {c.mid(1), QString()};
        }
        const qsizetype blank = c.indexOf(QLatin1Char(' '));
        if (blank < 0) return {c, QString()};
        return {c.left(blank), c.mid(blank + 1).trimmed()};
    }
    std::shared_ptr<TScriptObjectState> FState;
};

// WScript.Network: who and where the script runs. A local account's domain is the
// computer itself, as on a desktop that is in no domain.
class TNetwork : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("IWshNetwork2"); }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"UserName", true}, {"ComputerName", true}, {"UserDomain", true}};
        return m;
    }
    QVariant Call(int index, QVariantList &, const QVariant *) override
    {
        switch (index) {
        case 0: {
            // Scripts run on several launch threads at once: the reentrant lookup.
            passwd entry{};
            passwd *found = nullptr;
            std::vector<char> buffer(16384);
            if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
                found->pw_name != nullptr)
                return QString::fromLocal8Bit(found->pw_name);
            return qEnvironmentVariable("USER");
        }
        case 1:
        case 2: return QSysInfo::machineHostName();
        }
        Fail(438);
    }
};

} // namespace

TDispatchRef CreateShell(const std::shared_ptr<TScriptObjectState> &state) { return made<TShell>(*state, state); }

TDispatchRef CreateNetwork(TScriptObjectState &state) { return made<TNetwork>(state); }

TDispatchRef CreateStdInStream(const std::shared_ptr<TScriptObjectState> &state)
{
    return made<TProcessStream>(*state, state);
}

} // namespace scriptobjects
