// Both engines through the site, with App as the named object, as the program runs them.
#include "ScriptDoubles.h"
#include "script/AppObject.h"
#include "script/ScriptSite.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct ScriptError {
    int line, pos;
    QString src, description;
};

struct Runner {
    HostDoubles host;
    std::vector<ScriptError> errors;
    void operator()(const QString &language, const QString &code)
    {
        TScriptSite site;
        site.ScriptLanguage = language;
        site.Host = host.services();
        site.OnError = [this](TScriptSite &, int line, int pos, const QString &src, const QString &d) {
            errors.push_back({line, pos, src, d});
        };
        site.AddNamedObject("App", std::make_shared<TAppObject>(site.Host, "/bin/quorvane-test"));
        site.RunCode(code);
    }
};

// The same scripts in each language.
struct Lang {
    const char *engine;
    const char *showHi, *execute, *keys, *exeName, *others, *unknownMember, *syntaxErrorOnLine2, *missingArgument;
};

const Lang kVb = {
    "VBScript",
    "App.ShowMessage \"hi\"",
    "App.Execute \"notepad\"\r\nApp.execute \"notepad\", \"a.txt\"\r\nApp.EXECUTE \"Internal:Open_DESKTOP\"\r\n"
    "App.Execute \"Internal:Quorvane_Options\"\r\nApp.Execute \" Internal:Open_DESKTOP\"",
    "App.SendKeys \"ab{TAB}\"\r\nApp.sendstring \"ab{TAB}\"",
    "App.ShowMessage App.GetExeName",
    "App.GetActiveWindow \"x\"\r\nApp.PasteFromClipboard \"y\"",
    "App.ShowMessage \"before\"\r\nApp.NoSuchMethod 1\r\nApp.ShowMessage \"after\"",
    "x = 1\r\nIf x = Then\r\nEnd If\r\nApp.ShowMessage \"ran\"",
    "App.ShowMessage\r\nApp.SendKeys \"{a x}\"\r\nApp.ShowMessage \"went on\"",
};
const Lang kJs = {
    "JScript",
    "App.ShowMessage(\"hi\");",
    "App.Execute(\"notepad\");\r\nApp.execute(\"notepad\", \"a.txt\");\r\nApp.EXECUTE(\"Internal:Open_DESKTOP\");\r\n"
    "App.Execute(\"Internal:Quorvane_Options\");\r\nApp.Execute(\" Internal:Open_DESKTOP\");",
    "App.SendKeys(\"ab{TAB}\");\r\nApp.sendstring(\"ab{TAB}\");",
    "App.ShowMessage(App.GetExeName());",
    "App.GetActiveWindow(\"x\");\r\nApp.PasteFromClipboard(\"y\");",
    "App.ShowMessage(\"before\");\r\nApp.NoSuchMethod(1);\r\nApp.ShowMessage(\"after\");",
    "var x = 1;\r\nif (x == ) {\r\n}\r\nApp.ShowMessage(\"ran\");",
    "App.ShowMessage();\r\nApp.SendKeys(\"{a x}\");\r\nApp.ShowMessage(\"went on\");",
};

class ScriptEnginesTest : public ::testing::TestWithParam<Lang> {};

TEST_P(ScriptEnginesTest, AppMembers)
{
    const Lang &l = GetParam();
    Runner r;
    r(l.engine, l.showHi);
    r(l.engine, l.exeName);
    r(l.engine, l.others);
    EXPECT_EQ(r.host.messages.Shown, (std::vector<QString>{"hi", "/bin/quorvane-test", "x", "y"}));
    r(l.engine, l.execute);
    EXPECT_EQ(r.host.shell.Calls, (std::vector<std::pair<std::string, std::string>>{
                                      {"notepad", ""}, {"notepad", "a.txt"}, {" Internal:Open_DESKTOP", ""}}));
    EXPECT_EQ(r.host.internal.Names, std::vector<std::string>{"Internal:Open_DESKTOP"});
    EXPECT_EQ(r.host.form.Operations, std::vector<std::string>{"Internal:Quorvane_Options"});
    r(l.engine, l.keys);
    EXPECT_EQ(r.host.keys.Sent, (std::vector<std::string>{"ab{TAB}", "ab{TAB}"}));
    EXPECT_TRUE(r.errors.empty()) << r.errors.front().description.toStdString();
}

TEST_P(ScriptEnginesTest, AFailingMemberLetsTheScriptGoOn)
{
    Runner r;
    r(GetParam().engine, GetParam().missingArgument);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.host.messages.Shown, std::vector<QString>{"went on"});
}

TEST_P(ScriptEnginesTest, UnknownMemberIsAScriptError)
{
    Runner r;
    r(GetParam().engine, GetParam().unknownMember);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].line, 1);
    EXPECT_TRUE(r.errors[0].description.contains("NoSuchMethod")) << r.errors[0].description.toStdString();
    EXPECT_EQ(r.errors[0].src, QString::fromUtf8(GetParam().unknownMember).split("\r\n")[1]);
    EXPECT_EQ(r.host.messages.Shown, std::vector<QString>{"before"});
}

TEST_P(ScriptEnginesTest, SyntaxErrorRunsNothingAndGivesItsLine)
{
    Runner r;
    r(GetParam().engine, GetParam().syntaxErrorOnLine2);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].line, 1);
    EXPECT_GT(r.errors[0].pos, 0); // both engines know where on the line
    EXPECT_TRUE(r.errors[0].src.startsWith("if (x ==") || r.errors[0].src.startsWith("If x ="));
    EXPECT_TRUE(r.host.messages.Shown.empty());
}

TEST_P(ScriptEnginesTest, EmptyScriptRunsWithoutError)
{
    Runner r;
    r(GetParam().engine, "");
    r(GetParam().engine, "\r\n\r\n");
    EXPECT_TRUE(r.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptEnginesTest, ::testing::Values(kVb, kJs),
                         [](const auto &info) { return std::string(info.param.engine); });

TEST(ScriptSiteTest, EnginesAreFoundByProgIdOnly)
{
    for (const char *name : {"VBScript", "vbscript", "JScript", "JavaScript", "JAVASCRIPT"}) {
        Runner r;
        EXPECT_NO_THROW(r(name, "")) << name;
    }
    for (const char *name : {"", "Python", "VBScript "}) {
        Runner r;
        EXPECT_THROW(r(name, "App.ShowMessage \"x\""), std::runtime_error) << name;
        EXPECT_TRUE(r.host.messages.Shown.empty());
    }
}

TEST(ScriptSiteTest, NamedObjectsAreFoundInAnyLetterCase)
{
    TScriptSite site;
    HostDoubles h;
    auto app = std::make_shared<TAppObject>(h.services(), "");
    site.AddNamedObject("App", app);
    EXPECT_EQ(site.NamedItem("aPP"), app);
    EXPECT_EQ(site.NamedItem("Other"), nullptr);
}

TEST(ScriptSiteTest, JScriptRunTimeErrorCarriesItsLine)
{
    Runner r;
    r("JavaScript", "var a = 1;\nvar b = 2;\nundefinedFunction();\nApp.ShowMessage('no');");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].line, 2);
    EXPECT_EQ(r.errors[0].src, "undefinedFunction();");
    EXPECT_TRUE(r.host.messages.Shown.empty());
}

} // namespace
