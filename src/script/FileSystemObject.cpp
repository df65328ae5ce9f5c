/*
 * Gives scripts a file-system object, file and folder items, and text streams, all on Qt's file
 * classes. TFileSystem::Call turns its path argument's backslashes into slashes and switches on
 * the member index. It returns TFileItem objects that share the same state pointer, and
 * TTextStream objects for opened files. Copying, moving and deleting go through the free helpers
 * transferFile, copyFolder, moveFolder and removeFolder, which both object kinds use. The helpers
 * report failures as TDispatchError with the kErr number and its description. A reading stream
 * holds the whole file as text. A writing stream writes to a QSaveFile committed on close, to a
 * QFile opened for appending, or to stdout or stderr.
 */
#include "FileSystemObject.h"

#include "ScriptObjectState.h"
#include "vbscript/VbValue.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

namespace scriptobjects {
namespace {

// A stream is either reading, with FText and FPos, or writing, with exactly one of FStd, FSave or
// FAppend set. Line and Column are tracked for both kinds.
class TTextStream : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("TextStream"); }
    // The numbers scripts pass as the mode argument.
    enum Mode { ForReading = 1, ForWriting = 2, ForAppending = 8 };
    // A stream on a file; `std` is stdout or stderr for WScript.StdOut/StdErr.
    TTextStream(const QString &path, int mode, bool create, bool overwrite) : FMode(mode)
    {
        // A missing file in a missing folder is "Path not found", as the desktop hosts say.
        const int missing = QFileInfo(path).absoluteDir().exists() ? kErrFileNotFound : kErrPathNotFound;
        // The whole file is read at once and decoded as UTF-8. Reading then only moves FPos
        // through FText.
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
        // The checks run in this order. A missing file without `create` fails first, then an
        // existing file opened for writing without `overwrite`, then a missing folder. Appending
        // to an existing file needs no `overwrite`.
        const bool exists = QFileInfo::exists(path);
        if (!exists && !create) Fail(missing);
        if (exists && mode == ForWriting && !overwrite) Fail(kErrFileExists);
        if (!QFileInfo(path).absoluteDir().exists()) Fail(kErrPathNotFound);
        if (mode == ForAppending) {
            // Appending writes straight into the file.
            FAppend = std::make_unique<QFile>(path);
            if (!FAppend->open(QIODevice::WriteOnly | QIODevice::Append)) Fail(kErrPermission);
        } else {
            // Written beside the file and put in its place when the stream closes. A new
            // file is there at once, empty until then, as the desktop hosts make it.
            FSave = std::make_unique<QSaveFile>(path);
            if (!FSave->open(QIODevice::WriteOnly)) Fail(kErrPermission);
            if (!exists) {
                QFile made(path);
                // NewOnly creates the file only where none exists. The QSaveFile fills it on
                // commit.
                if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly)) Fail(kErrPermission);
            }
        }
    }
    // Starts as a writing stream, so every reading member fails with kErrBadFileMode.
    explicit TTextStream(std::FILE *out) : FMode(ForWriting), FStd(out) {}
    // Closing commits a QSaveFile, so a stream the script never closed is still written.
    ~TTextStream() override { close(); }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {
            {"ReadLine", false},  {"ReadAll", false},         {"Read", false},         {"Write", false},
            {"WriteLine", false}, {"WriteBlankLines", false}, {"AtEndOfStream", true}, {"AtEndOfLine", true},
            {"Close", false},     {"SkipLine", false},        {"Line", true},          {"Column", true}};
        return m;
    }
    QVariant Call(int index, QVariantList &a, const QVariant *) override
    {
        switch (index) {
        // ReadLine and SkipLine share this path. SkipLine moves past the line the same way but
        // gives back empty.
        case 0:
        case 9: {
            reading();
            if (FPos >= FText.size()) Fail(kErrPastEnd);
            // Example: "ab\r\ncd" from FPos 0 finds the feed at 3, so the line is "ab" once the
            // '\r' is chopped. FPos moves to 4, and the next call takes "cd" up to the end.
            qsizetype end = FText.indexOf(QLatin1Char('\n'), FPos);
            if (end < 0) end = FText.size();
            QString line = FText.mid(FPos, end - FPos);
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            advance(FText.mid(FPos, end + 1 - FPos));
            // On the last line without a feed, FPos ends one past the size, which still counts as
            // at the end.
            FPos = end + 1;
            return index == 0 ? QVariant(line) : QVariant();
        }
        case 1: {
            reading();
            // ReadAll of an empty file gives "" rather than failing.
            if (FPos >= FText.size() && !FText.isEmpty()) Fail(kErrPastEnd);
            const QString rest = FText.mid(FPos);
            advance(rest);
            FPos = FText.size();
            return rest;
        }
        case 2: {
            reading();
            // A missing count is 0.
            const double n = Number(a, 0, 0);
            // The comparison is false for NaN, so NaN is refused too.
            if (!(n >= 0)) Fail(kErrInvalidCall); // NaN too
            if (FPos >= FText.size()) Fail(kErrPastEnd);
            // The count is clamped to the text's size before it becomes an integer.
            const QString part = FText.mid(FPos, static_cast<qsizetype>(std::min<double>(n, FText.size())));
            advance(part);
            FPos += part.size();
            return part;
        }
        case 3: write(Text(a, 0)); return {};
        case 4: write(Text(a, 0) + QStringLiteral("\r\n")); return {};
        case 5: {
            const double n = Number(a, 0, 0);
            // At most a million blank lines are written in one call.
            if (!(n >= 0 && n <= 1e6)) Fail(kErrInvalidCall);
            write(QStringLiteral("\r\n").repeated(static_cast<qsizetype>(n)));
            return {};
        }
        case 6: reading(); return FPos >= FText.size();
        case 7:
            reading();
            // True at the end, before a '\n', or before "\r\n". A lone '\r' is not an end of line.
            return FPos >= FText.size() || FText[FPos] == QLatin1Char('\n') ||
                   (FText[FPos] == QLatin1Char('\r') && FPos + 1 < FText.size() &&
                    FText[FPos + 1] == QLatin1Char('\n'));
        case 8: close(); return {};
        case 10: return FLine;
        case 11: return FColumn;
        }
        Fail(438);
    }

private:
    // Refuses reading on writing streams and on closed streams.
    void reading() const
    {
        if (FMode != ForReading || FClosed) Fail(kErrBadFileMode);
    }
    void write(const QString &text)
    {
        // Line and Column move before the bytes are written.
        if (FMode == ForReading || FClosed) Fail(kErrBadFileMode);
        advance(text);
        const QByteArray bytes = text.toUtf8();
        if (FStd) {
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), FStd);
            // Flushed on every write, so the output shows up at once.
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
        // Example: from column 1, "ab\ncd" adds one line and sets the column to 5 - 2 = 3, just
        // past "cd".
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
        // Closing twice does nothing more, so the destructor after an explicit Close changes
        // nothing.
        if (FClosed) return;
        FClosed = true;
        // commit() puts the written file in place of the target.
        if (FSave) FSave->commit();
        if (FAppend) FAppend->close();
    }
    // One of the Mode values. Writing members only refuse ForReading, so ForWriting and
    // ForAppending behave alike after construction.
    int FMode;
    std::FILE *FStd = nullptr;
    QString FText; // a reading stream's whole text
    // Index into FText of the next character to read.
    qsizetype FPos = 0;
    // Both count from 1.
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
    // The source must be a regular file.
    if (!QFileInfo(from).isFile()) throw TDispatchError{kErrFileNotFound, vbs::ErrorDescription(kErrFileNotFound)};
    // Example: from "/a/x.txt" to "/b/" gives "/b/x.txt".
    if (QFileInfo(to).isDir() || to.endsWith(QLatin1Char('/'))) to = QDir(to).filePath(QFileInfo(from).fileName());
    const auto fail = [](int number) { throw TDispatchError{number, vbs::ErrorDescription(number)}; };
    // The target's folder must exist; no folders are made here.
    if (!QFileInfo(to).absoluteDir().exists()) fail(kErrPathNotFound);
    if (QFileInfo::exists(to)) {
        // An existing target is replaced only with `overwrite`, and never when it is a folder.
        if (!overwrite || QFileInfo(to).isDir()) fail(kErrFileExists);
        // The same file, also through a link: removing it would lose it.
        if (QFileInfo(to).canonicalFilePath() == QFileInfo(from).canonicalFilePath()) fail(kErrPermission);
        // Removed first, because QFile::copy and QFile::rename do not replace an existing file.
        if (!QFile::remove(to)) fail(kErrPermission);
    }
    if (!(move ? QFile::rename(from, to) : QFile::copy(from, to))) fail(kErrPermission);
}

// Deletes a folder with everything in it. A link to a folder is removed itself: what is
// in the folder it links to stays.
bool removeFolder(const QString &path)
{
    // The link itself is removed, so removeRecursively never follows it.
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
    // mkdir makes only the last level. The failure is kErrPathNotFound when the parent is missing,
    // else kErrPermission.
    if (!QFileInfo(to).isDir() && !QDir().mkdir(to))
        fail(QFileInfo(to).absoluteDir().exists() ? kErrPermission : kErrPathNotFound);
    const QDir dir(from);
    // Hidden and system entries are copied too.
    for (const QFileInfo &e :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString target = QDir(to).filePath(e.fileName());
        // Real subfolders are copied by recursion. Every other entry goes through transferFile as
        // a copy.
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
    // With a trailing separator the folder keeps its name inside `to`.
    if (to.endsWith(QLatin1Char('/'))) to = QDir(to).filePath(QFileInfo(from).fileName());
    if (QFileInfo::exists(to)) fail(kErrFileExists);
    if (!QFileInfo(to).absoluteDir().exists()) fail(kErrPathNotFound);
    // A plain rename: the folder is not copied and then deleted.
    if (!QDir().rename(from, to)) fail(kErrPermission);
}

// A file or folder found by path. FState is kept so that members can make further items and
// streams on the same state. Every call reads the disk afresh through a new QFileInfo.
class TFileItem : public TAutomationObject {
public:
    QString TypeName() const override { return FFolder ? QStringLiteral("Folder") : QStringLiteral("File"); }
    TFileItem(std::shared_ptr<TScriptObjectState> state, QString path, bool folder)
        : FState(std::move(state)),
          FPath(std::move(path)),
          FFolder(folder)
    {}
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"Name", true},         {"Path", true},
                                               {"Size", true},         {"DateLastModified", true},
                                               {"ParentFolder", true}, {"Files", true},
                                               {"SubFolders", true},   {"Delete", false},
                                               {"IsRootFolder", true}, {"Type", true},
                                               {"DateCreated", true},  {"DateLastAccessed", true},
                                               {"Attributes", true},   {"ShortName", true},
                                               {"ShortPath", true},    {"Copy", false},
                                               {"Move", false},        {"OpenAsTextStream", false}};
        return m;
    }
    // Path is the default member.
    int DefaultMember() const override { return 1; }
    QVariant Call(int index, QVariantList &a, const QVariant *) override
    {
        const QFileInfo info(FPath);
        switch (index) {
        // The root "/" has no file name, so its Name is the path itself.
        case 0: return info.fileName().isEmpty() ? FPath : info.fileName();
        case 1: return FPath;
        case 2: {
            // Sizes are doubles. A folder's size walks every file below it on each call.
            if (!FFolder) return static_cast<double>(info.size());
            // A folder's size is that of all the files below it.
            double total = 0;
            QDirIterator it(FPath, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) total += static_cast<double>(it.nextFileInfo().size());
            return total;
        }
        case 3: return fileDate(info.lastModified());
        // The parent of a file is its folder, and the parent of a folder is the folder above it.
        case 4: return ref(made<TFileItem>(*FState, FState, info.absolutePath(), true));
        case 5:
        case 6: {
            // Only folders have Files and SubFolders.
            if (!FFolder) Fail(438);
            QVariantList items;
            QStringList names;
            const QDir dir(FPath);
            // Files include hidden and system entries. SubFolders include hidden ones, leave out
            // "." and "..", and have no System flag.
            const auto filter = index == 5 ? (QDir::Files | QDir::Hidden | QDir::System)
                                           : (QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QFileInfo &e : dir.entryInfoList(filter, QDir::Name)) {
                items.push_back(ref(made<TFileItem>(*FState, FState, e.absoluteFilePath(), index == 6)));
                names.push_back(e.fileName());
            }
            // The list gets the items sorted by name, their names, and the error number for its
            // kind.
            return ref(made<TList>(*FState, items, index == 5 ? QStringLiteral("Files") : QStringLiteral("Folders"),
                                   names, index == 5 ? kErrFileNotFound : kErrPathNotFound));
        }
        case 7: {
            const bool ok = FFolder ? removeFolder(FPath) : QFile::remove(FPath);
            if (!ok) Fail(kErrPermission);
            return {};
        }
        case 8: return FFolder && QDir(FPath).isRoot();
        // Example: "report.txt" gives "TXT File". A name without a suffix gives " File".
        case 9: return FFolder ? QStringLiteral("File folder") : info.suffix().toUpper() + QStringLiteral(" File");
        case 10: {
            const QDateTime born = info.birthTime();
            // Where the file system records no birth time, the time of the last metadata change is
            // used.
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
        // ShortName and ShortPath give the same as Name and Path.
        case 13: return info.fileName().isEmpty() ? FPath : info.fileName();
        case 14: return FPath;
        case 15:
        case 16: {
            if (!Given(a, 0)) Fail(450);
            QString to = Text(a, 0);
            to.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Overwrite is true unless the second argument says otherwise.
            const bool overwrite = Flag(a, 1, true);
            if (FFolder && index == 15) {
                copyFolder(FPath, to, overwrite);
            } else if (FFolder) {
                if (to.endsWith(QLatin1Char('/'))) to = QDir(to).filePath(info.fileName());
                moveFolder(FPath, to);
                // After a move the item follows the folder to its new path.
                FPath = QFileInfo(to).absoluteFilePath();
            } else {
                if (QFileInfo(to).isDir() || to.endsWith(QLatin1Char('/'))) to = QDir(to).filePath(info.fileName());
                // A move passes `overwrite` as false, so it never replaces an existing file.
                transferFile(FPath, to, index == 15 && overwrite, index == 16);
                if (index == 16) FPath = QFileInfo(to).absoluteFilePath();
            }
            return {};
        }
        case 17: {
            if (FFolder) Fail(438);
            // A missing mode means ForReading. The file is not created when missing, and
            // `overwrite` is true.
            const int mode = Whole(a, 0, TTextStream::ForReading);
            if (mode != TTextStream::ForReading && mode != TTextStream::ForWriting && mode != TTextStream::ForAppending)
                Fail(kErrInvalidCall);
            return ref(made<TTextStream>(*FState, FPath, mode, false, true));
        }
        }
        Fail(438);
    }

private:
    // The attribute bits reported by Attributes.
    static constexpr int kAttrReadOnly = 1, kAttrHidden = 2, kAttrDirectory = 16, kAttrArchive = 32;
    std::shared_ptr<TScriptObjectState> FState;
    QString FPath;
    bool FFolder;
};

// The object scripts create first. Each member takes its arguments from `a` by position.
class TFileSystem : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("FileSystemObject"); }
    explicit TFileSystem(std::shared_ptr<TScriptObjectState> state) : FState(std::move(state)) {}
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {
            {"FileExists", false},     {"FolderExists", false},        {"GetFile", false},
            {"GetFolder", false},      {"CreateFolder", false},        {"CopyFile", false},
            {"MoveFile", false},       {"DeleteFile", false},          {"OpenTextFile", false},
            {"CreateTextFile", false}, {"GetSpecialFolder", false},    {"BuildPath", false},
            {"GetFileName", false},    {"GetExtensionName", false},    {"GetParentFolderName", false},
            {"GetBaseName", false},    {"GetAbsolutePathName", false}, {"DeleteFolder", false},
            {"GetTempName", false},    {"CopyFolder", false},          {"MoveFolder", false}};
        return m;
    }
    QVariant Call(int index, QVariantList &a, const QVariant *) override
    {
        // BuildPath reads its own arguments with their separators kept, and GetTempName takes
        // none. Every other member needs a first argument, or path() fails with 450.
        const QString p = index == 11 || index == 18 ? QString() : path(a, 0);
        switch (index) {
        case 0: return QFileInfo(p).isFile();
        case 1: return QFileInfo(p).isDir();
        case 2:
            if (!QFileInfo(p).isFile()) Fail(kErrFileNotFound);
            // Items keep absolute paths, so a later change of working folder does not move them.
            return ref(made<TFileItem>(*FState, FState, QFileInfo(p).absoluteFilePath(), false));
        case 3:
            if (!QFileInfo(p).isDir()) Fail(kErrPathNotFound);
            return ref(made<TFileItem>(*FState, FState, QFileInfo(p).absoluteFilePath(), true));
        case 4: {
            // Anything at the path, file or folder, blocks CreateFolder. Only the last level is
            // made.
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
            // MoveFile never overwrites. CopyFile overwrites unless the third argument says
            // otherwise.
            const bool overwrite = index == 5 ? Flag(a, 2, true) : false;
            // A file is never removed to make room for itself (CopyFile "a.txt", "a.txt").
            for (const QString &source : sources) transferFile(source, destination, overwrite, index == 6);
            return {};
        }
        case 7: {
            const QStringList files = matching(p, false);
            if (files.isEmpty()) Fail(kErrFileNotFound);
            // The files are removed one by one. A failure stops the loop, and the files before it
            // stay deleted.
            for (const QString &file : files)
                if (!QFile::remove(file)) Fail(kErrPermission);
            return {};
        }
        case 8: {
            // The mode comes second, defaulting to ForReading. The third argument says whether to
            // create a missing file.
            const int mode = Whole(a, 1, TTextStream::ForReading);
            if (mode != TTextStream::ForReading && mode != TTextStream::ForWriting && mode != TTextStream::ForAppending)
                Fail(kErrInvalidCall);
            return ref(made<TTextStream>(*FState, p, mode, Flag(a, 2, false), true));
        }
        // CreateTextFile always creates the file. It replaces an existing one unless the second
        // argument is false.
        case 9: return ref(made<TTextStream>(*FState, p, TTextStream::ForWriting, true, Flag(a, 1, true)));
        case 10: {
            const int which = Whole(a, 0, -1);
            QString dir;
            // 0 gives the root, 1 "/usr/bin", 2 the temporary folder. Any other value, a missing
            // one included, fails.
            if (which == 0) dir = QDir::rootPath();
            else if (which == 1) dir = QStringLiteral("/usr/bin");
            else if (which == 2) dir = QDir::tempPath();
            else Fail(kErrInvalidCall);
            return ref(made<TFileItem>(*FState, FState, dir, true));
        }
        case 11: {
            QString first = Text(a, 0);
            const QString second = Text(a, 1);
            // Example: "a" and "b" give "a/b". "a/" and "b" give "a/b", and "" and "b" give "b".
            if (!first.isEmpty() && !first.endsWith(QLatin1Char('/')) && !first.endsWith(QLatin1Char('\\')) &&
                !second.startsWith(QLatin1Char('/')) && !second.startsWith(QLatin1Char('\\')))
                first += QLatin1Char('/');
            return first + second;
        }
        case 12: return lastPart(p);
        case 13: {
            const QString name = lastPart(p);
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            // Example: "x.tar.gz" gives "gz". A name without a dot gives "".
            return dot < 0 ? QString() : name.mid(dot + 1);
        }
        case 14: {
            QString t = p;
            while (t.size() > 1 && (t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\')))) t.chop(1);
            const qsizetype cut = std::max(t.lastIndexOf(QLatin1Char('/')), t.lastIndexOf(QLatin1Char('\\')));
            if (cut < 0) return QString();
            // Example: "/a/b/" gives "/a", "/a" gives "/", and "a" gives "".
            return cut == 0 ? t.left(1) : t.left(cut);
        }
        case 15: {
            const QString name = lastPart(p);
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            // Example: "x.tar.gz" gives "x.tar".
            return dot < 0 ? name : name.left(dot);
        }
        // Relative paths are taken from the working folder. The file need not exist.
        case 16: return QFileInfo(p).absoluteFilePath();
        case 17: {
            const QStringList folders = matching(p, true);
            if (folders.isEmpty()) Fail(kErrPathNotFound);
            for (const QString &folder : folders)
                if (!removeFolder(folder)) Fail(kErrPermission);
            return {};
        }
        case 18:
            // A random number below 0x10000 as five zero-padded hex digits, for example 0x1a2b
            // gives "rad01a2b.tmp".
            return QStringLiteral("rad%1.tmp")
                .arg(QRandomGenerator::global()->bounded(0x10000), 5, 16, QLatin1Char('0'));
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
                // Each folder is copied with overwrite true unless the third argument says
                // otherwise.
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
        // Scripts written with '\\' reach the same paths as those written with '/'.
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return p;
    }
    static bool hasWildcard(const QString &p)
    {
        const QString name = QFileInfo(p).fileName();
        // Only the last part is checked, so a wildcard in a folder name is taken literally.
        return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
    }
    // The files (or folders) a path names: itself when it exists as one, else what the
    // wildcards (* and ?) of its last part match in its folder, letter case ignored as
    // the desktop hosts do, hidden entries left out.
    static QStringList matching(const QString &p, bool folders)
    {
        const QFileInfo info(p);
        // Without wildcards the path is kept as given, and only when it is of the right kind.
        if (!hasWildcard(p)) return (folders ? info.isDir() : info.isFile()) ? QStringList{p} : QStringList();
        const QDir dir = info.absoluteDir();
        const QDir::Filters filter = folders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files;
        QStringList out;
        // The matches are sorted by name and joined to their folder.
        for (const QString &entry : dir.entryList({info.fileName()}, filter, QDir::Name)) out << dir.filePath(entry);
        return out;
    }
    static QString lastPart(QString t)
    {
        while (t.size() > 1 && (t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\')))) t.chop(1);
        // Without any separator the cut is -1, so the whole text is kept. "/a/b/" gives "b", and
        // "/" gives "".
        const qsizetype cut = std::max(t.lastIndexOf(QLatin1Char('/')), t.lastIndexOf(QLatin1Char('\\')));
        return t.mid(cut + 1);
    }
    std::shared_ptr<TScriptObjectState> FState;
};

} // namespace

TDispatchRef CreateFileSystemObject(const std::shared_ptr<TScriptObjectState> &state)
{
    // The state is passed both by reference for made and as the shared pointer the object keeps.
    return made<TFileSystem>(*state, state);
}

// A writing stream on `out` with no file behind it, for standard output or standard error.
TDispatchRef CreateStdTextStream(TScriptObjectState &state, std::FILE *out) { return made<TTextStream>(state, out); }

} // namespace scriptobjects
