/*
 * Empties the freedesktop trash: the home trash and, at the top of each mounted file system that
 * is not a pseudo file system, the user's own trash folders. Empty gathers the mount points, turns
 * them into trash folders with duplicates dropped by device and inode, then empties each folder in
 * turn. Inside a trash folder, files/ is cleared first, so the info entries of files that could
 * not be removed are kept; then the rest of info/ and a non-folder directorysizes go. All removal
 * works relative to folder descriptors opened without following links. A failure only marks the
 * result false while the rest goes on.
 */
#include "TrashBin.h"

#include "platform/folders/XdgDirs.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// O_NOFOLLOW makes opening a symbolic link fail, so a link put in place of a folder is never
// entered.
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0) close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

// The names in an open folder, read in full before anything is removed.
bool listFolder(int dirFd, std::vector<std::string> &names)
{
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // handed over and the caller's Fd stays open.
    const int copy = dup(dirFd);
    if (copy < 0) return false;
    DIR *d = fdopendir(copy);
    if (!d) {
        close(copy);
        return false;
    }
    // The duplicate shares its reading position with the original, so the listing is rewound to
    // start from the first entry.
    rewinddir(d);
    while (dirent *e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    return true;
}

bool isRealFolder(const std::string &path, struct stat &st)
{
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Octal escapes (\040 for a blank) of the mount table.
std::string unescapeMountField(const std::string &s)
{
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && octal(s[i + 1]) && octal(s[i + 2]) && octal(s[i + 3])) {
            // Example: \040 gives 0*64 + 4*8 + 0 = 32, a blank. A backslash not followed by three
            // octal digits stays as it is.
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

std::vector<std::string> TFreedesktopTrash::MountPoints()
{
    static const std::set<std::string> pseudo = {
        "proc",        "sysfs",    "devtmpfs",   "devpts", "cgroup",    "cgroup2",  "securityfs", "pstore",
        "bpf",         "debugfs",  "tracefs",    "mqueue", "hugetlbfs", "configfs", "fusectl",    "autofs",
        "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",   "selinuxfs", "ramfs"};
    std::vector<std::string> points;
    std::ifstream in("/proc/self/mounts");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type)) continue;
        if (pseudo.count(type)) continue; // autofs too: looking inside would mount it
        point = unescapeMountField(point);
        // A point mounted more than once is listed once, in the order first seen.
        if (std::find(points.begin(), points.end(), point) == points.end()) points.push_back(point);
    }
    return points;
}

std::vector<std::string> TFreedesktopTrash::TrashFolders(const std::string &homeTrash,
                                                         const std::vector<std::string> &mountPoints, uid_t uid)
{
    std::vector<std::string> folders;
    std::set<std::pair<dev_t, ino_t>> seen;
    auto add = [&](const std::string &path, const struct stat &st) {
        // A folder already reached by another path, such as a bind mount, is skipped by its device
        // and inode.
        if (seen.insert({st.st_dev, st.st_ino}).second) folders.push_back(path);
    };
    struct stat st;
    if (lstat(homeTrash.c_str(), &st) == 0) add(homeTrash, st);
    else folders.push_back(homeTrash); // missing: nothing to do, but it is the user's trash
    const std::string id = std::to_string(uid);
    for (const auto &mp : mountPoints) {
        // For the root mount the prefix is empty, so the candidates are /.Trash/<uid> and
        // /.Trash-<uid> rather than //.Trash.
        const std::string top = mp == "/" ? std::string() : mp;
        // $topdir/.Trash is usable only as a real folder with the sticky bit, and the
        // user's folder in it only when it is a real folder of the user.
        struct stat shared;
        if (isRealFolder(top + "/.Trash", shared) && (shared.st_mode & S_ISVTX) &&
            isRealFolder(top + "/.Trash/" + id, st) && st.st_uid == uid)
            add(top + "/.Trash/" + id, st);
        // Example: for uid 1000 on /media/usb the candidates are /media/usb/.Trash/1000 and
        // /media/usb/.Trash-1000, each taken only as a real folder owned by that uid.
        if (isRealFolder(top + "/.Trash-" + id, st) && st.st_uid == uid) add(top + "/.Trash-" + id, st);
    }
    return folders;
}

bool TFreedesktopTrash::Empty()
{
    return EmptyFolders(TrashFolders(XdgDataHome() + "/Trash", MountPoints(), getuid()));
}

bool TFreedesktopTrash::EmptyFolders(const std::vector<std::string> &trashFolders)
{
    bool ok = true;
    for (const auto &t : trashFolders)
        if (!emptyTrashFolder(t)) ok = false;
    return ok;
}

bool TFreedesktopTrash::emptyTrashFolder(const std::string &trash)
{
    // A missing trash counts as already empty.
    Fd top(open(trash.c_str(), kOpenFolder));
    if (top.fd < 0) return errno == ENOENT; // a link in its place is left alone and fails
    bool ok = true;

    std::vector<std::string> kept; // entries of files/ that are still there
    {
        Fd files(openat(top.fd, "files", kOpenFolder));
        // files/ is cleared before info/ is read, because the names it could not remove decide
        // which .trashinfo files stay.
        if (files.fd >= 0) ok = clearFolder(files.fd, trash + "/files", &kept) && ok;
        else if (errno != ENOENT) ok = false;
    }
    {
        Fd info(openat(top.fd, "info", kOpenFolder));
        if (info.fd >= 0) {
            std::vector<std::string> names;
            if (!listFolder(info.fd, names)) ok = false;
            const std::string suffix = ".trashinfo";
            for (const auto &n : names) {
                // An info file is kept only when it names something still in files/: foo.trashinfo
                // stays when foo could not be removed. Any other entry, stray ones included, is
                // removed.
                const bool describesKept =
                    n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                    std::find(kept.begin(), kept.end(), n.substr(0, n.size() - suffix.size())) != kept.end();
                if (describesKept) continue;
                if (!removeTree(info.fd, n, trash + "/info/" + n)) ok = false;
            }
        } else if (errno != ENOENT) {
            ok = false;
        }
    }
    struct stat st;
    // directorysizes is removed only when it exists and is not a folder; a missing one is no
    // failure.
    if (fstatat(top.fd, "directorysizes", &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode) &&
        RemoveEntry(top.fd, "directorysizes", false, trash + "/directorysizes") != 0)
        ok = false;
    return ok;
}

bool TFreedesktopTrash::clearFolder(int dirFd, const std::string &path, std::vector<std::string> *kept)
{
    std::vector<std::string> names;
    if (!listFolder(dirFd, names)) return false;
    bool ok = true;
    for (const auto &n : names) {
        // Every name is tried even after a failure. kept records what remains, and only at the top
        // of files/, since nested calls pass null.
        if (removeTree(dirFd, n, path + "/" + n)) continue;
        ok = false;
        if (kept) kept->push_back(n);
    }
    return ok;
}

bool TFreedesktopTrash::removeTree(int parentFd, const std::string &name, const std::string &path)
{
    struct stat st;
    // A name already gone counts as removed.
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return RemoveEntry(parentFd, name.c_str(), false, path) == 0;

    // Trashed folders may be read-only (a copied tree of read-only folders, say); the
    // user may change that on his own folders before emptying them.
    if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == geteuid())
        fchmodat(parentFd, name.c_str(), (st.st_mode | S_IRWXU) & 07777, 0);
    bool ok;
    {
        Fd sub(openat(parentFd, name.c_str(), kOpenFolder));
        if (sub.fd < 0) return false;
        ok = clearFolder(sub.fd, path, nullptr);
    }
    // The folder itself is removed only once every entry in it has been removed.
    return ok && RemoveEntry(parentFd, name.c_str(), true, path) == 0;
}

int TFreedesktopTrash::RemoveEntry(int dirFd, const char *name, bool isFolder, const std::string &)
{
    // Answers 0, or the errno that unlinkat left.
    return unlinkat(dirFd, name, isFolder ? AT_REMOVEDIR : 0) == 0 ? 0 : errno;
}
