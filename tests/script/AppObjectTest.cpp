// The App object's name lookup and members, called the way an engine calls them.
#include "script/AppObject.h"
#include "ScriptDoubles.h"

#include <gtest/gtest.h>

namespace {

TEST(AppObjectTest, NameLookupAcceptsEachNameInAnyCaseAndRefusesOthers)
{
    HostDoubles h;
    TAppObject app(h.services(), "/x/quorvane");
    const struct {
        const char *name;
        HRESULT hr;
        DISPID id;
    } cases[] = {
        {"GetExeName", S_OK, 1},
        {"showmessage", S_OK, 2},
        {"EXECUTE", S_OK, 3},
        {"GetActiveWindow", S_OK, 4},
        {"SendKeys", S_OK, 5},
        {"sendstring", S_OK, 5},
        {"PasteFromClipboard", S_OK, 6},
        {"NoSuchMethod", DISP_E_UNKNOWNNAME, -1},
        {"", DISP_E_UNKNOWNNAME, -1},
        {" ShowMessage", DISP_E_UNKNOWNNAME, -1},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        DISPID id = 99;
        EXPECT_EQ(app.GetIDsOfNames(&name, 1, &id), c.hr) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

TEST(AppObjectTest, NameLookupCountRules)
{
    HostDoubles h;
    TAppObject app(h.services(), "");
    const QString names[2] = {"ShowMessage", "Execute"};
    DISPID ids[2] = {7, 7};
    EXPECT_EQ(app.GetIDsOfNames(names, 2, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(app.GetIDsOfNames(names, 0, ids), E_INVALIDARG);
}

// Arguments as a caller writes them; the parameter array holds them last first.
TDispParams args(std::vector<QVariant> inCallOrder)
{
    TDispParams p;
    p.rgvarg.assign(inCallOrder.rbegin(), inCallOrder.rend());
    return p;
}

TEST(AppObjectTest, MembersReachTheirExecutors)
{
    HostDoubles h;
    TAppObject app(h.services(), "/opt/q/bin/quorvane");
    QVariant result;

    EXPECT_EQ(app.Invoke(1, DISPATCH_PROPERTYGET, args({}), &result), S_OK);
    EXPECT_EQ(result.toString(), "/opt/q/bin/quorvane");

    QVariant untouched = QStringLiteral("keep");
    for (DISPID id : {2, 4, 6})
        EXPECT_EQ(app.Invoke(id, DISPATCH_METHOD, args({QString("x%1").arg(id)}), &untouched), S_OK);
    EXPECT_EQ(untouched.toString(), "keep");
    EXPECT_EQ(h.messages.Shown, (std::vector<QString>{"x2", "x4", "x6"}));

    EXPECT_EQ(app.Invoke(3, DISPATCH_METHOD, args({QString("notepad")}), nullptr), S_OK);
    EXPECT_EQ(app.Invoke(3, DISPATCH_METHOD, args({QString("notepad"), QString("a.txt")}), nullptr), S_OK);
    // No "|" splitting and no trimming: a blank before "Internal:" goes to the shell.
    EXPECT_EQ(app.Invoke(3, DISPATCH_METHOD, args({QString(" Internal:Open_DESKTOP")}), nullptr), S_OK);
    EXPECT_EQ(app.Invoke(3, DISPATCH_METHOD, args({QString("a|b")}), nullptr), S_OK);
    EXPECT_EQ(h.shell.Calls, (std::vector<std::pair<std::string, std::string>>{
                                 {"notepad", ""}, {"notepad", "a.txt"}, {" Internal:Open_DESKTOP", ""}, {"a|b", ""}}));

    EXPECT_EQ(app.Invoke(3, DISPATCH_METHOD, args({QString("internal:Open_DESKTOP")}), nullptr), S_OK);
    EXPECT_EQ(app.Invoke(3, DISPATCH_METHOD, args({QString("Internal:Quorvane_Options")}), nullptr), S_OK);
    EXPECT_EQ(h.internal.Names, std::vector<std::string>{"internal:Open_DESKTOP"});
    EXPECT_EQ(h.form.Operations, std::vector<std::string>{"Internal:Quorvane_Options"});

    EXPECT_EQ(app.Invoke(5, DISPATCH_METHOD, args({QString("ab{ENTER}")}), nullptr), S_OK);
    EXPECT_EQ(app.Invoke(5, DISPATCH_METHOD, args({3.0}), nullptr), S_OK);
    EXPECT_EQ(h.keys.Sent, (std::vector<std::string>{"ab{ENTER}", "3"}));
}

TEST(AppObjectTest, FailingMembersAnswerSFalseAndUnknownIdsAreNotFound)
{
    HostDoubles h;
    TAppObject app(h.services(), "");
    for (DISPID id : {2, 3, 4, 5, 6}) EXPECT_EQ(app.Invoke(id, DISPATCH_METHOD, args({}), nullptr), S_FALSE) << id;
    EXPECT_EQ(app.Invoke(5, DISPATCH_METHOD, args({QString("{a x}")}), nullptr), S_FALSE); // bad repeat count
    EXPECT_EQ(app.Invoke(0, DISPATCH_METHOD, args({}), nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(app.Invoke(7, DISPATCH_METHOD, args({}), nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(h.messages.Shown.empty());
    EXPECT_TRUE(h.shell.Calls.empty());

    // An application operation with no window to carry it out fails the same way.
    TScriptHostServices noForm = h.services();
    noForm.InkWindow = nullptr;
    TAppObject bare(noForm, "");
    EXPECT_EQ(bare.Invoke(3, DISPATCH_METHOD, args({QString("Internal:Quorvane_Exit")}), nullptr), S_FALSE);
}

TEST(AppObjectTest, ArgumentsBecomeText)
{
    const struct {
        QVariant in;
        const char *text;
    } cases[] = {
        {QVariant(QString("abc")), "abc"},
        {QVariant(12.0), "12"},
        {QVariant(2.5), "2.5"},
        {QVariant(true), "True"},
        {QVariant(), ""},
        {QVariant(-7), "-7"},
        {QVariant(1e20), "1E+20"},
        {QVariant(1.5e-7), "1.5E-07"},
    };
    for (const auto &c : cases) EXPECT_EQ(VariantToText(c.in), std::optional<std::string>(c.text)) << c.text;
    EXPECT_EQ(VariantToText(QVariant(QVariantList{1})), std::nullopt);
}

} // namespace
