// Assignments to member calls (d.Item(k) = v), as scripts for the desktop script hosts
// write them, turned into the helper call the JScript engine provides.
#include "script/jscript/JsCallAssignment.h"

#include <gtest/gtest.h>

namespace {

TEST(JsCallAssignmentTest, RewritesOnlyAssignmentsToMemberCalls)
{
    const struct {
        const char *in;
        const char *out;
        int count;
    } cases[] = {
        {"d.Item(\"b\") = 2;", "__qvPutCall(d, \"Item\", [\"b\"], (2));", 1},
        // the default member; the value ends with the line that does not go on
        {"env(\"PATH\") = p + \":\" + q\nx = 1", "__qvPutCall(env, \"\", [\"PATH\"], (p + \":\" + q))\nx = 1", 1},
        // a value that goes on over the line break keeps it; nested brackets and a comma
        {"a.b.Item(k, f(1)) = {x: [1, 2]} +\n  y, z = 3;",
         "__qvPutCall(a.b, \"Item\", [k, f(1)], ({x: [1, 2]} +\n  y)), z = 3;", 1},
        {"if (x) { o.Item(1) = \"v\" }", "if (x) { __qvPutCall(o, \"Item\", [1], (\"v\")) }", 1},
        {"if (x) y = 1; else o(1) = 2;", "if (x) y = 1; else __qvPutCall(o, \"\", [1], (2));", 1},
        // no such assignment: comparisons, arrows, calls, strings, comments, regular expressions
        {"x = f(a) == 2; g = (a) => a; if (a) b = 1;", nullptr, 0},
        {"var s = \"d.Item(1) = 2\"; // c(1) = 3\n/* e(1) = 4 */ var t = 'f(1) = 5';", nullptr, 0},
        {"var r = /\\)=(x)/; r.test(s)", nullptr, 0},
        {"new Thing(1) = 2; a[0](1) = 3;", nullptr, 0},
    };
    for (const auto &c : cases) {
        int count = -1;
        const QString out = RewriteCallAssignments(QString::fromUtf8(c.in), &count);
        EXPECT_EQ(out.toStdString(), c.out ? c.out : c.in) << c.in;
        EXPECT_EQ(count, c.count) << c.in;
    }
}

} // namespace
