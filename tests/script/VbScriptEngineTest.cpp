// The VBScript interpreter in the script host: programs with the lines they show, and
// erroneous programs with VBScript's description, line and column; the language cases
// that need the host's objects (tests/vbscript/with-objects/*.vbs).
#include "ScriptDoubles.h"
#include "script/ScriptObjects.h"
#include "script/VbHostBridge.h"
#include "vbscript/VbCaseFile.h"
#include "vbscript/VbInterpreter.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct VbRun {
    std::vector<QString> out;
    std::optional<vbs::VbError> error;
};

VbRun runVb(const QString &code, HostDoubles &h)
{
    const TScriptHostServices services = h.services();
    TScriptObjects objects(services);
    TVbHostBridge host(services, objects);
    vbs::TVbInterpreter in(&host);
    VbRun r;
    try {
        in.Load(code, {}, {});
        in.Run();
    } catch (const vbs::VbError &e) {
        r.error = e;
    }
    r.out = h.messages.Shown;
    return r;
}

VbRun runVb(const QString &code)
{
    HostDoubles h;
    return runVb(code, h);
}

struct Program {
    const char *name;
    const char *code;
    std::vector<QString> out;
};

const Program kPrograms[] = {
    {"DimReDimPreserve",
     "Option Explicit\nDim a(2), b()\na(0) = 1 : a(1) = 2 : a(2) = a(0) + a(1)\nReDim b(1)\n"
     "b(0) = \"x\" : b(1) = \"y\"\nReDim Preserve b(2)\nb(2) = \"z\"\nMsgBox Join(b, \",\") & \" \" & a(2) & \" \" & UBound(b)",
     {"x,y,z 3 2"}},
    {"ConstSetIsNothing",
     "Const Greeting = \"hi\", N = 3\nDim o : Set o = Nothing\nMsgBox Greeting & N & (o Is Nothing)",
     {"hi3True"}},
    {"IfBlockAndOneLine",
     "For Each v In Array(1, 5, 10)\n  If v < 3 Then\n    r = r & \"s\"\n  ElseIf v < 7 Then\n    r = r & \"m\"\n  Else\n"
     "    r = r & \"l\"\n  End If\nNext\nIf r = \"sml\" Then MsgBox \"ok\" Else MsgBox \"bad\"\nIf False Then MsgBox \"no\" : MsgBox \"no2\"",
     {"ok"}},
    {"SelectCase",
     "Function Kind(x)\n  Select Case x\n    Case 1, 2\n      Kind = \"low\"\n    Case \"a\"\n      Kind = \"letter\"\n"
     "    Case Else\n      Kind = \"other\"\n  End Select\nEnd Function\nMsgBox Kind(2) & Kind(\"a\") & Kind(9)",
     {"lowletterother"}},
    {"ForStepExitFor",
     "For i = 10 To 1 Step -3 : s = s & i & \" \" : Next\nFor j = 1 To 100\n  If j > 3 Then Exit For\nNext i\nMsgBox s & j",
     {"10 7 4 1 4"}},
    {"DoLoopsAndWhileWend",
     "n = 0\nDo While n < 3 : n = n + 1 : Loop\nDo : n = n + 1 : Loop Until n >= 5\nDo Until n = 7\n  n = n + 1\nLoop\n"
     "Do\n  n = n + 1\n  If n = 9 Then Exit Do\nLoop While True\nw = 0\nWhile w < 2 : w = w + 1 : Wend\nMsgBox n & \" \" & w",
     {"9 2"}},
    {"SubByRefByValCallExitSub",
     "Sub Bump(ByRef a, ByVal b)\n  a = a + 1 : b = b + 1\n  If a > 0 Then Exit Sub\n  a = 100\nEnd Sub\n"
     "x = 1 : y = 1\nBump x, y\nCall Bump(x, y)\nBump (x), y\nMsgBox x & \" \" & y",
     {"3 1"}},
    {"FunctionRecursionAndExitFunction",
     "Function Fact(n)\n  If n <= 1 Then\n    Fact = 1\n    Exit Function\n  End If\n  Fact = n * Fact(n - 1)\nEnd Function\nMsgBox Fact(10)",
     {"3628800"}},
    {"OnErrorAndErr",
     "On Error Resume Next\nx = 1 / 0\nMsgBox Err.Number & \" \" & Err.Description\nErr.Clear\nMsgBox Err.Number\n"
     "Err.Raise 1000, \"me\", \"custom\"\nMsgBox Err.Number & \" \" & Err.Description\nOn Error GoTo 0\nMsgBox \"end\"",
     {"11 Division by zero", "0", "1000 custom", "end"}},
    {"ErrorInCalleeResumesInCaller",
     "Sub Bad\n  x = 1 / 0\n  MsgBox \"not here\"\nEnd Sub\nOn Error Resume Next\nBad\nMsgBox \"caller \" & Err.Number",
     {"caller 11"}},
    {"CommentsRemContinuationColons",
     "' comment\nRem another\ns = \"a\" & _\n    \"b\" : t = \"c\" ' trailing\nMsgBox s & t ' done",
     {"abc"}},
    {"Precedence",
     "MsgBox -2 ^ 2 & \" \" & 2 + 3 * 4 & \" \" & 7 \\ 2 & \" \" & 7 Mod 3 & \" \" & 2 ^ 3 ^ 2 & \" \" & (1 < 2) & \" \" & "
     "(Not 1 = 2) & \" \" & (7 \\ 2 * 2) & (7 Mod 4 \\ 2) & (2 ^ -1)",
     {"4 14 3 1 64 True True 110.5"}},
    {"LogicalOperators",
     "MsgBox (True And False) & (True Or False) & (True Xor True) & (False Eqv False) & (True Imp False) & (6 And 3) & (6 Or 3) & (Not 0)",
     {"FalseTrueFalseTrueFalse27-1"}},
    {"Literals",
     "MsgBox \"say \"\"hi\"\"\" & \" \" & &HFF & \" \" & &H10 & \" \" & 1.5 & \" \" & 1E3 & \" \" & TypeName(#1/2/2024#) & \" \" & "
     "Year(#2024-03-05#) & \" \" & &HFFFF",
     {"say \"hi\" 255 16 1.5 1000 Date 2024 -1"}},
    {"EmptyNullNothingAndTypes",
     "Dim e\nMsgBox TypeName(e) & \" \" & TypeName(Null) & \" \" & TypeName(Nothing) & \" \" & IsEmpty(e) & IsNull(Null) & "
     "IsArray(Array()) & IsNumeric(\"1e3\") & IsNumeric(\"abc\") & IsObject(Nothing) & \" \" & TypeName(1) & TypeName(100000) & "
     "TypeName(1.5) & TypeName(\"s\") & TypeName(True) & VarType(\"s\") & \" \" & (Null & \"x\") & IsNull(Null + 1)",
     {"Empty Null Nothing TrueTrueTrueTrueFalseTrue IntegerLongDoubleStringBoolean8 xTrue"}},
    {"StringFunctions",
     "s = \"Hello, World\"\nMsgBox Len(s) & Left(s, 5) & Right(s, 5) & Mid(s, 8, 3) & InStr(s, \"o\") & InStrRev(s, \"o\") & "
     "UCase(\"ab\") & LCase(\"CD\") & \"[\" & Trim(\"  x \") & \"]\" & Replace(s, \"o\", \"0\") & StrReverse(\"abc\") & Space(2) & "
     "String(3, \"z\") & Asc(\"A\") & Chr(66) & InStr(1, s, \"WORLD\", vbTextCompare) & StrComp(\"a\", \"B\", 1)",
     {"12HelloWorldWor59ABcd[x]Hell0, W0rldcba  zzz65B8-1"}},
    {"SplitJoinBounds",
     "p = Split(\"a,b,,c\", \",\")\nMsgBox UBound(p) & LBound(p) & Join(p, \"-\") & UBound(Split(\"\", \",\"))",
     {"30a-b--c-1"}},
    {"ConversionsAndMath",
     "MsgBox CInt(\"12\") + 1 & \" \" & CStr(3.25) & \" \" & CLng(2.5) & CLng(3.5) & \" \" & CDbl(\"1.5\") * 2 & \" \" & CBool(0) & "
     "\" \" & Int(-1.5) & Fix(-1.5) & \" \" & Abs(-3) & \" \" & Round(2.567, 2) & \" \" & Sqr(16) & \" \" & Hex(255) & \" \" & 10 / 4 & "
     "\" \" & 0.1 + 0.2 & \" \" & 1 / 3",
     {"13 3.25 24 3 False -2-1 3 2.57 4 FF 2.5 0.3 0.333333333333333"}},
    {"Dates",
     "d = DateSerial(2024, 2, 28)\nMsgBox DateAdd(\"d\", 2, d) & \" \" & DateDiff(\"d\", d, #3/10/2024#) & \" \" & Month(d) & Day(d) & "
     "\" \" & Weekday(#1/7/2024#) & \" \" & MonthName(2) & \" \" & FormatDateTime(#1/2/2024 13:05:00#, 4) & \" \" & "
     "CDate(\"2024-01-02\") & \" \" & TimeSerial(13, 5, 0) & \" \" & DateAdd(\"m\", 1, #1/31/2024#) & \" \" & IsDate(\"2/30/2024\")",
     {"3/1/2024 11 228 1 February 13:05 1/2/2024 1:05:00 PM 2/29/2024 False"}},
    {"IntegerGrowsToLong",
     "x = 32767 : x = x + 1 : y = 2147483647 : y = y + 1\nMsgBox TypeName(x) & x & \" \" & TypeName(y)",
     {"Long32768 Double"}},
    {"ComparisonsWithLiterals",
     "x = 5 : s = \"5\"\nMsgBox (x = \"5\") & (s = 5) & (\"10\" < \"9\") & (x = s) & (Empty = 0) & (Empty = \"\")",
     {"TrueTrueTrueFalseTrueTrue"}},
    {"ArraysAreValues",
     "a = Array(1, 2) : b = a : b(0) = 9\nDim m(1, 2) : m(1, 2) = \"c\"\nMsgBox a(0) & b(0) & m(1, 2) & UBound(m, 2)",
     {"19c2"}},
    {"ConstantsAndMsgBoxLine", "MsgBox \"a\" & vbTab & \"b\" & vbCrLf & \"c\" & vbYesNo", {"a\tb\r\nc4"}},
    {"NamesInAnyCase", "DIM Total : total = 2 : msgbox TOTAL * 2 : MSGBOX ucase(\"x\")", {"4", "X"}},
    {"ReDimPreserveFromEmpty",
     "a = Split(\"\", \",\")\nReDim Preserve a(1)\na(1) = \"x\"\nMsgBox UBound(a) & a(1)",
     {"1x"}},
    {"ArrayElementByRefSurvivesReDim",
     "Sub Grow(x)\n  ReDim a(100)\n  x = 5\nEnd Sub\na = Array(0, 1)\nGrow a(0)\nMsgBox UBound(a) & \"|\" & a(0)",
     {"100|"}},
    {"EmptyScript", "", {}},
};

class VbProgramTest : public ::testing::TestWithParam<Program> {};

TEST_P(VbProgramTest, ShowsItsLines)
{
    const VbRun r = runVb(QString::fromUtf8(GetParam().code));
    EXPECT_FALSE(r.error) << r.error->description.toStdString() << " at " << r.error->line << ":" << r.error->column;
    EXPECT_EQ(r.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Programs, VbProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const auto &info) { return std::string(info.param.name); });

struct Broken {
    const char *code;
    const char *description;
    int line, column;
};

const Broken kBroken[] = {
    // compile errors: nothing runs
    {"MsgBox \"first\"\nx = 1 +", "Expected expression", 1, 7},
    {"MsgBox \"first\"\nIf x Then\n  x = 1\n", "Expected 'End If'", 3, 0},
    {"s = \"abc", "Unterminated string constant", 0, 4},
    {"x = 1 2", "Expected end of statement", 0, 6},
    {"x = (1", "Expected ')'", 0, 6},
    {"For i = 1 To 3\n  x = 1\n", "Expected 'Next'", 2, 0},
    {"Do\nx = 1", "Expected 'Loop'", 1, 5},
    {"x = 1 @ 2", "Invalid character", 0, 6},
    {"MsgBox 1\nExit Do", "Invalid 'exit' statement", 1, 5},
    {"Dim a, a", "Name redefined", 0, 7},
    {"Sub S(a, b)\nEnd Sub\nS(1, 2)", "Cannot use parentheses when calling a Sub", 2, 1},
    {"Sub S\n  x = 1\n", "Expected 'End Sub'", 2, 0},
    {"MsgBox 1\nLoop", "Expected statement", 1, 0},
    {"Select Case x\nCase 1\n  y = 1\n", "Expected 'End Select'", 3, 0},
    // run-time errors: the script stops at the failing statement
    {"MsgBox \"a\"\nDim x(1)\nx(5) = 1\nMsgBox \"b\"", "Subscript out of range", 2, 0},
    {"Option Explicit\nMsgBox \"a\"\n  y = 1", "Variable is undefined: 'y'", 2, 2},
    {"MsgBox \"a\"\nIf True Then\n  x = 1 / 0\nEnd If", "Division by zero", 2, 2},
    {"MsgBox \"a\"\nx = \"a\" * 2", "Type mismatch", 1, 0},
    {"MsgBox \"a\"\nSet o = CreateObject(\"WScript.Shell\")\no.Frobnicate",
     "Object doesn't support this property or method: 'Frobnicate'", 2, 0},
    {"MsgBox \"a\"\nFunction F(a)\nEnd Function\nx = F(1, 2)",
     "Wrong number of arguments or invalid property assignment: 'F'", 3, 0},
    {"MsgBox \"a\"\nSet d = CreateObject(\"Scripting.Nothing\")",
     "ActiveX component can't create object: 'Scripting.Nothing'", 1, 0},
    {"MsgBox \"a\"\nx = Len(1, 2)", "Wrong number of arguments or invalid property assignment: 'Len'", 1, 0},
    {"MsgBox \"a\"\nx = Nothing", "Object variable not set", 1, 0},
    {"MsgBox \"a\"\nSet x = 5", "Object required", 1, 0},
    {"MsgBox \"a\"\nConst C = 1\nC = 2", "Illegal assignment: 'C'", 2, 0},
    {"MsgBox \"a\"\nErr.Raise 5", "Invalid procedure call or argument", 1, 0},
    {"MsgBox \"a\"\nFunction R(n)\n  R = R(n + 1)\nEnd Function\nR 1", "Out of stack space", 2, 2},
};

void PrintTo(const Broken &b, std::ostream *os) { *os << b.description; }

class VbErrorTest : public ::testing::TestWithParam<Broken> {};

TEST_P(VbErrorTest, ReportsDescriptionLineAndColumn)
{
    const Broken &b = GetParam();
    const VbRun r = runVb(QString::fromUtf8(b.code));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->Message().toStdString(), b.description);
    EXPECT_EQ(r.error->line, b.line);
    EXPECT_EQ(r.error->column, b.column);
    // Compile errors run nothing; run-time errors stop after the first line's message.
    const bool compileError = r.error->number >= 1000;
    EXPECT_EQ(r.out.size(), compileError ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Errors, VbErrorTest, ::testing::ValuesIn(kBroken));

// The cases of the language that reach Scripting.Dictionary and VBScript.RegExp, run
// through the bridge with the shared objects, as in VbLanguageTest with the interpreter
// alone.
class VbCasesWithObjectsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(VbCasesWithObjectsTest, CasesShowTheirLinesAndErrors)
{
    const QString path = QString::fromStdString(GetParam());
    std::vector<TVbCase> cases;
    QString problem;
    ASSERT_TRUE(ReadVbCases(path, cases, problem)) << problem.toStdString();
    for (const TVbCase &c : cases) {
        HostDoubles h;
        const TScriptHostServices services = h.services();
        TVbCaseRun r;
        {
            TScriptObjects objects(services);
            TVbHostBridge host(services, objects);
            vbs::TVbInterpreter in(&host);
            try {
                in.Load(c.program, {}, {});
                in.Run();
            } catch (const vbs::VbError &e) {
                r.error = e;
            }
        }
        r.out = h.messages.Shown;
        CheckVbCase(path, c, r);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VbCasesWithObjectsTest,
                         ::testing::ValuesIn(VbCaseFiles(QStringLiteral(QV_TEST_DATA_DIR "/../vbscript/with-objects"))),
                         VbCaseFileTestName);

TEST(VbScriptHostTest, WScriptShellAndMsgBoxReachTheHost)
{
    HostDoubles h;
    h.messages.Answer = 6;
    const VbRun r = runVb(
        "Set sh = CreateObject(\"wscript.shell\")\nsh.Run \"gedit /tmp/a b.txt\"\nsh.Run \"\"\"my prog\"\" x\", 1, True\n"
        "sh.SendKeys \"hi{ENTER}\"\nanswer = MsgBox(\"Go?\", vbYesNo + vbQuestion, \"Title\")\n"
        "MsgBox answer = vbYes",
        h);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(h.shell.Calls,
              (std::vector<std::pair<std::string, std::string>>{{"gedit", "/tmp/a b.txt"}, {"my prog", "x"}}));
    EXPECT_EQ(h.keys.Sent, std::vector<std::string>{"hi{ENTER}"});
    EXPECT_EQ(r.out, (std::vector<QString>{"Go?", "True"}));
    ASSERT_EQ(h.messages.Boxes.size(), 2u);
    EXPECT_EQ(h.messages.Boxes[0], std::make_pair(36, QString("Title")));
}

TEST(VbScriptHostTest, DeepNestingIsAnErrorNotACrash)
{
    for (const QString &code : {QString("x = ") + QString(5000, '(') + "1" + QString(5000, ')'),
                                QString("x = ") + QString(5000, '-') + "1", QString("If 1 Then\n").repeated(3000)}) {
        const VbRun r = runVb(code);
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->description, "Out of stack space");
    }
}

TEST(VbScriptHostTest, InterruptStopsARunawayLoop)
{
    HostDoubles h;
    const TScriptHostServices services = h.services();
    TScriptObjects objects(services);
    TVbHostBridge host(services, objects);
    vbs::TVbInterpreter in(&host);
    in.Load("On Error Resume Next\nDo : Loop", {}, {});
    in.Interrupt();
    EXPECT_THROW(in.Run(), vbs::VbInterrupt); // not caught by On Error Resume Next
}

} // namespace
