#include "store/Shortcut.h"

#include "common/TempDir.h"
#include "platform/ini/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

const char *kProgKey = "{11111111-1111-1111-1111-111111111111}";
const char *kTextKey = "{22222222-2222-2222-2222-222222222222}";
const char *kScriptKey = "{33333333-3333-3333-3333-333333333333}";

std::unique_ptr<TShortcut> make(const char *key, const std::string &header, TProgramType kind, const std::string &text,
                                const std::string &parameter = "")
{
    auto p = TShortcut::CreateNew(text, kind, parameter);
    p->Key = key;
    p->HeaderName = header;
    return p;
}

struct ShortcutFileTest : ::testing::Test {
    TempDir tmp;
    std::string file;
    void SetUp() override { file = tmp.str() + "/Profiles.plist"; }

    void fillThree(TShortcutList &list)
    {
        list.Add(make(kProgKey, "Gimp", TProgramType::ptProcess, "gimp|GIMP-2.10", "--new-instance"));
        list.Add(make(kTextKey, "sig", TProgramType::ptText, "Kind regards\r\n\r\n  Ann{ENTER}"));
        auto s = make(kScriptKey, "hello", TProgramType::ptScript, "App.Run(\"xterm\", \"\");");
        s->ScriptType = 1;
        list.Add(std::move(s));
    }
};

} // namespace

TEST_F(ShortcutFileTest, SavedLayoutAndRoundTripOfEachKind)
{
    TShortcutList list;
    fillThree(list);
    ASSERT_TRUE(list.SaveToFile(file));
    EXPECT_EQ(ReadFileText(file), std::string("[") + kProgKey +
                                      "]\n"
                                      "HeaderName=Gimp\n"
                                      "ProgramType=1\n"
                                      "Parameter=--new-instance\n"
                                      "ProgramName=gimp|GIMP-2.10\n"
                                      "[" +
                                      kTextKey +
                                      "]\n"
                                      "HeaderName=sig\n"
                                      "ProgramType=2\n"
                                      "ScriptLineCount=3\n"
                                      "ScriptType=0\n"
                                      "ScriptLine0=Kind regards\n"
                                      "ScriptLine1=\n"
                                      "ScriptLine2=  Ann{ENTER}\n"
                                      "[" +
                                      kScriptKey +
                                      "]\n"
                                      "HeaderName=hello\n"
                                      "ProgramType=3\n"
                                      "ScriptLineCount=1\n"
                                      "ScriptType=1\n"
                                      "ScriptLine0=App.Run(\"xterm\", \"\");\n");

    TShortcutList back;
    back.Add(make(kProgKey, "replaced", TProgramType::ptText, "")); // former contents go
    ASSERT_TRUE(back.LoadFromFile(file));
    ASSERT_EQ(back.Count(), 3);
    const TShortcut &p = *back.Items(0), &t = *back.Items(1), &s = *back.Items(2);
    EXPECT_EQ(p.Key, kProgKey);
    EXPECT_EQ(p.HeaderName, "Gimp");
    EXPECT_EQ(p.ProgramType, TProgramType::ptProcess);
    EXPECT_EQ(p.ProgramName, "gimp|GIMP-2.10");
    EXPECT_EQ(p.Parameter, "--new-instance");
    EXPECT_FALSE(p.RootNode);
    EXPECT_EQ(t.ProgramType, TProgramType::ptText);
    // Blanks that lead a line are not part of the value read back.
    EXPECT_EQ(t.Script, (std::vector<std::string>{"Kind regards", "", "Ann{ENTER}"}));
    EXPECT_TRUE(t.ProgramName.empty());
    EXPECT_EQ(s.ProgramType, TProgramType::ptScript);
    EXPECT_EQ(s.ScriptType, 1);
    // Quotes enclosing a whole line are read away.
    EXPECT_EQ(s.Script, (std::vector<std::string>{"App.Run(\"xterm\", \"\");"}));
}

TEST_F(ShortcutFileTest, ReadingOddValues)
{
    tmp.write("Profiles.plist", "[{A}]\n" // no keys at all
                                "[{B}]\nProgramType=0x2\nScriptLineCount=2\nScriptLine0=\"quoted line\"\n"
                                "[{C}]\nProgramType=3\nScriptType=7\nScriptLineCount=-4\nScriptLine0=x\n"
                                "[{D}]\nProgramType=9\nHeaderName=odd\nProgramName=p\n"
                                "[{E}]\nProgramType=2\nScriptLineCount=2147483647\nScriptLine3=far\n"
                                "[{F}]\nProgramType=1\nProgramName=app\nScriptLineCount=5\n");
    TShortcutList list;
    ASSERT_TRUE(list.LoadFromFile(file));
    ASSERT_EQ(list.Count(), 6);
    const TShortcut &a = *list.Items(0), &b = *list.Items(1), &c = *list.Items(2), &d = *list.Items(3),
                    &e = *list.Items(4), &f = *list.Items(5);
    EXPECT_EQ(a.ProgramType, TProgramType::ptUnknown);
    EXPECT_EQ(a.HeaderName, "");
    EXPECT_EQ(a.Script, std::vector<std::string>{""});
    EXPECT_EQ(b.ProgramType, TProgramType::ptText);
    EXPECT_EQ(b.Script, (std::vector<std::string>{"quoted line", ""})); // a missing line reads empty
    EXPECT_EQ(c.ScriptType, 0);
    EXPECT_EQ(c.Script, std::vector<std::string>{"x"});
    EXPECT_EQ(d.ProgramType, TProgramType::ptUnknown);
    EXPECT_TRUE(d.ProgramName.empty()); // only the keys of the kind are read
    // A damaged count is bounded by the section's text rather than followed.
    ASSERT_GE(e.Script.size(), 4u);
    EXPECT_LE(e.Script.size(), 64u);
    EXPECT_EQ(e.Script[3], "far");
    EXPECT_TRUE(f.Script.empty());
    EXPECT_EQ(f.ProgramName, "app");

    TShortcutList none;
    none.Add(make(kProgKey, "x", TProgramType::ptText, ""));
    EXPECT_TRUE(none.LoadFromFile(tmp.str() + "/missing.plist"));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(ShortcutFileTest, SavingLeavesKeysBehindAndDropsDeletedShortcuts)
{
    TShortcutList list;
    fillThree(list);
    auto empty = make("{44444444-4444-4444-4444-444444444444}", "blank", TProgramType::ptText, "");
    list.Add(std::move(empty));
    ASSERT_TRUE(list.SaveToFile(file));

    list.Items(1)->Script = {"short"};                 // three lines become one
    list.Items(0)->ProgramType = TProgramType::ptText; // Program becomes Text
    list.Items(0)->Script = {"typed"};
    list.DeleteByKey(kScriptKey);
    ASSERT_TRUE(list.SaveToFile(file));

    const std::string text = ReadFileText(file);
    EXPECT_EQ(text.find(kScriptKey), std::string::npos);
    EXPECT_NE(text.find("ScriptLineCount=1\nScriptType=0\nScriptLine0=short\nScriptLine1=\nScriptLine2=  Ann{ENTER}\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("ProgramName=gimp|GIMP-2.10\nScriptLineCount=1"), std::string::npos) << text;
    EXPECT_NE(text.find("ScriptLineCount=0\n"), std::string::npos);

    TShortcutList back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Items(0)->ProgramType, TProgramType::ptText);
    EXPECT_EQ(back.Items(0)->Script, std::vector<std::string>{"typed"});
    EXPECT_TRUE(back.Items(0)->ProgramName.empty());
    EXPECT_EQ(back.Items(1)->Script, std::vector<std::string>{"short"});
    EXPECT_EQ(back.Items(2)->Script, std::vector<std::string>{""}); // saved with count 0
}

TEST_F(ShortcutFileTest, AFailedSaveAnswersFalseAndKeepsTheFile)
{
    TShortcutList list;
    fillThree(list);
    ASSERT_TRUE(list.SaveToFile(file));
    const std::string before = ReadFileText(file);
    list.Items(0)->HeaderName = "changed";
    list.Delete(2);

    TFileWriteHook old = SetFileWriteHook([](int, const char *, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    });
    const bool saved = list.SaveToFile(file);
    SetFileWriteHook(std::move(old));
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileText(file), before);

    std::filesystem::create_directories(tmp.path() / "folder.plist");
    std::string error;
    EXPECT_FALSE(list.SaveToFile(tmp.str() + "/folder.plist", &error));
    EXPECT_NE(error.find("folder.plist"), std::string::npos) << error;
}

TEST_F(ShortcutFileTest, ImportCountsAndKinds)
{
    TShortcutList list;
    fillThree(list);
    ASSERT_TRUE(list.SaveToFile(file));

    int total = -1, imported = -1;
    std::string failure = "x";
    // Into the list it came from: nothing new.
    ASSERT_TRUE(list.ImportFromFile(file, total, imported, failure));
    EXPECT_EQ(total, 3);
    EXPECT_EQ(imported, 0);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(list.Count(), 3);

    // Into an empty list: every kind arrives, Text and Script without a ProgramName too.
    TShortcutList fresh;
    ASSERT_TRUE(fresh.ImportFromFile(file, total, imported, failure));
    EXPECT_EQ(total, 3);
    EXPECT_EQ(imported, 3);
    ASSERT_EQ(fresh.Count(), 3);
    EXPECT_EQ(fresh.Items(0)->ProgramName, "gimp|GIMP-2.10");
    EXPECT_EQ(fresh.Items(0)->Parameter, "--new-instance");
    EXPECT_EQ(fresh.Items(1)->Script, (std::vector<std::string>{"Kind regards", "", "Ann{ENTER}"}));
    EXPECT_EQ(fresh.Items(2)->ScriptType, 1);
    EXPECT_EQ(fresh.Items(2)->Key, kScriptKey); // keys stay with their shortcuts

    // Program sections and sections of no known kind come only with a target; the blank
    // ones are no shortcuts and are not counted.
    const std::string other = tmp.write("other.plist", "[{P1}]\nProgramType=1\nProgramName=  \n"
                                                       "[{P2}]\nProgramType=1\nProgramName= app \n"
                                                       "[{U}]\nProgramType=0\nProgramName=app\n"
                                                       "[{U2}]\nProgramType=7\nProgramName= \n"
                                                       "[{T}]\nProgramType=2\nProgramName=old target\nScriptLine0=t\n"
                                                       "[{p2}]\nProgramType=1\nProgramName=case differs\n");
    TShortcutList mix;
    ASSERT_TRUE(mix.ImportFromFile(other, total, imported, failure));
    EXPECT_EQ(total, 3); // "{p2}" names the same section as "{P2}"
    EXPECT_EQ(imported, 3);
    ASSERT_EQ(mix.Count(), 3);
    EXPECT_EQ(mix.Items(0)->ProgramName, "app");
    EXPECT_EQ(mix.Items(1)->Key, "{U}");
    EXPECT_EQ(mix.Items(1)->ProgramType, TProgramType::ptUnknown);
    EXPECT_EQ(mix.Items(1)->ProgramName, "app");
    EXPECT_EQ(mix.Items(2)->Key, "{T}");
    EXPECT_EQ(mix.Items(2)->Script, std::vector<std::string>{"t"});

    TShortcutList none;
    EXPECT_FALSE(none.ImportFromFile(tmp.str() + "/missing.plist", total, imported, failure));
    EXPECT_EQ(total, 0);
    EXPECT_FALSE(none.ImportFromFile(tmp.write("empty.plist", "; nothing\n"), total, imported, failure));
    EXPECT_EQ(failure, "The file empty.plist holds no shortcuts");

    // Files with sections but no shortcut: another program's settings, a picture.
    const std::string png =
        tmp.write("icon.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[x]\n\0\xff=\x01[IDAT]\n", 31));
    for (const std::string &f : {tmp.write("Options.ini", "[Options]\nDelay=1000\n[Window]\nLeft=3\n"), png}) {
        EXPECT_FALSE(none.ImportFromFile(f, total, imported, failure)) << f;
        EXPECT_EQ(total, 0);
        EXPECT_EQ(imported, 0);
        EXPECT_NE(failure.find("holds no shortcuts"), std::string::npos) << failure;
    }
    EXPECT_EQ(none.Count(), 0);
}

// A damaged count costs what the file holds, not what the number says: 50 sections
// claiming 65536 lines each once made 3.3 million lines of a 3 KB file.
TEST_F(ShortcutFileTest, DamagedCountsAreBoundedByTheFile)
{
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "[{S" + std::to_string(i) + "}]\nProgramType=2\nScriptLineCount=65536\nScriptLine0=x\nScriptLine2=z\n";
    tmp.write("Profiles.plist", text);
    for (bool import : {false, true}) {
        TShortcutList list;
        int total = 0, imported = 0;
        std::string failure;
        if (import) ASSERT_TRUE(list.ImportFromFile(file, total, imported, failure));
        else ASSERT_TRUE(list.LoadFromFile(file));
        ASSERT_EQ(list.Count(), 50);
        std::size_t lines = 0;
        for (int i = 0; i < list.Count(); ++i) lines += list.Items(i)->Script.size();
        EXPECT_LE(lines, text.size());
        EXPECT_EQ(list.Items(49)->Script.at(0), "x");
        EXPECT_EQ(list.Items(49)->Script.at(1), "");
        EXPECT_EQ(list.Items(49)->Script.at(2), "z");
    }
}

TEST_F(ShortcutFileTest, TwoThousandShortcutsLoadWhole)
{
    TShortcutList list;
    for (int i = 0; i < 2000; ++i) {
        auto p = TShortcut::CreateNew("prog" + std::to_string(i), TProgramType::ptProcess, "");
        p->HeaderName = "w" + std::to_string(i);
        list.Add(std::move(p));
    }
    ASSERT_TRUE(list.SaveToFile(file));
    TShortcutList back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.Count(), 2000);
    EXPECT_EQ(back.Items(1999)->Key, list.Items(1999)->Key);
    EXPECT_EQ(back.Items(1999)->ProgramName, "prog1999");
}

TEST_F(ShortcutFileTest, ApplicationsAreKeptThroughSaveLoadImportAndCloneAndWrittenOnlyWhenSet)
{
    TShortcutList list;
    fillThree(list);
    list.Items(1)->Applications = {"gedit", "Navigator"};
    ASSERT_TRUE(list.SaveToFile(file));
    const std::string saved = ReadFileText(file);
    // Last in its section, and in no other section.
    EXPECT_NE(saved.find("ScriptLine2=  Ann{ENTER}\nApplications=gedit;Navigator\n[" + std::string(kScriptKey)),
              std::string::npos)
        << saved;
    EXPECT_EQ(saved.find("Applications="), saved.rfind("Applications="));

    TShortcutList back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_TRUE(back.Items(0)->Applications.empty());
    EXPECT_EQ(back.Items(1)->Applications, (std::vector<std::string>{"gedit", "Navigator"}));
    EXPECT_EQ(back.Clone()->Items(1)->Applications, back.Items(1)->Applications);
    TShortcutList imported;
    int total = 0, added = 0;
    std::string failure;
    ASSERT_TRUE(imported.ImportFromFile(file, total, added, failure));
    ASSERT_EQ(added, 3);
    EXPECT_EQ(imported.Items(1)->Applications, back.Items(1)->Applications);

    // Taking the applications away takes the key away; the file is as without them.
    list.Items(1)->Applications.clear();
    ASSERT_TRUE(list.SaveToFile(file));
    TShortcutList plain;
    fillThree(plain);
    const std::string plainFile = tmp.str() + "/plain.plist";
    ASSERT_TRUE(plain.SaveToFile(plainFile));
    EXPECT_EQ(ReadFileText(file), ReadFileText(plainFile));
}

TEST_F(ShortcutFileTest, AnOlderFileIsSavedBackByteForByte)
{
    // As earlier versions wrote it, with what a hand may have added: a comment, CR LF
    // line ends, a key of no meaning, a blank line, a section of no known kind.
    const std::string older = "; my shortcuts\r\n"
                              "[{11111111-1111-1111-1111-111111111111}]\r\n"
                              "HeaderName=Gimp\r\n"
                              "ProgramType=1\r\n"
                              "Parameter=\r\n"
                              "ProgramName=gimp\r\n"
                              "Colour=red\r\n"
                              "\r\n"
                              "[{22222222-2222-2222-2222-222222222222}]\r\n"
                              "HeaderName=sig\r\n"
                              "ProgramType=2\r\n"
                              "ScriptLineCount=1\r\n"
                              "ScriptType=0\r\n"
                              "ScriptLine0=Kind regards\r\n"
                              "[{33333333-3333-3333-3333-333333333333}]\r\n"
                              "HeaderName=odd\r\n"
                              "ProgramType=0\r\n"
                              "ScriptLineCount=1\r\n"
                              "ScriptType=0\r\n"
                              "ScriptLine0=\r\n";
    tmp.write("Profiles.plist", older);
    TShortcutList list;
    list.LoadFromFile(file);
    for (int i = 0; i < list.Count(); ++i) EXPECT_TRUE(list.Items(i)->Applications.empty());
    ASSERT_TRUE(list.SaveToFile(file));
    EXPECT_EQ(ReadFileText(file), older);
}

TEST(ApplicationIds, SplittingJoiningAndMatching)
{
    EXPECT_EQ(SplitApplicationIds(" gedit ;;Navigator; GEDIT;;  "), (std::vector<std::string>{"gedit", "Navigator"}));
    EXPECT_TRUE(SplitApplicationIds("").empty());
    EXPECT_TRUE(SplitApplicationIds(" ; ").empty());
    EXPECT_EQ(JoinApplicationIds({"gedit", "Navigator"}), "gedit;Navigator");
    EXPECT_TRUE(ApplicationMatches({"XTerm"}, {"xterm", "UXTerm"}));
    EXPECT_FALSE(ApplicationMatches({"xterm"}, {"uxterm"}));
    EXPECT_FALSE(ApplicationMatches({"xterm"}, {}));
    EXPECT_FALSE(ApplicationMatches({"xterm"}, {""}));
    TShortcut everywhere, here;
    here.Applications = {"gedit"};
    EXPECT_TRUE(everywhere.AppliesTo({}));
    EXPECT_TRUE(here.AppliesTo({"Gedit"}));
    EXPECT_FALSE(here.AppliesTo({}));
}
