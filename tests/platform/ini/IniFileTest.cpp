/*
 * Exercises the INI reader and writer, the atomic file writer and the registry store kept in an
 * INI file. A TIniFile reads its file when it is built, and every read goes to that parsed copy.
 * Writes and erasures change only the copy and set Modified, and UpdateFile puts the text back on
 * disk. The file write hook reaches those disk writes, so a test can make a save fail part-way.
 * TRegistryStore keeps typed values as INI text tagged hex: or dword:, in a file below
 * XDG_CONFIG_HOME.
 */
#include "platform/ini/IniFile.h"
#include "platform/ini/AtomicFile.h"
#include "platform/ini/Registry.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Each line tests one reading rule: blanks around names and values, quotes, hex and out-of-range
// numbers, a key repeated in another case, and a section header that comes again.
const std::string kSample = "; leading comment\n"
                            "[Main]\n"
                            "  Plain  =  some value  \n"
                            "Quoted=\"  kept blanks  \"\n"
                            "Single='x'\n"
                            "Unmatched=\"half\n"
                            "Empty=\n"
                            "Hex=0x1F\n"
                            "HexUpper=0X10\n"
                            "Neg=-12\n"
                            "Bad=12abc\n"
                            "Huge=2147483648\n"
                            "Dollar=$10\n"
                            "dup=first\n"
                            "DUP=second\n"
                            "[other]\n"
                            "Plain=elsewhere\n"
                            "[MAIN]\n"
                            "Late=ignored\n";

} // namespace

TEST(IniFile, ReadingRules)
{
    TempDir tmp;
    const TIniFile ini(tmp.write("a.ini", kSample));
    ASSERT_TRUE(ini.ReadOk());
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"Main", "Plain", "some value"},
        {"main", "PLAIN", "some value"}, // names regardless of case
        {"Main", "Quoted", "  kept blanks  "},
        {"Main", "Single", "x"},
        {"Main", "Unmatched", "\"half"},
        {"Main", "Empty", ""},
        {"Main", "dup", "first"}, // the first of two equal keys
        {"Other", "plain", "elsewhere"},
        {"Main", "Late", "<def>"}, // a repeated section header is not read
        {"Main", "Missing", "<def>"},
        {"Nowhere", "Plain", "<def>"},
    };
    // <def> marks that the default came back, meaning the lookup found nothing.
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected) << c.section << "/" << c.key;

    struct IntCase {
        const char *key;
        int expected;
    } ints[] = {{"Hex", 31},   {"HexUpper", 16}, {"Neg", -12}, {"Bad", 7},    {"Huge", 7},
                {"Dollar", 7}, {"Empty", 7},     {"Plain", 7}, {"Missing", 7}};
    // 7 is the default, and it comes back for any value that is not a whole decimal or 0x hex
    // number fitting an int: 2147483648 is one past the int maximum, and 12abc and $10 are not
    // numbers.
    for (const auto &c : ints) EXPECT_EQ(ini.ReadInteger("Main", c.key, 7), c.expected) << c.key;

    // Sections keep the spelling of their first header, and the later [MAIN] is not listed again.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main", "other"}));
    EXPECT_EQ(ini.ReadSectionKeys("MAIN").front(), "Plain");
    // Main holds twelve distinct keys, Plain through Dollar plus dup; DUP matches dup and is
    // counted once, under its first spelling.
    EXPECT_EQ(ini.ReadSectionKeys("MAIN").size(), 12u); // "DUP" is listed once, as "dup"
}

TEST(IniFile, LongValuesAreCutAtTheReadLimit)
{
    TempDir tmp;
    const std::string ascii(3000, 'a');
    // A two-byte character straddling the limit is dropped whole.
    const std::string utf8 = std::string(kIniValueMax - 1, 'b') + "\xC3\xA9" + "tail";
    const TIniFile ini(tmp.write("a.ini", "[s]\nA=" + ascii + "\nU=" + utf8 + "\n"));
    // A value of 3000 a's reads back as kIniValueMax of them.
    EXPECT_EQ(ini.ReadString("s", "A", ""), std::string(kIniValueMax, 'a'));
    EXPECT_EQ(ini.ReadString("s", "U", ""), std::string(kIniValueMax - 1, 'b'));
}

TEST(IniFile, MissingAndUnreadableFiles)
{
    TempDir tmp;
    const TIniFile missing(tmp.str() + "/none.ini");
    // A file that does not exist reads as an empty file that was read successfully.
    EXPECT_TRUE(missing.ReadOk());
    EXPECT_TRUE(missing.ReadSections().empty());
    EXPECT_EQ(missing.ReadString("a", "b", "d"), "d");

    // A folder at the path cannot be read as a file, so ReadOk turns false.
    std::filesystem::create_directories(tmp.path() / "dir.ini");
    EXPECT_FALSE(TIniFile(tmp.str() + "/dir.ini").ReadOk());
}

TEST(IniFile, WritingKeepsEverythingElseInPlace)
{
    TempDir tmp;
    // The file has CRLF endings, comments, a blank line and a section to erase, to show which
    // lines a write touches.
    const std::string path = tmp.write("w.ini", "; top\r\n"
                                                "[A]\r\n"
                                                "one = 1\r\n"
                                                "; note in A\r\n"
                                                "two=2\r\n"
                                                "\r\n"
                                                "[B]\r\n"
                                                "x=y\r\n"
                                                "[Gone]\r\n"
                                                "k=v\r\n"
                                                "; comment of Gone\r\n"
                                                "[C]\r\n"
                                                "c=1\r\n");
    TIniFile ini(path);
    // The line is rewritten with the key spelled as in the call, ONE, and with no blanks around =.
    ini.WriteString("a", "ONE", "uno");       // replaced where it stands, any case
    ini.WriteString("A", "three", "3");       // appended after the section's last line, before the blank
    ini.WriteInteger("New", "n", -5);         // new section at the end
    // The embedded line break is written as a blank, as the expected x=line break shows.
    ini.WriteString("b", "x", "line\nbreak"); // a line break never starts a new line
    // Erasing a section drops its header, keys and comments; deleting C's only key leaves the
    // header [C] standing.
    ini.EraseSection("GONE");
    ini.DeleteKey("C", "c");
    ASSERT_TRUE(ini.UpdateFile());
    // Every written line keeps the file's CRLF ending, including those of the new section.
    EXPECT_EQ(ReadFileText(path), "; top\r\n"
                                  "[A]\r\n"
                                  "ONE=uno\r\n"
                                  "; note in A\r\n"
                                  "two=2\r\n"
                                  "three=3\r\n"
                                  "\r\n"
                                  "[B]\r\n"
                                  "x=line break\r\n"
                                  "[C]\r\n"
                                  "[New]\r\n"
                                  "n=-5\r\n");

    // The written file reads back the same way.
    const TIniFile again(path);
    EXPECT_EQ(again.ReadString("A", "one", ""), "uno");
    EXPECT_EQ(again.ReadInteger("new", "N", 0), -5);
    EXPECT_EQ(again.ReadSections(), (std::vector<std::string>{"A", "B", "C", "New"}));

    // An erased section written again starts afresh at the end.
    TIniFile third(path);
    // After EraseSection, a write to the same name does not reuse the old place: A moves to the
    // end and its old keys are gone.
    third.EraseSection("A");
    third.WriteString("A", "k", "v");
    ASSERT_TRUE(third.UpdateFile());
    EXPECT_EQ(TIniFile(path).ReadSections(), (std::vector<std::string>{"B", "C", "New", "A"}));
    EXPECT_FALSE(TIniFile(path).ValueExists("A", "one"));
}

TEST(IniFile, NothingIsWrittenWithoutAChange)
{
    TempDir tmp;
    const std::string path = tmp.write("n.ini", "[s]\nk = v\n");
    TIniFile ini(path);
    ini.WriteString("s", "k", "v"); // same text, but the line would be rewritten
    ini.WriteString("s", "k", "v");
    TIniFile same(path);
    same.EraseSection("absent");
    same.DeleteKey("s", "absent");
    // Erasing an absent section or deleting an absent key leaves the file unmodified, and
    // UpdateFile then succeeds with nothing to write.
    EXPECT_FALSE(same.Modified());
    EXPECT_TRUE(same.UpdateFile());
    EXPECT_FALSE(TIniFile(tmp.str() + "/none.ini").Modified());
}

namespace {
// Fails the write part-way, as a full disk would.
struct FailingDisk {
    // The hook that was in place before; the destructor restores it, so later tests write
    // normally.
    TFileWriteHook old;
    FailingDisk()
    {
        old = SetFileWriteHook([](int fd, const char *data, std::size_t size) -> ssize_t {
            // Requests above 8 bytes are cut to 8 and succeed, and any request of 8 bytes or fewer
            // fails with ENOSPC; a writer that loops on short writes therefore writes 8 bytes at a
            // time until at most 8 remain, then fails.
            if (size > 8) return ::write(fd, data, 8);
            errno = ENOSPC;
            return -1;
        });
    }
    ~FailingDisk() { SetFileWriteHook(std::move(old)); }
};
} // namespace

TEST(IniFile, AFailedSaveLeavesTheOldFileAsItWas)
{
    TempDir tmp;
    const std::string before = "[s]\nk=old value\n";
    const std::string path = tmp.write("keep.ini", before);
    TIniFile ini(path);
    // The new text is far longer than 8 bytes, so the hook makes the save fail part-way.
    ini.WriteString("s", "k", "a much longer new value");
    ini.WriteString("t", "x", "y");
    {
        FailingDisk disk;
        std::string error;
        EXPECT_FALSE(ini.UpdateFile(&error));
        EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    }
    EXPECT_EQ(ReadFileText(path), before);
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(tmp.path())) ++files;
    EXPECT_EQ(files, 1);
    // The changes are still pending and a later save succeeds.
    EXPECT_TRUE(ini.Modified());
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(TIniFile(path).ReadString("s", "k", ""), "a much longer new value");
}

// Found by fuzzing: a lone carriage return inside a section header made a section that
// could be read but not written to (a write went to a new section of another name).
TEST(IniFile, NamesWithLineBreaksAreWrittenWhereTheyAreRead)
{
    TempDir tmp;
    const std::string path = tmp.write("cr.ini", "[Opt\rions]x\nk\r1=a\n");
    TIniFile ini(path);
    // The carriage return in the header reads as a blank, and the text after ] on the header line
    // is ignored.
    ASSERT_EQ(ini.ReadSections(), std::vector<std::string>{"Opt ions"});
    ASSERT_EQ(ini.ReadSectionKeys("Opt ions"), std::vector<std::string>{"k 1"});
    ini.WriteString("Opt ions", "k 1", "b");
    // A line feed in the section name is treated like the carriage return, so this write reaches
    // the same section instead of making a new one.
    ini.WriteString("Opt\nions", "new", "c");
    ASSERT_TRUE(ini.UpdateFile());
    const TIniFile back(path);
    EXPECT_EQ(back.ReadSections().size(), 1u);
    // The key read as k\r1 holds the value written to k 1, because both spellings name the same
    // key.
    EXPECT_EQ(back.ReadString("Opt ions", "k\r1", ""), "b");
    EXPECT_EQ(back.ReadString("opt ions", "NEW", ""), "c");
}

TEST(AtomicFile, KeepsPermissionsAndFollowsLinks)
{
    TempDir tmp;
    const std::string real = tmp.write("real.ini", "old");
    std::filesystem::permissions(real, std::filesystem::perms(0640));
    std::filesystem::create_symlink(real, tmp.path() / "link.ini");
    // Writing through a link replaces the target's contents and leaves the link itself a link.
    ASSERT_TRUE(WriteFileAtomically(tmp.str() + "/link.ini", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.path() / "link.ini"));
    EXPECT_EQ(ReadFileText(real), "new");
    // The replacement keeps the old file's 0640 mode.
    EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0640));
    EXPECT_FALSE(WriteFileAtomically(tmp.str() + "/no/such/folder/f", "x"));
}

// Every umask(2) call of this test program is counted: the atomic writer must not change
// the process-wide mask even for a moment, since a program started by another thread
// would inherit it.
namespace {
// Counts the calls to umask; the test resets it just before the write.
std::atomic<int> gUmaskCalls{0};
} // namespace

// Defined with C linkage, this umask replaces the C library's umask for the whole test program; it
// counts the call and forwards it to the system call directly.
extern "C" mode_t umask(mode_t mask) noexcept
{
    ++gUmaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

TEST(AtomicFile, NewFilesFollowTheUmaskWithoutChangingIt)
{
    TempDir tmp;
    // This call is counted too, which is why the counter is reset on the next line.
    const mode_t old = ::umask(027);
    gUmaskCalls = 0;
    const bool written = WriteFileAtomically(tmp.str() + "/new.ini", "x");
    const int calls = gUmaskCalls;
    ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(calls, 0);
    // 0640 is what mode 0666 gives under the mask 027, and the writer reached it without calling
    // umask.
    EXPECT_EQ(std::filesystem::status(tmp.path() / "new.ini").permissions(), std::filesystem::perms(0640));
}

TEST(RegistryStore, ValuesOfEachTypeInTheUsersFile)
{
    TempDir tmp;
    ScopedEnv env;
    env.set("XDG_CONFIG_HOME", tmp.str() + "/cfg");
    TRegistryStore reg;
    // With XDG_CONFIG_HOME set, the store's file is Quorvane/Registry.ini below that folder.
    EXPECT_EQ(reg.FileName(), tmp.str() + "/cfg/Quorvane/Registry.ini");

    const double when = 46000.5;
    // The key's leading and trailing backslashes are dropped, so this value lands in the same
    // [Software\Quorvane] section as Count.
    ASSERT_TRUE(reg.WriteDouble("\\Software\\Quorvane\\", "UpdatedCheckedOn", when));
    ASSERT_TRUE(reg.WriteDword("Software\\Quorvane", "Count", 0x1A2B));
    ASSERT_TRUE(reg.WriteString("Software\\Quorvane\\Viewer", "Plain", "C:\\x y"));
    // Values that look padded or quoted, or carry hex: and dword: tags, and the empty value, must
    // all come back as plain strings.
    for (const std::string tricky : {" padded ", "\"quoted\"", "hex:00", "dword:00000001", ""})
        ASSERT_TRUE(reg.WriteString("Software\\Quorvane\\Viewer", "T" + tricky, tricky));

    const std::string text = ReadFileText(reg.FileName());
    // A double is written as hex: followed by the eight bytes of 46000.5 as they lie in memory. A
    // DWORD is written as dword: followed by eight lower-case hex digits, so 0x1A2B gives
    // 00001a2b.
    EXPECT_NE(text.find("[Software\\Quorvane]\nUpdatedCheckedOn=hex:000000001076e640\nCount=dword:00001a2b\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Plain=C:\\x y\n"), std::string::npos);

    TRegistryStore again;
    EXPECT_EQ(again.ReadDouble("Software\\Quorvane", "UpdatedCheckedOn"), when);
    EXPECT_EQ(again.ReadDword("software\\quorvane", "count"), 0x1A2Bu);
    EXPECT_EQ(again.ValueType("Software\\Quorvane", "Count"), TRegValueType::rvDword);
    EXPECT_EQ(again.ValueType("Software\\Quorvane", "UpdatedCheckedOn"), TRegValueType::rvBinary);
    // A typed value is not handed out as a string.
    EXPECT_EQ(again.ReadString("Software\\Quorvane", "Count"), std::nullopt); // not a string
    for (const std::string tricky : {" padded ", "\"quoted\"", "hex:00", "dword:00000001", ""}) {
        EXPECT_EQ(again.ReadString("Software\\Quorvane\\Viewer", "T" + tricky), tricky);
        EXPECT_EQ(again.ValueType("Software\\Quorvane\\Viewer", "T" + tricky), TRegValueType::rvString);
    }

    ASSERT_TRUE(again.DeleteValue("Software\\Quorvane", "Count"));
    EXPECT_EQ(again.ValueType("Software\\Quorvane", "Count"), TRegValueType::rvNone);
    // Deleting one value leaves the other values of the key in place.
    EXPECT_TRUE(again.ReadDouble("Software\\Quorvane", "UpdatedCheckedOn").has_value());
    ASSERT_TRUE(again.DeleteKey("Software\\Quorvane\\Viewer"));
    EXPECT_TRUE(again.ValueNames("Software\\Quorvane\\Viewer").empty());
}

TEST(RegistryStore, DamagedValuesReadAsAbsent)
{
    TempDir tmp;
    TRegistryStore reg(tmp.write("r.ini", "[K]\nOdd=hex:abc\nBadHex=hex:zz\nShort=hex:0102\nLong=dword:123456789\n"));
    // hex: needs an even count of hex digits, and zz is not hex, so both values read as absent.
    EXPECT_EQ(reg.ReadBinary("K", "Odd"), std::nullopt);
    EXPECT_EQ(reg.ReadBinary("K", "BadHex"), std::nullopt);
    EXPECT_EQ(reg.ReadBinary("K", "Short"), (std::vector<std::uint8_t>{1, 2}));
    // Two bytes make a valid binary value but are too short for a double, which needs eight.
    EXPECT_EQ(reg.ReadDouble("K", "Short"), std::nullopt);
    // Nine hex digits do not fit a DWORD, so the value reads as absent.
    EXPECT_EQ(reg.ReadDword("K", "Long"), std::nullopt);
    EXPECT_EQ(reg.ReadDword("K", "Missing"), std::nullopt);
}
