// Feeds arbitrary bytes to the INI reader as a file and to the shortcut-file loader that
// reads it, then changes the file and writes it back. Nothing may crash; memory and time
// must follow the size of the input; what was written must read back.
#include "base/StrUtil.h"
#include "platform/ini/IniFile.h"
#include "store/Shortcut.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The file under test, in a folder of this process (in memory where there is one),
// removed when the fuzzer ends.
const std::string &WorkFile()
{
    static const std::string *path = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
        dir += "/quorvane-ini-fuzz.XXXXXX";
        if (!mkdtemp(dir.data())) std::abort();
        return new std::string(dir + "/Profiles.plist"); // never freed: the exit handler uses it
    }();
    static const bool cleanup = std::atexit([] {
                                    std::remove(path->c_str());
                                    rmdir(path->substr(0, path->rfind('/')).c_str());
                                }) == 0;
    (void)cleanup;
    return *path;
}

void Check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "INI fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &path = WorkFile();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }

    // Every read answers without harm, and no value is longer than the limit.
    TIniFile ini(path);
    const std::vector<std::string> sections = ini.ReadSections();
    for (const std::string &s : sections) {
        Check(ini.SectionExists(s), "a listed section does not exist");
        for (const std::string &k : ini.ReadSectionKeys(s)) {
            Check(ini.ValueExists(s, k), "a listed key does not exist");
            Check(ini.ReadString(s, k, "").size() <= kIniValueMax, "a value beyond the limit");
            (void)ini.ReadInteger(s, k, 0);
        }
    }

    // The shortcut file over the same bytes: a damaged count costs no more than the file.
    TShortcutList list;
    list.LoadFromFile(path);
    Check(list.Count() == static_cast<int>(sections.size()), "a section was not loaded as a shortcut");
    std::size_t lines = 0;
    for (int i = 0; i < list.Count(); ++i) lines += list.Items(i)->Script.size();
    Check(lines <= size + sections.size(), "more script lines than the file has bytes");

    // Changes written back read back, and the sections not touched stay.
    const std::string value = "v" + std::to_string(size);
    ini.WriteString("FuzzSection", "FuzzKey", value);
    if (!sections.empty()) {
        ini.WriteString(sections.front(), "FuzzKey2", value);
        ini.EraseSection(sections.back());
    }
    if (ini.UpdateFile()) {
        const TIniFile back(path);
        // The erased section may be the written one itself (names ignore letter case).
        const std::string erased = sections.empty() ? std::string() : sections.back();
        if (!SameTextAscii(erased, "FuzzSection"))
            Check(back.ReadString("FuzzSection", "FuzzKey", "") == value, "a written value did not read back");
        if (sections.size() > 1) {
            if (!SameTextAscii(erased, sections.front()))
                Check(back.ReadString(sections.front(), "FuzzKey2", "") == value,
                      "a value in an existing section did not read back");
            if (!SameTextAscii(erased, sections.front()) && !SameTextAscii(erased, "FuzzSection"))
                Check(!back.SectionExists(erased), "an erased section came back");
        }
    }
    return 0;
}
