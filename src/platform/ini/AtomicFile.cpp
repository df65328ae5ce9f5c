#include "AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TFileWriteHook &writeHook()
{
    static TFileWriteHook hook;
    return hook;
}

ssize_t writeSome(int fd, const char *data, std::size_t size)
{
    const TFileWriteHook &hook = writeHook();
    return hook ? hook(fd, data, size) : ::write(fd, data, size);
}

bool fail(std::string *error, const std::string &what, int err)
{
    if (error) *error = what + ": " + std::strerror(err);
    return false;
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Creates a new file named `prefix` and six random characters with `mode` (less the
// umask), opened for writing; answers its descriptor and name, or -1 with errno set.
int createTemporary(const std::string &prefix, mode_t mode, std::string &name)
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < 6; ++i) name += kChars[pick(random)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

TFileWriteHook SetFileWriteHook(TFileWriteHook hook)
{
    TFileWriteHook old = std::move(writeHook());
    writeHook() = std::move(hook);
    return old;
}

bool WriteFileAtomically(const std::string &target, const std::string &content, std::string *error)
{
    // A link is followed, so the file it points to is replaced, not the link.
    std::string path = target;
    char resolved[PATH_MAX];
    struct stat lst {};
    if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && ::realpath(target.c_str(), resolved))
        path = resolved;
    const std::string folder = folderOf(path);
    const auto slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The new file keeps the permissions of the one it replaces. A new file is created
    // with 0666 and the kernel applies the umask (or the folder's default ACL), as for any
    // file the user makes; the process-wide umask is never changed to find it out.
    struct stat st {};
    const bool replacing = ::stat(path.c_str(), &st) == 0;
    std::string tmp;
    const int fd = createTemporary(folder + "/." + base + ".", replacing ? 0600 : 0666, tmp);
    if (fd < 0) return fail(error, "cannot create a temporary file in " + folder, errno);

    auto abandon = [&](const std::string &what, int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(error, what, err);
    };
    if (replacing && ::fchmod(fd, st.st_mode & 07777) != 0)
        return abandon("cannot set the permissions of " + tmp, errno);

    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = writeSome(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write " + tmp, errno);
        }
        if (n == 0) return abandon("cannot write " + tmp, EIO);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("cannot flush " + tmp, errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail(error, "cannot close " + tmp, err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail(error, "cannot replace " + path, err);
    }
    // Make the rename itself durable.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}
