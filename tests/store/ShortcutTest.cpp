#include "store/Shortcut.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <stdexcept>

namespace {
std::unique_ptr<TShortcut> profile(const std::string &header, const std::string &key)
{
    auto p = std::make_unique<TShortcut>();
    p->HeaderName = header;
    p->Key = key;
    return p;
}
} // namespace

TEST(Shortcut, ConstructorDefaults)
{
    TShortcut p;
    EXPECT_TRUE(p.HeaderName.empty() && p.Key.empty() && p.ProgramName.empty() && p.Parameter.empty());
    EXPECT_FALSE(p.RootNode);
    EXPECT_FALSE(p.Enabled);
    EXPECT_EQ(p.ProgramType, TProgramType::ptUnknown);
    EXPECT_EQ(p.ScriptType, 0);
    EXPECT_TRUE(p.Script.empty());
}

TEST(Shortcut, CreateNewByKind)
{
    auto proc = TShortcut::CreateNew("gimp", TProgramType::ptProcess, "--new");
    EXPECT_EQ(proc->ProgramName, "gimp");
    EXPECT_EQ(proc->Parameter, "--new");
    EXPECT_TRUE(proc->Script.empty());
    EXPECT_EQ(proc->Key.size(), 38u);

    auto text = TShortcut::CreateNew("hello\r\nworld", TProgramType::ptText, "ignored");
    EXPECT_EQ(text->Script, (std::vector<std::string>{"hello", "world"}));
    EXPECT_TRUE(text->ProgramName.empty());
    EXPECT_TRUE(text->Parameter.empty());

    EXPECT_TRUE(TShortcut::CreateNew("", TProgramType::ptText, "")->Script.empty());
}

TEST(Shortcut, CreateRootIsAGroupNode)
{
    auto root = TShortcut::CreateRoot("Programs", TProgramType::ptProcess);
    EXPECT_TRUE(root->RootNode);
    EXPECT_EQ(root->HeaderName, "Programs");
    EXPECT_TRUE(root->Key.empty());
    EXPECT_EQ(root->ProgramType, TProgramType::ptProcess);
}

TEST(Shortcut, InfoStringExactForm)
{
    auto p = TShortcut::CreateNew("a\nb", TProgramType::ptText, "");
    p->HeaderName = "hi";
    p->Key = "{K}";
    p->ScriptType = 1;
    EXPECT_EQ(p->InfoString(), "HeaderName:=hi \r\n"
                               "RootNode:=0 \r\n"
                               "Key:={K} \r\n"
                               "ProgramName:= \r\n"
                               "ProgramType:=ptText \r\n"
                               "Parameter:=  \r\n"
                               "Script:= a\r\nb\r\n \r\n"
                               "ScriptType:= 1 ");

    auto root = TShortcut::CreateRoot("G", TProgramType::ptText);
    const std::string info = root->InfoString();
    EXPECT_NE(info.find("RootNode:=-1 \r\n"), std::string::npos);
    EXPECT_NE(info.find("\r\nKey:= \r\n"), std::string::npos);
    EXPECT_NE(info.find("\r\nScript:=  \r\n"), std::string::npos);
}

TEST(Shortcut, NewProfileKeyIsRandomRegistryForm)
{
    const std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string k = NewProfileKey();
        EXPECT_TRUE(std::regex_match(k, form)) << k;
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Shortcut, TypeConversions)
{
    const std::vector<std::pair<int, TProgramType>> fromInt = {
        {0, TProgramType::ptUnknown}, {1, TProgramType::ptProcess}, {2, TProgramType::ptText},
        {3, TProgramType::ptScript},  {4, TProgramType::ptUnknown}, {-1, TProgramType::ptUnknown},
    };
    for (const auto &[i, t] : fromInt) EXPECT_EQ(ProgramTypeFromInt(i), t) << i;
    EXPECT_EQ(ProgramTypeToInt(TProgramType::ptScript), 3);
    EXPECT_EQ(ProgramTypeToInt(static_cast<TProgramType>(9)), 0);
    EXPECT_EQ(ProgramTypeName(TProgramType::ptProcess), "ptProcess");
    EXPECT_EQ(ProgramTypeName(static_cast<TProgramType>(9)), "");

    std::string name;
    ScriptLanguageName(0, name);
    EXPECT_EQ(name, "VBScript");
    ScriptLanguageName(1, name);
    EXPECT_EQ(name, "JavaScript");
    std::string untouched;
    ScriptLanguageName(2, untouched);
    EXPECT_EQ(untouched, "");
    std::string kept = "as passed";
    ScriptLanguageName(-1, kept);
    EXPECT_EQ(kept, "as passed");
}

TEST(ShortcutList, SearchesAreLinearAndExact)
{
    TShortcutList l;
    EXPECT_EQ(l.Add(profile("paint", "{A}")), 0);
    EXPECT_EQ(l.Add(profile("Mail", "{B}")), 1);
    EXPECT_EQ(l.Add(profile("other", "{A}")), 2); // duplicate key accepted
    EXPECT_EQ(l.Count(), 3);

    EXPECT_EQ(l.IndexOfKey("{A}"), 0);
    EXPECT_EQ(l.IndexOfKey("{a}"), -1);
    EXPECT_EQ(l.IndexOfHeaderName("PAINT"), 0);
    EXPECT_EQ(l.IndexOfHeaderName("mail"), 1);
    EXPECT_EQ(l.IndexOfHeaderName(" paint"), -1);
}

TEST(ShortcutList, DeleteByKey)
{
    TShortcutList l;
    l.Add(profile("a", "{A}"));
    l.Add(profile("b", "{B}"));
    EXPECT_TRUE(l.DeleteByKey("{A}"));
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.Items(0)->Key, "{B}");

    try {
        l.DeleteByKey("{X}");
        FAIL() << "no error raised";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Profile with Key - {X} does not exist.Unable to Delete Profile");
    }
    EXPECT_EQ(l.Count(), 1);
}

TEST(ShortcutList, CloneIsDeepAndIndependent)
{
    TShortcutList l;
    auto p = TShortcut::CreateNew("x\ny", TProgramType::ptText, "");
    p->HeaderName = "w";
    l.Add(std::move(p));
    auto copy = l.Clone();
    l.Items(0)->Script.push_back("z");
    l.Clear();
    ASSERT_EQ(copy->Count(), 1);
    EXPECT_EQ(copy->Items(0)->HeaderName, "w");
    EXPECT_EQ(copy->Items(0)->Script.size(), 2u);
}
