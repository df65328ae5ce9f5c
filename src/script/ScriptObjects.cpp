#include "ScriptObjects.h"

#include "ScriptMessages.h"
#include "base/StartResults.h"
#include "exec/LaunchServices.h"
#include "platform/folders/IKnownFolders.h"
#include "platform/shell/IShell.h"
#include "platform/shell/ShellWords.h"
#include "platform/window/IDesktopWindows.h"
#include "vbscript/VbValue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <thread>
#include <unistd.h>
#include <utility>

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

namespace {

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
void checkLength(std::int64_t n)
{
    if (n > vbs::Limits().maxStringLength) throw TDispatchError{7, vbs::ErrorDescription(7)};
}

TDispatchRef make(TScriptObjectState &state, TDispatchRef object)
{
    std::lock_guard<std::mutex> g(state.lock);
    // Forget objects that are gone, so that a loop making objects keeps the list short;
    // the next sweep waits until the list has doubled, so that many live objects do not
    // make each new one walk them all.
    if (state.made.size() >= state.sweepAt) {
        state.made.erase(std::remove_if(state.made.begin(), state.made.end(), [](const auto &w) { return w.expired(); }),
                         state.made.end());
        state.sweepAt = std::max<size_t>(64, 2 * state.made.size());
    }
    state.made.push_back(object);
    return object;
}

template <class T, class... A> TDispatchRef made(TScriptObjectState &state, A &&...args)
{
    return make(state, std::make_shared<T>(std::forward<A>(args)...));
}

QVariant ref(TDispatchRef r) { return QVariant::fromValue(std::move(r)); }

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

// ---------------------------------------------------------------- Dictionary

class TDictionary : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("Dictionary"); }
    TDictionary() = default;
    TDictionary(const TDictionary &) = delete;
    TDictionary &operator=(const TDictionary &) = delete;
    ~TDictionary() override
    {
        // Dictionaries that hold one another (a linked list of 100,000) are freed one by
        // one, not each from inside the one that held it.
        releaseEntries(FEntries);
    }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"Add", false},   {"Item", false, true},      {"Exists", false},
                                               {"Keys", false},  {"Items", false},    {"Remove", false},
                                               {"RemoveAll", false}, {"Count", true}, {"CompareMode", true},
                                               {"Key", false, true}};
        return m;
    }
    int DefaultMember() const override { return 1; }
    QVariantList Items() override
    {
        QVariantList out;
        for (const auto &e : FEntries) out.push_back(e.first);
        return out;
    }
    void ReleaseValues() override
    {
        // Emptied first, freed after: freeing an item may run script code that uses the
        // dictionary.
        std::vector<std::pair<QVariant, QVariant>> gone;
        gone.swap(FEntries);
        FIndex.clear();
        releaseEntries(gone);
    }
    QVariant Call(int index, QVariantList &a, const QVariant *put) override
    {
        switch (index) {
        case 0: { // Add key, item
            if (a.size() < 2) Fail(450);
            const QString k = keyOf(a[0]);
            if (FIndex.contains(k)) Fail(kErrKeyExists);
            FIndex.insert(k, FEntries.size());
            FEntries.emplace_back(a[0], a[1]);
            return {};
        }
        case 1: { // Item(key): reading a key that is not there adds it, empty
            if (a.isEmpty()) Fail(450);
            const QString k = keyOf(a[0]);
            auto it = FIndex.find(k);
            if (put) {
                if (it == FIndex.end()) {
                    FIndex.insert(k, FEntries.size());
                    FEntries.emplace_back(a[0], *put);
                } else {
                    // The old item goes once the new one is in place (see ReleaseValues).
                    const QVariant old = std::exchange(FEntries[static_cast<size_t>(*it)].second, *put);
                }
                return {};
            }
            if (it == FIndex.end()) {
                FIndex.insert(k, FEntries.size());
                FEntries.emplace_back(a[0], QVariant());
                return {};
            }
            return FEntries[static_cast<size_t>(*it)].second;
        }
        case 2: return a.isEmpty() ? (Fail(450), QVariant()) : QVariant(FIndex.contains(keyOf(a[0])));
        case 3: return Items();
        case 4: {
            QVariantList out;
            for (const auto &e : FEntries) out.push_back(e.second);
            return out;
        }
        case 5: {
            if (a.isEmpty()) Fail(450);
            auto it = FIndex.find(keyOf(a[0]));
            if (it == FIndex.end()) Fail(kErrElementNotFound);
            std::vector<std::pair<QVariant, QVariant>> gone(1);
            gone[0].swap(FEntries[static_cast<size_t>(*it)]);
            FEntries.erase(FEntries.begin() + *it);
            reindex();
            releaseEntries(gone);
            return {};
        }
        case 6: ReleaseValues(); return {};
        case 7: return static_cast<int>(FEntries.size());
        case 8:
            if (put) {
                if (!FEntries.empty()) Fail(kErrInvalidCall);
                const int mode = Whole(QVariantList{*put}, 0);
                if (mode < 0) Fail(kErrInvalidCall);
                FTextMode = mode == 1;
                return {};
            }
            return FTextMode ? 1 : 0;
        case 9: { // Key(old) = new
            if (!put || a.isEmpty()) Fail(kErrInvalidCall);
            auto it = FIndex.find(keyOf(a[0]));
            if (it == FIndex.end()) Fail(kErrElementNotFound);
            if (FIndex.contains(keyOf(*put))) Fail(kErrKeyExists);
            const QVariant old = std::exchange(FEntries[static_cast<size_t>(*it)].first, *put);
            reindex();
            return {};
        }
        }
        Fail(438);
    }

private:
    QString keyOf(const QVariant &k) const
    {
        if (!k.isValid()) return QStringLiteral("e:");
        if (k.isNull() && k.typeId() == QMetaType::Nullptr) return QStringLiteral("z:");
        if (k.canConvert<TDispatchRef>() && k.typeId() == qMetaTypeId<TDispatchRef>())
            return QStringLiteral("o:%1").arg(reinterpret_cast<quintptr>(k.value<TDispatchRef>().get()), 0, 16);
        switch (k.typeId()) {
        case QMetaType::Bool: return k.toBool() ? QStringLiteral("n:-1") : QStringLiteral("n:0");
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UChar:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Float:
        case QMetaType::Double: return QStringLiteral("n:") + QString::number(k.toDouble(), 'g', 17);
        default: break;
        }
        const QString s = k.toString();
        return QStringLiteral("s:") + (FTextMode ? s.toCaseFolded() : s);
    }
    // Objects among the entries are freed one by one through a TDeferredRelease.
    static void releaseEntries(std::vector<std::pair<QVariant, QVariant>> &entries)
    {
        vbs::TDeferredRelease release;
        for (const auto &e : entries)
            for (const QVariant *v : {&e.first, &e.second})
                if (v->typeId() == qMetaTypeId<TDispatchRef>()) release.Add(v->value<TDispatchRef>());
        entries.clear();
    }
    void reindex()
    {
        FIndex.clear();
        for (size_t i = 0; i < FEntries.size(); ++i) FIndex.insert(keyOf(FEntries[i].first), static_cast<qsizetype>(i));
    }
    std::vector<std::pair<QVariant, QVariant>> FEntries; // in the order they were added
    QHash<QString, qsizetype> FIndex;
    bool FTextMode = false;
};

// ---------------------------------------------------------------- RegExp

// A read-only collection: Item(i) (the default member) and Count; Matches, SubMatches,
// Keys and Items are such lists.
class TList : public TAutomationObject {
public:
    // `typeName`: what TypeName tells of the collection ("Files", "IMatchCollection2"...).
    explicit TList(QVariantList items, QString typeName = QStringLiteral("Object"))
        : FItems(std::move(items)), FTypeName(std::move(typeName))
    {
    }
    // A collection whose items are also found by name (Files("a.txt"), SubFolders("x")):
    // `names` goes with `items`; a name that is not there fails with `missing`.
    TList(QVariantList items, QString typeName, QStringList names, int missing)
        : FItems(std::move(items)), FTypeName(std::move(typeName)), FNames(std::move(names)), FMissing(missing)
    {
    }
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

class TMatch : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("IMatch2"); }
    TMatch(std::shared_ptr<TScriptObjectState> state, const QRegularExpressionMatch &m) : FState(std::move(state))
    {
        FValue = m.captured(0);
        FIndex = static_cast<int>(m.capturedStart(0));
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            FSubs.push_back(m.capturedStart(i) < 0 ? QVariant() : QVariant(m.captured(i)));
        for (int i = m.lastCapturedIndex() + 1; i <= m.regularExpression().captureCount(); ++i) FSubs.push_back(QVariant());
    }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"Value", true}, {"FirstIndex", true}, {"Length", true}, {"SubMatches", true}};
        return m;
    }
    int DefaultMember() const override { return 0; }
    QVariant Call(int index, QVariantList &, const QVariant *) override
    {
        switch (index) {
        case 0: return FValue;
        case 1: return FIndex;
        case 2: return static_cast<int>(FValue.size());
        default: return ref(made<TList>(*FState, FSubs, QStringLiteral("ISubMatches")));
        }
    }

private:
    std::shared_ptr<TScriptObjectState> FState;
    QString FValue;
    int FIndex = 0;
    QVariantList FSubs;
};

class TRegExp : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("IRegExp2"); }
    explicit TRegExp(std::shared_ptr<TScriptObjectState> state) : FState(std::move(state)) {}
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"Pattern", true}, {"IgnoreCase", true}, {"Global", true},
                                               {"Multiline", true}, {"Test", false},     {"Execute", false},
                                               {"Replace", false}};
        return m;
    }
    QVariant Call(int index, QVariantList &a, const QVariant *put) override
    {
        switch (index) {
        case 0:
            if (put) FPattern = put->toString();
            return put ? QVariant() : QVariant(FPattern);
        case 1:
            if (put) FIgnoreCase = put->toBool();
            return put ? QVariant() : QVariant(FIgnoreCase);
        case 2:
            if (put) FGlobal = put->toBool();
            return put ? QVariant() : QVariant(FGlobal);
        case 3:
            if (put) FMultiline = put->toBool();
            return put ? QVariant() : QVariant(FMultiline);
        case 4: return regex().match(Text(a, 0)).hasMatch();
        case 5: {
            QVariantList matches;
            forEachMatch(Text(a, 0), [&](const QRegularExpressionMatch &m) { matches.push_back(ref(made<TMatch>(*FState, FState, m))); });
            return ref(made<TList>(*FState, matches, QStringLiteral("IMatchCollection2")));
        }
        case 6: {
            const QString s = Text(a, 0);
            const QString with = Text(a, 1);
            QString out;
            qsizetype last = 0;
            forEachMatch(s, [&](const QRegularExpressionMatch &m) {
                out += s.mid(last, m.capturedStart(0) - last);
                out += expand(with, m, s);
                last = m.capturedEnd(0);
                checkLength(out.size());
            });
            return out + s.mid(last);
        }
        }
        Fail(438);
    }

private:
    QRegularExpression regex() const
    {
        QRegularExpression::PatternOptions o;
        if (FIgnoreCase) o |= QRegularExpression::CaseInsensitiveOption;
        if (FMultiline) o |= QRegularExpression::MultilineOption;
        QRegularExpression re(FPattern, o);
        if (!re.isValid()) Fail(kErrRegExpSyntax);
        return re;
    }
    template <class F> void forEachMatch(const QString &s, F each) const
    {
        const QRegularExpression re = regex();
        qsizetype from = 0;
        while (from <= s.size()) {
            const QRegularExpressionMatch m = re.match(s, from);
            if (!m.hasMatch()) break;
            each(m);
            if (!FGlobal) break;
            // An empty match moves on by one character, so that the search ends.
            from = m.capturedEnd(0) > m.capturedStart(0) ? m.capturedEnd(0) : m.capturedEnd(0) + 1;
        }
    }
    // $1..$99, $& (the match), $` (before), $' (after), $$ (a dollar).
    static QString expand(const QString &with, const QRegularExpressionMatch &m, const QString &subject)
    {
        QString out;
        for (qsizetype i = 0; i < with.size(); ++i) {
            const QChar c = with[i];
            if (c != QLatin1Char('$') || i + 1 >= with.size()) {
                out += c;
                continue;
            }
            const QChar n = with[i + 1];
            if (n == QLatin1Char('$')) {
                out += QLatin1Char('$');
                ++i;
            } else if (n == QLatin1Char('&')) {
                out += m.captured(0);
                ++i;
            } else if (n == QLatin1Char('`')) {
                out += subject.left(m.capturedStart(0));
                ++i;
            } else if (n == QLatin1Char('\'')) {
                out += subject.mid(m.capturedEnd(0));
                ++i;
            } else if (n.isDigit()) {
                int group = n.digitValue();
                qsizetype used = 1;
                if (i + 2 < with.size() && with[i + 2].isDigit() && group * 10 + with[i + 2].digitValue() <= m.lastCapturedIndex()) {
                    group = group * 10 + with[i + 2].digitValue();
                    used = 2;
                }
                if (group == 0 || group > m.regularExpression().captureCount()) {
                    out += c;
                    continue;
                }
                out += m.captured(group);
                i += used;
            } else {
                out += c;
            }
        }
        return out;
    }
    std::shared_ptr<TScriptObjectState> FState;
    QString FPattern;
    bool FIgnoreCase = false, FGlobal = false, FMultiline = false;
};

// ---------------------------------------------------------------- files

class TTextStream : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("TextStream"); }
    enum Mode { ForReading = 1, ForWriting = 2, ForAppending = 8 };
    // A stream on a file; `std` is stdout or stderr for WScript.StdOut/StdErr.
    TTextStream(const QString &path, int mode, bool create, bool overwrite) : FMode(mode)
    {
        // A missing file in a missing folder is "Path not found", as the desktop hosts say.
        const int missing = QFileInfo(path).absoluteDir().exists() ? kErrFileNotFound : kErrPathNotFound;
        if (mode == ForReading) {
            QFile f(path);
            if (!f.exists()) Fail(missing);
            if (!f.open(QIODevice::ReadOnly)) Fail(kErrPermission);
            checkLength(f.size());
            FText = QString::fromUtf8(f.readAll());
            // A byte order mark (as Windows editors write it) is no part of the first line.
            if (FText.startsWith(QChar(0xFEFF))) FText.remove(0, 1);
            return;
        }
        const bool exists = QFileInfo::exists(path);
        if (!exists && !create) Fail(missing);
        if (exists && mode == ForWriting && !overwrite) Fail(kErrFileExists);
        if (!QFileInfo(path).absoluteDir().exists()) Fail(kErrPathNotFound);
        if (mode == ForAppending) {
            FAppend = std::make_unique<QFile>(path);
            if (!FAppend->open(QIODevice::WriteOnly | QIODevice::Append)) Fail(kErrPermission);
        } else {
            // Written beside the file and put in its place when the stream closes. A new
            // file is there at once, empty until then, as the desktop hosts make it.
            FSave = std::make_unique<QSaveFile>(path);
            if (!FSave->open(QIODevice::WriteOnly)) Fail(kErrPermission);
            if (!exists) {
                QFile made(path);
                if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly)) Fail(kErrPermission);
            }
        }
    }
    explicit TTextStream(std::FILE *out) : FMode(ForWriting), FStd(out) {}
    ~TTextStream() override { close(); }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"ReadLine", false},  {"ReadAll", false},     {"Read", false},
                                               {"Write", false},     {"WriteLine", false},   {"WriteBlankLines", false},
                                               {"AtEndOfStream", true}, {"AtEndOfLine", true}, {"Close", false},
                                               {"SkipLine", false},  {"Line", true},       {"Column", true}};
        return m;
    }
    QVariant Call(int index, QVariantList &a, const QVariant *) override
    {
        switch (index) {
        case 0:
        case 9: {
            reading();
            if (FPos >= FText.size()) Fail(kErrPastEnd);
            qsizetype end = FText.indexOf(QLatin1Char('\n'), FPos);
            if (end < 0) end = FText.size();
            QString line = FText.mid(FPos, end - FPos);
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            advance(FText.mid(FPos, end + 1 - FPos));
            FPos = end + 1;
            return index == 0 ? QVariant(line) : QVariant();
        }
        case 1: {
            reading();
            if (FPos >= FText.size() && !FText.isEmpty()) Fail(kErrPastEnd);
            const QString rest = FText.mid(FPos);
            advance(rest);
            FPos = FText.size();
            return rest;
        }
        case 2: {
            reading();
            const double n = Number(a, 0, 0);
            if (!(n >= 0)) Fail(kErrInvalidCall); // NaN too
            if (FPos >= FText.size()) Fail(kErrPastEnd);
            const QString part = FText.mid(FPos, static_cast<qsizetype>(std::min<double>(n, FText.size())));
            advance(part);
            FPos += part.size();
            return part;
        }
        case 3: write(Text(a, 0)); return {};
        case 4: write(Text(a, 0) + QStringLiteral("\r\n")); return {};
        case 5: {
            const double n = Number(a, 0, 0);
            if (!(n >= 0 && n <= 1e6)) Fail(kErrInvalidCall);
            write(QStringLiteral("\r\n").repeated(static_cast<qsizetype>(n)));
            return {};
        }
        case 6: reading(); return FPos >= FText.size();
        case 7:
            reading();
            return FPos >= FText.size() || FText[FPos] == QLatin1Char('\n') ||
                   (FText[FPos] == QLatin1Char('\r') && FPos + 1 < FText.size() && FText[FPos + 1] == QLatin1Char('\n'));
        case 8: close(); return {};
        case 10: return FLine;
        case 11: return FColumn;
        }
        Fail(438);
    }

private:
    void reading() const
    {
        if (FMode != ForReading || FClosed) Fail(kErrBadFileMode);
    }
    void write(const QString &text)
    {
        if (FMode == ForReading || FClosed) Fail(kErrBadFileMode);
        advance(text);
        const QByteArray bytes = text.toUtf8();
        if (FStd) {
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), FStd);
            std::fflush(FStd);
        } else if (FSave) {
            FSave->write(bytes);
        } else if (FAppend) {
            FAppend->write(bytes);
        }
    }
    // Line and Column follow the text read or written: a line feed starts the next line.
    void advance(const QString &text)
    {
        const qsizetype feed = text.lastIndexOf(QLatin1Char('\n'));
        if (feed < 0) {
            FColumn += static_cast<int>(text.size());
            return;
        }
        FLine += static_cast<int>(text.count(QLatin1Char('\n')));
        FColumn = static_cast<int>(text.size() - feed);
    }
    void close()
    {
        if (FClosed) return;
        FClosed = true;
        if (FSave) FSave->commit();
        if (FAppend) FAppend->close();
    }
    int FMode;
    std::FILE *FStd = nullptr;
    QString FText; // a reading stream's whole text
    qsizetype FPos = 0;
    int FLine = 1;
    int FColumn = 1;
    bool FClosed = false;
    std::unique_ptr<QSaveFile> FSave;
    std::unique_ptr<QFile> FAppend;
};

// A date and time: VBScript sees a Date, JScript a Date object.
QVariant fileDate(const QDateTime &t) { return QVariant(t.toLocalTime()); }

// Copies or moves one file to `to`: a file name, or an existing folder (or one named
// with a trailing separator) to put it in. An existing file is replaced when `overwrite`.
void transferFile(const QString &from, QString to, bool overwrite, bool move)
{
    if (!QFileInfo(from).isFile()) throw TDispatchError{kErrFileNotFound, vbs::ErrorDescription(kErrFileNotFound)};
    if (QFileInfo(to).isDir() || to.endsWith(QLatin1Char('/'))) to = QDir(to).filePath(QFileInfo(from).fileName());
    const auto fail = [](int number) { throw TDispatchError{number, vbs::ErrorDescription(number)}; };
    if (!QFileInfo(to).absoluteDir().exists()) fail(kErrPathNotFound);
    if (QFileInfo::exists(to)) {
        if (!overwrite || QFileInfo(to).isDir()) fail(kErrFileExists);
        // The same file, also through a link: removing it would lose it.
        if (QFileInfo(to).canonicalFilePath() == QFileInfo(from).canonicalFilePath()) fail(kErrPermission);
        if (!QFile::remove(to)) fail(kErrPermission);
    }
    if (!(move ? QFile::rename(from, to) : QFile::copy(from, to))) fail(kErrPermission);
}

// Deletes a folder with everything in it. A link to a folder is removed itself: what is
// in the folder it links to stays.
bool removeFolder(const QString &path)
{
    if (QFileInfo(path).isSymLink()) return QFile::remove(path);
    return QDir(path).removeRecursively();
}

// Copies a folder with everything in it to `to` (made when missing, else merged into);
// an existing file is replaced when `overwrite`.
void copyFolder(const QString &from, const QString &to, bool overwrite)
{
    const auto fail = [](int number) { throw TDispatchError{number, vbs::ErrorDescription(number)}; };
    if (!QFileInfo(from).isDir()) fail(kErrPathNotFound);
    // A folder copied into itself would grow without end.
    const QString source = QFileInfo(from).absoluteFilePath() + QLatin1Char('/');
    if ((QFileInfo(to).absoluteFilePath() + QLatin1Char('/')).startsWith(source)) fail(kErrPermission);
    if (QFileInfo(to).isFile()) fail(kErrFileExists);
    if (!QFileInfo(to).isDir() && !QDir().mkdir(to)) fail(QFileInfo(to).absoluteDir().exists() ? kErrPermission : kErrPathNotFound);
    const QDir dir(from);
    for (const QFileInfo &e : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString target = QDir(to).filePath(e.fileName());
        if (e.isDir() && !e.isSymLink()) copyFolder(e.absoluteFilePath(), target, overwrite);
        else transferFile(e.absoluteFilePath(), target, overwrite, false);
    }
}

// Moves a folder to `to`, which must not exist (or is an existing folder named with a
// trailing separator to put it in).
void moveFolder(const QString &from, QString to)
{
    const auto fail = [](int number) { throw TDispatchError{number, vbs::ErrorDescription(number)}; };
    if (!QFileInfo(from).isDir()) fail(kErrPathNotFound);
    if (to.endsWith(QLatin1Char('/'))) to = QDir(to).filePath(QFileInfo(from).fileName());
    if (QFileInfo::exists(to)) fail(kErrFileExists);
    if (!QFileInfo(to).absoluteDir().exists()) fail(kErrPathNotFound);
    if (!QDir().rename(from, to)) fail(kErrPermission);
}

class TFileItem : public TAutomationObject {
public:
    QString TypeName() const override { return FFolder ? QStringLiteral("Folder") : QStringLiteral("File"); }
    TFileItem(std::shared_ptr<TScriptObjectState> state, QString path, bool folder)
        : FState(std::move(state)), FPath(std::move(path)), FFolder(folder)
    {
    }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"Name", true},  {"Path", true},       {"Size", true},
                                               {"DateLastModified", true}, {"ParentFolder", true},
                                               {"Files", true}, {"SubFolders", true}, {"Delete", false},
                                               {"IsRootFolder", true}, {"Type", true},
                                               {"DateCreated", true}, {"DateLastAccessed", true},
                                               {"Attributes", true}, {"ShortName", true}, {"ShortPath", true},
                                               {"Copy", false}, {"Move", false}, {"OpenAsTextStream", false}};
        return m;
    }
    int DefaultMember() const override { return 1; }
    QVariant Call(int index, QVariantList &a, const QVariant *) override
    {
        const QFileInfo info(FPath);
        switch (index) {
        case 0: return info.fileName().isEmpty() ? FPath : info.fileName();
        case 1: return FPath;
        case 2: {
            if (!FFolder) return static_cast<double>(info.size());
            // A folder's size is that of all the files below it.
            double total = 0;
            QDirIterator it(FPath, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) total += static_cast<double>(it.nextFileInfo().size());
            return total;
        }
        case 3: return fileDate(info.lastModified());
        case 4: return ref(made<TFileItem>(*FState, FState, info.absolutePath(), true));
        case 5:
        case 6: {
            if (!FFolder) Fail(438);
            QVariantList items;
            QStringList names;
            const QDir dir(FPath);
            const auto filter = index == 5 ? (QDir::Files | QDir::Hidden | QDir::System) : (QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QFileInfo &e : dir.entryInfoList(filter, QDir::Name)) {
                items.push_back(ref(made<TFileItem>(*FState, FState, e.absoluteFilePath(), index == 6)));
                names.push_back(e.fileName());
            }
            return ref(made<TList>(*FState, items, index == 5 ? QStringLiteral("Files") : QStringLiteral("Folders"), names,
                                   index == 5 ? kErrFileNotFound : kErrPathNotFound));
        }
        case 7: {
            const bool ok = FFolder ? removeFolder(FPath) : QFile::remove(FPath);
            if (!ok) Fail(kErrPermission);
            return {};
        }
        case 8: return FFolder && QDir(FPath).isRoot();
        case 9: return FFolder ? QStringLiteral("File folder") : info.suffix().toUpper() + QStringLiteral(" File");
        case 10: {
            const QDateTime born = info.birthTime();
            return fileDate(born.isValid() ? born : info.metadataChangeTime());
        }
        case 11: return fileDate(info.lastRead());
        case 12: {
            // The desktop hosts' bits: 1 read-only, 2 hidden, 16 folder, 32 archive.
            int attributes = FFolder ? kAttrDirectory : kAttrArchive;
            if (!info.isWritable()) attributes |= kAttrReadOnly;
            if (info.fileName().startsWith(QLatin1Char('.'))) attributes |= kAttrHidden;
            return attributes;
        }
        case 13: return info.fileName().isEmpty() ? FPath : info.fileName();
        case 14: return FPath;
        case 15:
        case 16: {
            if (!Given(a, 0)) Fail(450);
            QString to = Text(a, 0);
            to.replace(QLatin1Char('\\'), QLatin1Char('/'));
            const bool overwrite = Flag(a, 1, true);
            if (FFolder && index == 15) {
                copyFolder(FPath, to, overwrite);
            } else if (FFolder) {
                if (to.endsWith(QLatin1Char('/'))) to = QDir(to).filePath(info.fileName());
                moveFolder(FPath, to);
                FPath = QFileInfo(to).absoluteFilePath();
            } else {
                if (QFileInfo(to).isDir() || to.endsWith(QLatin1Char('/'))) to = QDir(to).filePath(info.fileName());
                transferFile(FPath, to, index == 15 && overwrite, index == 16);
                if (index == 16) FPath = QFileInfo(to).absoluteFilePath();
            }
            return {};
        }
        case 17: {
            if (FFolder) Fail(438);
            const int mode = Whole(a, 0, TTextStream::ForReading);
            if (mode != TTextStream::ForReading && mode != TTextStream::ForWriting && mode != TTextStream::ForAppending)
                Fail(kErrInvalidCall);
            return ref(made<TTextStream>(*FState, FPath, mode, false, true));
        }
        }
        Fail(438);
    }

private:
    static constexpr int kAttrReadOnly = 1, kAttrHidden = 2, kAttrDirectory = 16, kAttrArchive = 32;
    std::shared_ptr<TScriptObjectState> FState;
    QString FPath;
    bool FFolder;
};

class TFileSystem : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("FileSystemObject"); }
    explicit TFileSystem(std::shared_ptr<TScriptObjectState> state) : FState(std::move(state)) {}
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {
            {"FileExists", false},     {"FolderExists", false},  {"GetFile", false},         {"GetFolder", false},
            {"CreateFolder", false},   {"CopyFile", false},      {"MoveFile", false},        {"DeleteFile", false},
            {"OpenTextFile", false},   {"CreateTextFile", false}, {"GetSpecialFolder", false}, {"BuildPath", false},
            {"GetFileName", false},    {"GetExtensionName", false}, {"GetParentFolderName", false},
            {"GetBaseName", false},    {"GetAbsolutePathName", false}, {"DeleteFolder", false}, {"GetTempName", false},
            {"CopyFolder", false},     {"MoveFolder", false}};
        return m;
    }
    QVariant Call(int index, QVariantList &a, const QVariant *) override
    {
        const QString p = index == 11 || index == 18 ? QString() : path(a, 0);
        switch (index) {
        case 0: return QFileInfo(p).isFile();
        case 1: return QFileInfo(p).isDir();
        case 2:
            if (!QFileInfo(p).isFile()) Fail(kErrFileNotFound);
            return ref(made<TFileItem>(*FState, FState, QFileInfo(p).absoluteFilePath(), false));
        case 3:
            if (!QFileInfo(p).isDir()) Fail(kErrPathNotFound);
            return ref(made<TFileItem>(*FState, FState, QFileInfo(p).absoluteFilePath(), true));
        case 4: {
            if (QFileInfo::exists(p)) Fail(kErrFileExists);
            if (!QFileInfo(p).absoluteDir().exists()) Fail(kErrPathNotFound);
            if (!QDir().mkdir(p)) Fail(kErrPermission);
            return ref(made<TFileItem>(*FState, FState, QFileInfo(p).absoluteFilePath(), true));
        }
        case 5:
        case 6: {
            const QStringList sources = matching(p, false);
            if (sources.isEmpty()) Fail(kErrFileNotFound);
            const QString destination = path(a, 1);
            // Several files go into a folder, which must exist.
            if (hasWildcard(p) && !QFileInfo(destination).isDir()) Fail(kErrPathNotFound);
            const bool overwrite = index == 5 ? Flag(a, 2, true) : false;
            // A file is never removed to make room for itself (CopyFile "a.txt", "a.txt").
            for (const QString &source : sources) transferFile(source, destination, overwrite, index == 6);
            return {};
        }
        case 7: {
            const QStringList files = matching(p, false);
            if (files.isEmpty()) Fail(kErrFileNotFound);
            for (const QString &file : files)
                if (!QFile::remove(file)) Fail(kErrPermission);
            return {};
        }
        case 8: {
            const int mode = Whole(a, 1, TTextStream::ForReading);
            if (mode != TTextStream::ForReading && mode != TTextStream::ForWriting && mode != TTextStream::ForAppending)
                Fail(kErrInvalidCall);
            return ref(made<TTextStream>(*FState, p, mode, Flag(a, 2, false), true));
        }
        case 9: return ref(made<TTextStream>(*FState, p, TTextStream::ForWriting, true, Flag(a, 1, true)));
        case 10: {
            const int which = Whole(a, 0, -1);
            QString dir;
            if (which == 0) dir = QDir::rootPath();
            else if (which == 1) dir = QStringLiteral("/usr/bin");
            else if (which == 2) dir = QDir::tempPath();
            else Fail(kErrInvalidCall);
            return ref(made<TFileItem>(*FState, FState, dir, true));
        }
        case 11: {
            QString first = Text(a, 0);
            const QString second = Text(a, 1);
            if (!first.isEmpty() && !first.endsWith(QLatin1Char('/')) && !first.endsWith(QLatin1Char('\\')) &&
                !second.startsWith(QLatin1Char('/')) && !second.startsWith(QLatin1Char('\\')))
                first += QLatin1Char('/');
            return first + second;
        }
        case 12: return lastPart(p);
        case 13: {
            const QString name = lastPart(p);
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            return dot < 0 ? QString() : name.mid(dot + 1);
        }
        case 14: {
            QString t = p;
            while (t.size() > 1 && (t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\')))) t.chop(1);
            const qsizetype cut = std::max(t.lastIndexOf(QLatin1Char('/')), t.lastIndexOf(QLatin1Char('\\')));
            if (cut < 0) return QString();
            return cut == 0 ? t.left(1) : t.left(cut);
        }
        case 15: {
            const QString name = lastPart(p);
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            return dot < 0 ? name : name.left(dot);
        }
        case 16: return QFileInfo(p).absoluteFilePath();
        case 17: {
            const QStringList folders = matching(p, true);
            if (folders.isEmpty()) Fail(kErrPathNotFound);
            for (const QString &folder : folders)
                if (!removeFolder(folder)) Fail(kErrPermission);
            return {};
        }
        case 18: return QStringLiteral("rad%1.tmp").arg(QRandomGenerator::global()->bounded(0x10000), 5, 16, QLatin1Char('0'));
        case 19:
        case 20: {
            const QStringList folders = matching(p, true);
            if (folders.isEmpty()) Fail(kErrPathNotFound);
            const QString destination = path(a, 1);
            // Several folders, or a destination with a trailing separator: into that folder.
            const bool into = hasWildcard(p) || destination.endsWith(QLatin1Char('/'));
            if (into && !QFileInfo(destination).isDir()) Fail(kErrPathNotFound);
            for (const QString &folder : folders) {
                const QString to = into ? QDir(destination).filePath(QFileInfo(folder).fileName()) : destination;
                if (index == 19) copyFolder(folder, to, Flag(a, 2, true));
                else moveFolder(folder, to);
            }
            return {};
        }
        }
        Fail(438);
    }

private:
    // A path as the file operations take it: a backslash separates folders, as it does for
    // BuildPath, GetFileName and GetParentFolderName, so that scripts written with
    // Windows separators reach the same files.
    static QString path(const QVariantList &a, int i)
    {
        if (!Given(a, i)) Fail(450);
        QString p = Text(a, i);
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return p;
    }
    static bool hasWildcard(const QString &p)
    {
        const QString name = QFileInfo(p).fileName();
        return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
    }
    // The files (or folders) a path names: itself when it exists as one, else what the
    // wildcards (* and ?) of its last part match in its folder, letter case ignored as
    // the desktop hosts do, hidden entries left out.
    static QStringList matching(const QString &p, bool folders)
    {
        const QFileInfo info(p);
        if (!hasWildcard(p)) return (folders ? info.isDir() : info.isFile()) ? QStringList{p} : QStringList();
        const QDir dir = info.absoluteDir();
        const QDir::Filters filter = folders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files;
        QStringList out;
        for (const QString &entry : dir.entryList({info.fileName()}, filter, QDir::Name)) out << dir.filePath(entry);
        return out;
    }
    static QString lastPart(QString t)
    {
        while (t.size() > 1 && (t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\')))) t.chop(1);
        const qsizetype cut = std::max(t.lastIndexOf(QLatin1Char('/')), t.lastIndexOf(QLatin1Char('\\')));
        return t.mid(cut + 1);
    }
    std::shared_ptr<TScriptObjectState> FState;
};

// ---------------------------------------------------------------- WScript.Shell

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
        static const std::vector<TMember> m = {{"Item", false, true}, {"Count", false}, {"Length", true}, {"Remove", false}};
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
    TProcessStream(std::shared_ptr<TScriptObjectState> state, std::shared_ptr<QProcess> process, QProcess::ProcessChannel channel,
                   bool input)
        : FState(std::move(state)), FProcess(std::move(process)), FChannel(channel), FInput(input)
    {
    }
    explicit TProcessStream(std::shared_ptr<TScriptObjectState> state)
        : FState(std::move(state)), FChannel(QProcess::StandardOutput), FInput(false)
    {
    }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"ReadLine", false},  {"ReadAll", false},     {"Read", false},
                                               {"Write", false},     {"WriteLine", false},   {"WriteBlankLines", false},
                                               {"AtEndOfStream", true}, {"AtEndOfLine", true}, {"Close", false},
                                               {"SkipLine", false},  {"Line", true}};
        return m;
    }
    QVariant Call(int index, QVariantList &a, const QVariant *) override
    {
        switch (index) {
        case 0:
        case 9: {
            reading();
            qsizetype end;
            while ((end = FBuffer.indexOf('\n')) < 0 && more()) {
            }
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
            while (more()) {
            }
            const QString all = QString::fromLocal8Bit(FBuffer);
            FBuffer.clear();
            return all;
        }
        case 2: {
            reading();
            const double n = Number(a, 0, 0);
            if (!(n >= 0)) Fail(kErrInvalidCall); // NaN too
            while (FBuffer.size() < n && more()) {
            }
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
        case 6:
            reading();
            return FBuffer.isEmpty() && !more();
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
        : FState(std::move(state)), FProcess(std::move(process))
    {
    }
    void ReleaseValues() override { FStdIn = FStdOut = FStdErr = nullptr; }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"Status", true}, {"ExitCode", true}, {"ProcessID", true}, {"StdIn", true},
                                               {"StdOut", true}, {"StdErr", true},   {"Terminate", false}};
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
            if (!StartSucceeded(code)) throw TDispatchError{-2147024894, QStringLiteral("The system cannot find the file specified.")};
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

TDispatchRef createByName(const std::shared_ptr<TScriptObjectState> &state, const QString &progId)
{
    const QString id = progId.trimmed().toLower();
    if (id == QLatin1String("scripting.dictionary")) return made<TDictionary>(*state);
    if (id == QLatin1String("vbscript.regexp")) return made<TRegExp>(*state, state);
    if (id == QLatin1String("scripting.filesystemobject") && state->filesAllowed) return made<TFileSystem>(*state, state);
    if (id == QLatin1String("wscript.shell")) return made<TShell>(*state, state);
    if (id == QLatin1String("wscript.network")) return made<TNetwork>(*state);
    return nullptr;
}

// ---------------------------------------------------------------- WScript

class TWScript : public TAutomationObject {
public:
    explicit TWScript(std::shared_ptr<TScriptObjectState> state) : FState(std::move(state)) {}
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"Echo", false},       {"Sleep", false},      {"Quit", false},
                                               {"ScriptName", true},  {"ScriptFullName", true}, {"Arguments", true},
                                               {"CreateObject", false}, {"StdOut", true},     {"StdErr", true},
                                               {"Version", true},     {"Interactive", true}, {"FullName", true},
                                               {"Path", true},        {"Name", true},     {"StdIn", true}};
        return m;
    }
    QVariant Call(int index, QVariantList &a, const QVariant *put) override
    {
        const TScriptHostServices &host = FState->host;
        switch (index) {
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
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(std::min(ms, 1e12)));
            const TWhileWaiting waiting;
            while (!FState->stop.load() && std::chrono::steady_clock::now() < until) {
                waiting.Tick();
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    std::chrono::milliseconds(10), until - std::chrono::steady_clock::now()));
            }
            return {};
        }
        case 2: {
            const int code = Given(a, 0) ? Whole(a, 0, 0) : 0;
            if (host.ExitCode) *host.ExitCode = code;
            throw TScriptQuit{code};
        }
        case 3: return host.ScriptPath.isEmpty() ? QString() : QFileInfo(host.ScriptPath).fileName();
        case 4: return host.ScriptPath.isEmpty() ? QString() : QFileInfo(host.ScriptPath).absoluteFilePath();
        case 5: {
            QVariantList args;
            for (const QString &s : host.Arguments) args.push_back(s);
            return ref(made<TArguments>(*FState, FState, args));
        }
        case 6: {
            TDispatchRef o = createByName(FState, Text(a, 0));
            if (!o) Fail(429);
            return ref(o);
        }
        case 7: return ref(made<TTextStream>(*FState, stdout));
        case 8: return ref(made<TTextStream>(*FState, stderr));
        case 9: return QStringLiteral("5.8");
        case 10:
            (void)put;
            return true;
        case 11: return QCoreApplication::applicationFilePath();
        case 12: return QCoreApplication::applicationDirPath();
        case 13: return QStringLiteral("Quorvane Script Host");
        case 14:
            if (!FStdIn) FStdIn = made<TProcessStream>(*FState, FState);
            return ref(FStdIn);
        }
        Fail(438);
    }

private:
    // The arguments; Named holds the /name:value and /name ones (a name holds no "/", so
    // that a path stays unnamed), Unnamed the others.
    class TArguments : public TList {
    public:
        TArguments(std::shared_ptr<TScriptObjectState> state, QVariantList items, bool parts = true)
            : TList(items, QStringLiteral("IArguments")), FState(std::move(state)), FItems(items), FParts(parts)
        {
        }
        const std::vector<TMember> &Members() const override
        {
            static const std::vector<TMember> m = {{"Item", false, true}, {"Count", false}, {"Length", true},
                                                   {"Named", true},       {"Unnamed", true}};
            return m;
        }
        QVariant Call(int index, QVariantList &a, const QVariant *put) override
        {
            switch (index) {
            case 2: return static_cast<int>(FItems.size());
            case 3:
            case 4: {
                if (!FParts) Fail(438);
                QVariantList unnamed;
                std::vector<std::pair<QString, QVariant>> named;
                for (const QVariant &item : FItems) {
                    const QString text = item.toString();
                    static const QRegularExpression option(QStringLiteral("^/([^/:]+)(?::(.*))?$"),
                                                           QRegularExpression::DotMatchesEverythingOption);
                    const auto m = option.match(text);
                    if (!m.hasMatch()) unnamed.push_back(item);
                    else named.emplace_back(m.captured(1), m.hasCaptured(2) ? QVariant(m.captured(2)) : QVariant());
                }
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
            static const std::vector<TMember> m = {{"Item", false, true}, {"Exists", false}, {"Count", false}, {"Length", true}};
            return m;
        }
        int DefaultMember() const override { return 0; }
        QVariant Call(int index, QVariantList &a, const QVariant *) override
        {
            switch (index) {
            case 0:
            case 1: {
                if (!Given(a, 0)) Fail(450);
                const QString name = Text(a, 0);
                const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto &e) {
                    return e.first.compare(name, Qt::CaseInsensitive) == 0;
                });
                if (index == 1) return it != FItems.end();
                return it != FItems.end() ? it->second : QVariant();
            }
            case 2:
            case 3: return static_cast<int>(FItems.size());
            }
            Fail(438);
        }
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

// ---------------------------------------------------------------- base and helpers

namespace scriptargs {
bool Given(const QVariantList &a, int i) { return i < a.size() && a[i].isValid(); }
QString Text(const QVariantList &a, int i)
{
    if (!Given(a, i)) return QString();
    const QVariant &v = a[i];
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
        // As automation writes a double: 15 digits, "1E+20", "1.5E-07".
        return QString::number(d, 'g', 15).toUpper();
    }
    if (v.typeId() == qMetaTypeId<TDispatchRef>()) {
        // An object stands for its default value (a Folder for its path).
        const TDispatchRef o = v.value<TDispatchRef>();
        if (!o) throw TDispatchError{91, vbs::ErrorDescription(91)};
        QVariant value;
        if (!Succeeded(o->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, TDispParams(), &value)))
            throw TDispatchError{438, vbs::ErrorDescription(438)};
        if (value.typeId() == qMetaTypeId<TDispatchRef>()) throw TDispatchError{13, vbs::ErrorDescription(13)};
        return Text(QVariantList{value}, 0);
    }
    if (v.typeId() == QMetaType::QVariantList) throw TDispatchError{13, vbs::ErrorDescription(13)};
    return v.toString();
}
double Number(const QVariantList &a, int i, double byDefault)
{
    if (!Given(a, i) || a[i].isNull()) return byDefault;
    bool ok = false;
    const double d = a[i].typeId() == QMetaType::Bool ? (a[i].toBool() ? -1 : 0) : a[i].toDouble(&ok);
    if (a[i].typeId() != QMetaType::Bool && !ok) throw TDispatchError{13, vbs::ErrorDescription(13)};
    return d;
}
int Whole(const QVariantList &a, int i, int byDefault)
{
    const double rounded = std::nearbyint(Number(a, i, byDefault));
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        throw TDispatchError{vbs::kErrOverflow, vbs::ErrorDescription(vbs::kErrOverflow)};
    return static_cast<int>(rounded);
}
bool Flag(const QVariantList &a, int i, bool byDefault)
{
    if (!Given(a, i) || a[i].isNull()) return byDefault;
    if (a[i].typeId() == QMetaType::QString) {
        const QString s = a[i].toString();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    }
    return Number(a, i, byDefault ? -1 : 0) != 0;
}
} // namespace scriptargs

HRESULT TAutomationObject::GetTypeInfoCount(unsigned *count)
{
    *count = 0;
    return S_OK;
}

HRESULT TAutomationObject::GetIDsOfNames(const QString *names, int count, DISPID *ids)
{
    for (int i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (count != 1) return count < 1 ? E_INVALIDARG : DISP_E_UNKNOWNNAME;
    const auto &members = Members();
    for (size_t i = 0; i < members.size(); ++i) {
        if (names[0].compare(QLatin1String(members[i].name), Qt::CaseInsensitive) == 0) {
            ids[0] = static_cast<DISPID>(i + 1);
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

bool TAutomationObject::IsProperty(DISPID id) const
{
    const auto &members = Members();
    return id >= 1 && static_cast<size_t>(id) <= members.size() && members[static_cast<size_t>(id - 1)].property;
}

HRESULT TAutomationObject::Invoke(DISPID id, unsigned flags, const TDispParams &params, QVariant *result)
{
    if (id == DISPID_NEWENUM) {
        const QVariantList items = Items();
        if (result) *result = items;
        return S_OK;
    }
    int index = id == DISPID_VALUE ? DefaultMember() : id - 1;
    if (index < 0 || static_cast<size_t>(index) >= Members().size()) {
        if (id == DISPID_VALUE) Fail(438);
        return DISP_E_MEMBERNOTFOUND;
    }
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (put && params.rgvarg.empty()) Fail(450);
    QVariantList args;
    const size_t first = put ? 1 : 0; // a put's new value comes first in the array
    for (size_t i = params.rgvarg.size(); i > first; --i) args.push_back(params.rgvarg[i - 1]);
    const TMember &member = Members()[static_cast<size_t>(index)];
    if (put && !member.property && !member.indexed) Fail(450);
    if (!put && member.property && !member.indexed && !args.isEmpty()) {
        // Prop(args) of a property without arguments: the arguments go to the default
        // member of its value ("Matches(0)", "m.SubMatches(1)", "WScript.Arguments(0)").
        QVariantList none;
        const QVariant value = Call(index, none, nullptr);
        if (value.typeId() != qMetaTypeId<TDispatchRef>() || !value.value<TDispatchRef>()) Fail(450);
        TDispParams inner;
        for (auto it = args.crbegin(); it != args.crend(); ++it) inner.rgvarg.push_back(*it);
        return value.value<TDispatchRef>()->Invoke(DISPID_VALUE, flags, inner, result);
    }
    QVariant r = Call(index, args, put ? &params.rgvarg.front() : nullptr);
    if (result) *result = std::move(r);
    return S_OK;
}

QVariantList TAutomationObject::Items() { Fail(451); }

void TAutomationObject::Fail(int number) { throw TDispatchError{number, vbs::ErrorDescription(number)}; }

void TAutomationObject::Fail(int number, const QString &description) { throw TDispatchError{number, description}; }

// ---------------------------------------------------------------- TScriptObjects

TScriptObjects::TScriptObjects(const TScriptHostServices &host) : FState(std::make_shared<TScriptObjectState>())
{
    FState->host = host;
}

TScriptObjects::~TScriptObjects()
{
    std::vector<TDispatchRef> live;
    {
        std::lock_guard<std::mutex> g(FState->lock);
        for (const auto &w : FState->made)
            if (auto o = w.lock()) live.push_back(std::move(o));
        FState->made.clear();
    }
    for (const auto &o : live) o->ReleaseValues();
    // Programs that Exec started and that still run end with the script.
    std::vector<std::shared_ptr<QProcess>> programs;
    {
        std::lock_guard<std::mutex> g(FState->lock);
        programs.swap(FState->programs);
    }
    for (const auto &p : programs) {
        if (p->state() == QProcess::NotRunning) continue;
        p->kill();
        p->waitForFinished(1000);
    }
}

TDispatchRef TScriptObjects::Create(const QString &progId) { return createByName(FState, progId); }

TDispatchRef TScriptObjects::WScript()
{
    if (!FWScript) FWScript = std::make_shared<TWScript>(FState);
    return FWScript;
}

void TScriptObjects::Stop() { FState->stop.store(true); }

void TScriptObjects::SetFilesAllowed(bool allowed) { FState->filesAllowed = allowed; }
