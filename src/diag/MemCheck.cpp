#include "MemCheck.h"

#include "base/StrUtil.h"
#include "platform/ini/AtomicFile.h"
#include "settings/UserDataFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#define QV_MEMCHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_MEMCHECK 1
#endif
#endif

#ifdef QV_MEMCHECK
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr const char *kNotInThisBuild =
    "The memory checker is not part of this build; it comes with the sanitizer build (QV_SANITIZE=ON).\n";

bool hasSwitch(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] && SameTextAscii(argv[i], kMemCheckSwitch)) return true;
    return false;
}

#ifdef QV_MEMCHECK

int gLogFd = -1;

std::string nowText()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The leak check can be switched off in the sanitizer's options; it then finds nothing,
// which must not read as "no leaks".
bool leakCheckSwitchedOff()
{
    bool off = false;
    for (const char *var : {"ASAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char *v = std::getenv(var);
        if (!v) continue;
        for (const std::string &item : SplitByChar(ReplaceAllText(ReplaceAllText(v, ",", ":"), " ", ":"), ':')) {
            const std::size_t eq = item.find('=');
            if (eq == std::string::npos || Trim(item.substr(0, eq)) != "detect_leaks") continue;
            const std::string value = LowerAscii(Trim(item.substr(eq + 1)));
            off = value == "0" || value == "false" || value == "no";
        }
    }
    return off;
}

void checkAtExit()
{
    if (leakCheckSwitchedOff()) {
        writeAll(gLogFd, "Leak check at exit: switched off in the sanitizer options (detect_leaks).\n");
        return;
    }
    const int leaked = __lsan_do_recoverable_leak_check();
    writeAll(gLogFd, leaked ? "Leak check at exit: leaked blocks found (listed above).\n"
                            : "Leak check at exit: no leaked blocks.\n");
    // The sanitizer's own check at the very end would write the same report again; it
    // goes nowhere, and the exit status still tells of leaks.
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::intptr_t>(null)));
    if (leaked) std::fprintf(stderr, "Leaked blocks were written to %s\n", MemCheckLogPath().c_str());
}

#endif

} // namespace

bool MemCheckAvailable()
{
#ifdef QV_MEMCHECK
    return true;
#else
    return false;
#endif
}

std::string MemCheckLogPath()
{
    std::string folder = UserDataFolder();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + "Quorvane/" + kMemCheckLogName;
}

bool StartMemCheck(int argc, char **argv)
{
    if (!hasSwitch(argc, argv)) return false;
    const std::string path = MemCheckLogPath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
#ifdef QV_MEMCHECK
    gLogFd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (gLogFd < 0) {
        std::fprintf(stderr, "The memory check log %s cannot be written: %s\n", path.c_str(), std::strerror(errno));
        return true;
    }
    writeAll(gLogFd, "Memory check of process " + std::to_string(getpid()) + ", started " + nowText() + "\n");
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::intptr_t>(gLogFd)));
    std::atexit(checkAtExit);
    // A damaged block ends the program with its report in the log only; say where.
    std::fprintf(stderr, "Memory check: the report goes to %s\n", path.c_str());
#else
    std::string error;
    if (!WriteFileAtomically(path, kNotInThisBuild, &error))
        std::fprintf(stderr, "The memory check log %s cannot be written: %s\n", path.c_str(), error.c_str());
#endif
    return true;
}
