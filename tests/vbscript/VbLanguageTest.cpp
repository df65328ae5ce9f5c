// The VBScript language as scripts from the web and from admins' folders use it: indexing
// call results, omitted arguments, comparisons, ByRef, Err, the parser's corners,
// operator subtypes, the built-ins, classes, Execute and Eval, and the limits that keep a
// script from taking the program down.
#include "script/ScriptDoubles.h"
#include "script/ScriptObjects.h"
#include "script/VbHostBridge.h"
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
    VbRun r;
    {
        TScriptObjects objects(services);
        TVbHostBridge host(services, objects);
        vbs::TVbInterpreter in(&host);
        try {
            in.Load(code, {}, {});
            in.Run();
        } catch (const vbs::VbError &e) {
            r.error = e;
        }
    }
    r.out = h.messages.Shown;
    return r;
}

struct Program {
    const char *name;
    const char *code;
    std::vector<QString> out;
};

const Program kPrograms[] = {
    // 1: indexing what a call or an element answers
    {"IndexCallResults",
     "Function GetABC()\n  GetABC = Array(\"a\", \"b\", \"c\")\nEnd Function\n"
     "x = Array(Array(1, 2), Array(3, 4))\n"
     "MsgBox Split(\"DOMAIN\\user\", \"\\\")(1) & Array(10, 20, 30)(1) & x(1)(0) & GetABC()(2) & (x)(0)(1)\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"k\", \"v\"\nMsgBox (d)(\"k\") & d(\"k\")",
     {"user203c2", "vv"}},
    // 2: an empty argument is a missing optional one
    {"OmittedArguments",
     "MsgBox \"Backup finished\", , \"Nightly backup\"\n"
     "MsgBox FormatNumber(.12, , , -1) & \"|\" & FormatNumber(-5, 1, , -1) & \"|\" & FormatNumber(0.5, 2, 0) & \"|\" & "
     "FormatNumber(1234567.891, , , , 0) & \"|\" & InStr(, \"abc\", \"c\")",
     {"Backup finished", "0.12|(5.0)|.50|1234567.89|3"}},
    // 3: strings against numbers
    {"LiteralComparisons",
     "parts = Split(\"5,10\", \",\")\nn = 10 : s = \"9\"\n"
     "MsgBox (parts(1) > 9) & (9 < \"10\") & (Len(\"ab\") > \"\") & (parts(0) = 5) & (n > s) & (n = \"10\") & (\"abc\" < \"abd\")",
     {"TrueTrueTrueTrueFalseTrueTrue"}},
    // 4: ByRef elements, parentheses make a copy
    {"ByRefAndByVal",
     "Sub Inc(v)\n  v = v + 1\nEnd Sub\n"
     "a = Array(1, 2) : Dim m(1, 1) : m(1, 1) = 7\nInc a(0) : Inc m(1, 1)\n"
     "x = 1\nInc (x)\nInc x\nCall Inc(x)\nInc(x)\nMsgBox a(0) & \" \" & m(1, 1) & \" \" & x",
     {"2 8 3"}},
    {"ByRefThroughMethods",
     "Class T\n  Sub Twice(v)\n    v = v * 2\n  End Sub\nEnd Class\nSet t = New T : a = Array(3) : n = 4\n"
     "t.Twice n : t.Twice a(0) : t.Twice (n)\nMsgBox n & \" \" & a(0)",
     {"8 6"}},
    // 5: Err keeps what Raise gave it
    {"ErrObject",
     "On Error Resume Next\nx = 1 / 0\nMsgBox Err.Source\n"
     "Err.Raise 1001, \"MyApp\", \"Broken\", \"help.chm\", 42\n"
     "MsgBox Err.Number & \"|\" & Err.Source & \"|\" & Err.Description & \"|\" & Err.HelpFile & \"|\" & Err.HelpContext\n"
     "Err.Raise vbObjectError + 7\nMsgBox Err.Number - vbObjectError & \"|\" & Err.Source\n"
     "Err.Clear\nErr.Raise 0\nMsgBox Err.Number\nExecute \"x = (\"\nMsgBox Err.Number & \"|\" & Err.Source",
     {"Microsoft VBScript runtime error", "1001|MyApp|Broken|help.chm|42", "7|Microsoft VBScript runtime error", "5",
      "1023|Microsoft VBScript compilation error"}},
    // Rnd's sequence: the same numbers without Randomize, repeated by Rnd -1 : Randomize n
    {"RndSequences",
     "MsgBox Rnd & \" \" & Rnd & \" \" & Rnd(-1) & \" \" & Rnd(0) & \" \" & TypeName(Rnd) & TypeName(Timer)\n"
     "Rnd -1 : Randomize 42 : a = Rnd : b = Rnd\nRnd -1 : Randomize 42\n"
     "MsgBox (a = Rnd) & (b = Rnd) & (a <> b) & (a >= 0 And a < 1)\n"
     "Randomize : ok = True\nFor i = 1 To 500 : d = Int(6 * Rnd + 1) : ok = ok And d >= 1 And d <= 6 : Next\nMsgBox ok",
     {"0.7055475 0.533424 0.224007 0.224007 SingleSingle", "TrueTrueTrueTrue", "True"}},
    // 6: the parser's corners
    {"ReDimDeclaresUnderOptionExplicit", "Option Explicit\nReDim r(2)\nr(2) = \"z\"\nMsgBox UBound(r) & r(2)", {"2z"}},
    {"ScriptLevelConstVisibility", "Private Const A = 1\nPublic Const B = 2\nMsgBox A + B", {"3"}},
    {"LastDefinitionWins", "Sub S\n  MsgBox 1\nEnd Sub\nS\nSub S\n  MsgBox 2\nEnd Sub", {"2"}},
    {"NotAsOperand", "MsgBox (True <> Not True) & (1 + Not 0)", {"True0"}},
    {"AmpersandBeforeName", "hi = \"there\"\nMsgBox \"x\" &hi", {"xthere"}},
    {"NestedOneLineIf",
     "If True Then If False Then MsgBox \"a\" Else MsgBox \"b\"\nIf False Then MsgBox \"x\" Else If True Then MsgBox \"c\"",
     {"b", "c"}},
    {"ElseAndEndIfOnOneLine", "x = 1\nIf x = 2 Then\n  x = 5\nElse x = 3 End If\nMsgBox x", {"3"}},
    {"StatementAfterProcedureHeader", "Sub F() MsgBox \"in\"\nEnd Sub\nFunction G(a) G = a * 2\nEnd Function\nF\nMsgBox G(4)",
     {"in", "8"}},
    {"LongHexLiterals", "MsgBox &H00000000FF & \" \" & &HFFFFFFFF & \" \" & &HFFFF& & \" \" & &H8000 & \" \" & &O17", {"255 -1 65535 -32768 15"}},
    {"ContinuationWithoutBlank", "x =_\n  5\nMsgBox x", {"5"}},
    {"BracketedNames", "[dim] = 4 : [my var] = 5\nMsgBox [dim] + [my var]", {"9"}},
    {"WithBlock",
     "Set d = CreateObject(\"Scripting.Dictionary\")\nWith d\n  .Add \"a\", 1\n  .Item(\"b\") = 2\n  MsgBox .Count & .Item(\"a\")\nEnd With",
     {"21"}},
    // 7: operators and subtypes
    {"UnaryMinusBindsTighterThanPower", "MsgBox -3 ^ 2 & \" \" & 2 ^ -1 & \" \" & -2 ^ 3", {"9 0.5 -8"}},
    {"LogicalSubtypes",
     "MsgBox (False Imp Null) & IsNull(True Imp Null) & (Null Or True) & (Null And False) & TypeName(Empty And Empty) & "
     "TypeName(CByte(1) And CByte(3)) & TypeName(Null And 0) & TypeName(True Or 1) & TypeName(Not CByte(1)) & IsNull(Null Xor True)",
     {"TrueTrueTrueFalseIntegerByteIntegerIntegerByteTrue"}},
    {"NumericSubtypes",
     "MsgBox TypeName(CByte(1)) & TypeName(CSng(1.5)) & TypeName(CCur(1)) & CCur(1.23456) & TypeName(CByte(200) + CByte(100)) & "
     "TypeName(CByte(2) * CByte(3)) & \" \" & CSng(1) / 3 & \" \" & VarType(CCur(1)) & VarType(CByte(1)) & VarType(CSng(1)) & "
     "TypeName(DateDiff(\"d\", #1/1/2024#, #1/2/2024#)) & TypeName(CSng(1) + 1)",
     {"ByteSingleCurrency1.2346IntegerByte 0.3333333 6174LongSingle"}},
    // 8: the built-ins that were missing
    {"DateParts",
     "d = #5/5/2024#\nMsgBox DatePart(\"q\", d) & DatePart(\"y\", #2/1/2024#) & DatePart(\"ww\", #1/7/2024#) & "
     "DatePart(\"w\", #1/7/2024#, vbMonday) & DatePart(\"ww\", #12/31/2024#, vbMonday, vbFirstFourDays) & \" \" & "
     "DateDiff(\"w\", #1/1/2024#, #1/20/2024#) & DateDiff(\"ww\", #1/6/2024#, #1/7/2024#) & "
     "DateDiff(\"ww\", #1/6/2024#, #1/7/2024#, vbMonday) & \" \" & CDate(\"45000\")",
     {"232271 210 3/15/2023"}},
    // Negative dates count their days toward zero and carry a positive time; beyond the
    // years 100 to 9999 a date is an overflow.
    {"DateRange",
     "MsgBox CDate(-1.25) & \" \" & Day(-1.75) & \" \" & Hour(-1.75) & \" \" & Year(#1/1/100#) & \" \" & Year(#12/31/9999#)\n"
     "MsgBox DateAdd(\"d\", 2, -1.25) & \" \" & TimeValue(-1.25) & \" \" & DateDiff(\"h\", -1.25, 0) & \" \" & Weekday(-1.25)\n"
     "On Error Resume Next\nx = CStr(#1/1/2000# + 1E+20)\nMsgBox Err.Number & \" \" & IsEmpty(x)\nErr.Clear\n"
     "x = Year(-700000)\nMsgBox Err.Number\nErr.Clear\nx = CDate(1E+10)\nMsgBox Err.Number\nErr.Clear\n"
     "x = DateAdd(\"yyyy\", 2000000000, #1/1/2000#)\nMsgBox Err.Number\nErr.Clear\nx = DateSerial(2147483647, 13, 1)\n"
     "MsgBox Err.Number\nErr.Clear\nx = DateSerial(9999, 12, 32)\nMsgBox Err.Number & \" \" & DateSerial(2000, 14, -1)",
     {"12/29/1899 6:00:00 AM 29 18 100 9999", "12/31/1899 6:00:00 AM 6:00:00 AM 18 6", "6 True", "6", "6", "5", "5", "5 1/30/2001"}},
    {"FormattingAndEncoding",
     "MsgBox FormatCurrency(1234.5) & \" \" & FormatCurrency(-2) & \" \" & FormatPercent(0.256, 1) & \" \" & "
     "Escape(\"a b&\" & ChrW(252) & ChrW(9786)) & \" \" & Unescape(\"%u263A%41%zz\") & \" \" & RGB(255, 0, 128) & \" \" & RGB(300, 1, 0)",
     {QString::fromUtf8("$1,234.50 -$2.00 25.6% a%20b%26%FC%u263A \u263A" "A%zz 8388863 511")}},
    {"EngineLocaleAndBytes",
     "MsgBox ScriptEngine & ScriptEngineMajorVersion & \".\" & ScriptEngineMinorVersion & \" \" & GetLocale & SetLocale(1033) & "
     "\" \" & LenB(\"abc\") & AscB(\"A\") & MidB(\"abc\", 3, 2) & \" \" & vbMsgBoxSetForeground & vbRed & vbDatabaseCompare & "
     "vbFirstFourDays & vbUseSystemDayOfWeek & TypeName(vbWhite)",
     {"VBScript5.8 10331033 665b 65536255220Long"}},
    // 9: classes, Execute, ExecuteGlobal, Eval, GetRef
    {"Classes",
     "Class Counter\n  Private m_count\n  Public Name\n  Dim items(2)\n"
     "  Private Sub Class_Initialize()\n    m_count = 0 : Name = \"c\"\n  End Sub\n"
     "  Private Sub Class_Terminate()\n    MsgBox \"bye \" & Name\n  End Sub\n"
     "  Public Property Get Count\n    Count = m_count\n  End Property\n"
     "  Public Property Let Count(v)\n    m_count = v\n  End Property\n"
     "  Public Default Function Bump(n)\n    m_count = m_count + n\n    Set Bump = Me\n  End Function\n"
     "  Function Twice()\n    Twice = Count * 2\n  End Function\n"
     "End Class\n"
     "Set c = New Counter\nc.Count = 5\nc.Bump(2).Bump 3\nc.items(1) = \"i\"\n"
     "MsgBox c.Count & \" \" & TypeName(c) & \" \" & c.Twice & \" \" & c.items(1) & UBound(c.items) & \" \" & (c Is c.Bump(0))\n"
     "Set c = Nothing\nMsgBox \"after\"",
     {"10 Counter 20 i2 True", "bye c", "after"}},
    {"PropertySetAndObjectFields",
     "Class Box\n  Private m_o\n  Property Set Item(o)\n    Set m_o = o\n  End Property\n"
     "  Property Get Item\n    Set Item = m_o\n  End Property\nEnd Class\n"
     "Set b = New Box\nSet b.Item = CreateObject(\"Scripting.Dictionary\")\nb.Item.Add \"x\", 1\nMsgBox b.Item.Count",
     {"1"}},
    {"ExecuteEvalGetRef",
     "ExecuteGlobal \"Function Twice(n) : Twice = n * 2 : End Function\"\nx = 5\nExecute \"x = x + 1\"\n"
     "MsgBox Twice(x) & \" \" & Eval(\"x * 10\") & \" \" & Eval(\"Twice(2) = 4\")\n"
     "Function F()\n  Dim y\n  y = 2\n  Execute \"y = y * 21 : z = 1\"\n  F = y + Eval(\"z\")\nEnd Function\nMsgBox F()\n"
     "Sub Hello(who)\n  MsgBox \"hi \" & who\nEnd Sub\nSet h = GetRef(\"Hello\")\nh \"there\"\n"
     "ExecuteGlobal \"Class Pt : Public X : End Class\"\nSet p = New Pt\np.X = 3\nMsgBox p.X",
     {"12 60 True", "43", "hi there", "3"}},
    {"MeAndReleasesInClassTerminate",
     "Class C\n  Public N, Child\n"
     "  Sub Class_Terminate\n    MsgBox \"B \" & Me.N\n    If N = 1 Then\n      Set a = Child : Set Child = Nothing : Set a = Nothing\n"
     "      Cleanup\n    End If\n    If N = 3 Then Set kept = Me\n  End Sub\n"
     "  Sub Cleanup\n    MsgBox \"cleaned \" & N\n  End Sub\nEnd Class\n"
     "Dim kept\nSet x = New C : x.N = 1 : Set x.Child = New C : x.Child.N = 2 : Set x.Child.Child = New C : x.Child.Child.N = 3\n"
     "Set x = Nothing\nMsgBox \"kept \" & kept.N\nSet kept = Nothing\nMsgBox \"end\"",
     {"B 1", "B 2", "B 3", "cleaned 1", "kept 3", "end"}},
    // The old value goes once the new one is in place: a Class_Terminate run by the
    // assignment sees the new value, and may set the same variable or drop the array
    // that holds the element.
    {"ClassTerminateDuringAnAssignment",
     "Class C\n  Public N\n  Sub Class_Terminate\n"
     "    If N = 4 Then MsgBox \"gone 4 \" & TypeName(arr(0)) : arr = Empty Else MsgBox \"gone \" & N & \" \" & TypeName(v)\n"
     "    If N = 1 Then Set v = New C : v.N = 2\n  End Sub\nEnd Class\n"
     "Dim v, arr\nSet v = New C : v.N = 1\nSet v = Nothing\nMsgBox TypeName(v) & \" \" & v.N\nSet v = Nothing\n"
     "ReDim arr(1) : Set arr(0) = New C : arr(0).N = 4\narr(0) = 5\nMsgBox TypeName(arr)\n"
     "Dim fixed(1) : Set fixed(1) = New C : fixed(1).N = 6\nErase fixed\nMsgBox IsEmpty(fixed(1))",
     {"gone 1 Nothing", "C 2", "gone 2 Nothing", "gone 4 Integer", "Empty", "gone 6 Nothing", "True"}},
    // The same for a dictionary's items: replaced, removed, or all removed.
    {"ClassTerminateOfADictionaryItem",
     "Class C\n  Public N\n  Sub Class_Terminate\n    MsgBox \"gone \" & N & \" \" & d.Count & \" \" & TypeName(d(\"k\"))\n  End Sub\nEnd Class\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "Set c = New C : c.N = 1 : d.Add \"k\", c : Set c = Nothing\nd(\"k\") = 5\n"
     "Set c = New C : c.N = 2 : Set d(\"k\") = c : Set c = Nothing\nd.Remove \"k\"\nMsgBox d.Count\n"
     "Set c = New C : c.N = 3 : Set d(\"k\") = c : Set c = Nothing\nd.RemoveAll\nMsgBox d.Count",
     {"gone 1 1 Integer", "gone 2 0 Empty", "1", "gone 3 0 Empty", "1"}},
    {"RunawayClassTerminateIsAnError",
     "Class C\n  Sub Class_Terminate\n    Set y = New C\n  End Sub\nEnd Class\n"
     "On Error Resume Next\nSet x = New C\nSet x = Nothing\nMsgBox Err.Number & \" \" & Err.Description",
     {"28 Out of stack space"}},
    // 10: long chains are freed one link at a time, not by a recursion as deep as the chain
    {"ObjectChainIsFreed",
     "Class C\n  Public N\n  Sub Class_Terminate\n    gone = gone + 1\n  End Sub\nEnd Class\n"
     "Dim gone\nSet p = Nothing\nFor i = 1 To 50000 : Set b = New C : Set b.N = p : Set p = b : Next\n"
     "Set b = Nothing\nSet p = Nothing\nMsgBox gone",
     {"50000"}},
    {"DictionaryChainIsFreed",
     "For i = 1 To 100000 : Set d = CreateObject(\"Scripting.Dictionary\") : d.Add \"n\", p : Set p = d : Next\n"
     "MsgBox p(\"n\")(\"n\").Count\nSet d = Nothing\nSet p = Nothing\nMsgBox \"freed\"",
     {"1", "freed"}},
    {"NestedArraysAreFreed", "For i = 1 To 200000 : a = Array(a) : Next\nMsgBox UBound(a(0)(0))\na = Empty\nMsgBox \"freed\"",
     {"0", "freed"}},
    // 11: the parser: a group after a callee and a blank starts the argument
    {"GroupThenIndexAsArgument",
     "Class T\n  Sub Show(v)\n    MsgBox v\n  End Sub\nEnd Class\nSet t = New T\na = Array(1, 2)\n"
     "Set d = CreateObject(\"Scripting.Dictionary\") : d.Add \"k\", \"v\"\n"
     "MsgBox (a)(1)\nMsgBox (d)(\"k\")\nt.Show (a)(0)\nIf True Then MsgBox (a)(0) Else MsgBox 0\nMsgBox (a(1))",
     {"2", "v", "1", "1", "2"}},
    {"ObjectFieldsReachTheirMembers",
     "Class C\n  Public N, Child\nEnd Class\nSet x = New C\nSet x.Child = New C\nx.Child.N = 2\n"
     "MsgBox x.Child.N & TypeName(x.Child)",
     {"2C"}},
    {"SetLocale",
     "MsgBox GetLocale & \" \" & SetLocale(1031) & \" \" & GetLocale & \" \" & SetLocale(\"en-GB\") & \" \" & "
     "SetLocale(\"de_de\") & \" \" & SetLocale(0) & \" \" & SetLocale(\"1036\") & \" \" & SetLocale(\"\") & \" \" & GetLocale",
     {"1033 1033 1031 1031 2057 1031 1033 1036 1033"}},
    // Err.Description is the description alone; the member's name is for the error report
    {"ErrDescriptionWithoutTheName",
     "On Error Resume Next\nSet o = Nothing\no.Run\nMsgBox Err.Number & \"|\" & Err.Description\nErr.Clear\n"
     "o.Visible = True\nMsgBox Err.Number\nErr.Clear\n"
     "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Frob\nMsgBox Err.Number & \"|\" & Err.Description\nErr.Clear\n"
     "z = NotAFunction(3)\nMsgBox Err.Number & \"|\" & Err.Description",
     {"424|Object required", "424", "438|Object doesn't support this property or method", "13|Type mismatch"}},
    // day 0 is a time of day, midnight included; another day at midnight is a date
    {"MidnightShowsAsATime",
     "MsgBox TimeSerial(0, 0, 0) & \"|\" & CDate(0) & \"|\" & FormatDateTime(#1/1/2024#, vbLongTime) & \"|\" & "
     "#1/1/2024# & \"|\" & #1/1/2024 0:00:01# & \"|\" & TimeValue(\"18:45\")",
     {"12:00:00 AM|12:00:00 AM|12:00:00 AM|1/1/2024|1/1/2024 12:00:01 AM|6:45:00 PM"}},
    // a first number that cannot be a month is the day
    {"DayFirstDates", "MsgBox CDate(\"31/12/2024\") & \"|\" & IsDate(\"13/1/2024\") & \"|\" & IsDate(\"13/13/2024\") & \"|\" & "
     "CDate(\"1/2/2024\")",
     {"12/31/2024|True|False|1/2/2024"}},
    // numbers with digit groups, as "dir" or a report prints them
    {"GroupedDigits", "MsgBox CLng(\"1,234\") + 1 & \"|\" & IsNumeric(\"12,345.5\") & \"|\" & CDbl(\"1,234.5\") & \"|\" & "
     "IsNumeric(\",5\") & \"|\" & (\"2,000\" > 1999)",
     {"1235|True|1234.5|False|True"}},
    {"InputBoxAnswers",
     "a = InputBox(\"Name?\", \"Who\", \"anon\")\nb = InputBox(\"Again?\", , \"keep\")\nc = InputBox(\"Cancel?\")\n"
     "MsgBox a & \"|\" & b & \"|\" & c & \"|\" & TypeName(c) & IsEmpty(b) & (c = \"\")",
     {"Name?", "Again?", "Cancel?", "typed|keep||EmptyFalseTrue"}},
};

class VbLanguageTest : public ::testing::TestWithParam<Program> {};

TEST_P(VbLanguageTest, ShowsItsLines)
{
    HostDoubles h;
    h.messages.Inputs = {"typed", "<default>"};
    const VbRun r = runVb(QString::fromUtf8(GetParam().code), h);
    EXPECT_FALSE(r.error) << r.error->description.toStdString() << " at " << r.error->line << ":" << r.error->column;
    EXPECT_EQ(r.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Items, VbLanguageTest, ::testing::ValuesIn(kPrograms),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(VbLanguageHostTest, MsgBoxWithAnOmittedButtonsArgumentKeepsItsTitle)
{
    HostDoubles h;
    runVb("MsgBox \"Backup finished\", , \"Nightly backup\"", h);
    ASSERT_EQ(h.messages.Boxes.size(), 1u);
    EXPECT_EQ(h.messages.Boxes[0], std::make_pair(0, QString("Nightly backup")));
}

struct Broken {
    const char *code;
    const char *description;
    int line, column;
};

void PrintTo(const Broken &b, std::ostream *os) { *os << b.description << " in " << b.code; }

// Each program shows "a" on its first line, then fails where the table says.
const Broken kBroken[] = {
    {"MsgBox \"a\"\nDim d()\nx = d()", "Subscript out of range", 2, 0},
    {"MsgBox \"a\"\nDim d()\nd() = 1", "Subscript out of range", 2, 0},
    {"MsgBox \"a\"\nClass C\nEnd Class\nSet o = New C\nx = (o)(1)", "Object doesn't support this property or method", 4, 0},
    {"MsgBox \"a\"\nx = 5\ny = x(0)", "Type mismatch: 'x'", 2, 0},
    {"MsgBox \"a\"\nIf \"abc\" = 5 Then x = 1", "Type mismatch", 1, 0},
    {"MsgBox \"a\"\ns = \"abc\"\nIf s > 5 Then x = 1", "Type mismatch", 2, 0},
    {"MsgBox \"a\"\nx = Chr(65536)", "Invalid procedure call or argument", 1, 0},
    {"MsgBox \"a\"\nx = CInt(Nothing)", "Object variable not set", 1, 0},
    {"MsgBox \"a\"\nSet o = Nothing\no.Run", "Object required: 'Run'", 2, 0},
    {"MsgBox \"a\"\nx = Replace(Null, \"a\", \"b\")", "Invalid use of Null", 1, 0},
    {"MsgBox \"a\"\nx = New Missing", "Class not defined", 1, 0},
    {"MsgBox \"a\"\nClass C\n  Private p\nEnd Class\nSet o = New C\nx = o.p", "Object doesn't support this property or method: 'p'", 5, 0},
    {"MsgBox \"a\"\nExecute \"x = (\"", "Expected expression", 1, 0},
    {"MsgBox \"a\"\nx = Eval(\"1 +\")", "Expected expression", 1, 0},
    {"MsgBox \"a\"\nSet f = GetRef(\"Nope\")", "Invalid procedure call or argument", 1, 0},
    {"MsgBox \"a\"\nSet d = CreateObject(\"Scripting.Dictionary\")\nd.Add 1, 1\nd.Add 1, 2",
     "This key is already associated with an element of this collection", 3, 0},
    {"MsgBox \"a\"\nSet d = CreateObject(\"Scripting.Dictionary\")\nd.Remove \"k\"", "Element not found", 2, 0},
    {"MsgBox \"a\"\nSet re = CreateObject(\"VBScript.RegExp\")\nre.Pattern = \"(\"\nx = re.Test(\"a\")",
     "Syntax error in regular expression", 3, 0},
    // sizes that cannot be met: the language's own errors, not an abort or a long stall
    {"MsgBox \"a\"\nx = FormatNumber(1, 2147483647)", "Invalid procedure call or argument", 1, 0},
    {"MsgBox \"a\"\nx = FormatNumber(1, 999999999)", "Invalid procedure call or argument", 1, 0},
    {"MsgBox \"a\"\nx = Space(2147483647)", "Out of memory", 1, 0},
    {"MsgBox \"a\"\nx = String(-1, \"a\")", "Invalid procedure call or argument", 1, 0},
    {"MsgBox \"a\"\nReDim a(2147483646)", "Out of memory", 1, 0},
    {"MsgBox \"a\"\nReDim a(2147483647)", "Out of memory", 1, 0},
    {"MsgBox \"a\"\nReDim a(100000, 100000)", "Out of memory", 1, 0},
    {"MsgBox \"a\"\ns = \"xxxxxxxxxxxxxxxx\"\nDo\n  s = s & s\nLoop", "Out of memory", 3, 2},
    {"MsgBox \"a\"\nx = Round(1, 99999)", "Invalid procedure call or argument", 1, 0},
    {"MsgBox \"a\"\nFor i = 1 To 200000 : a = Array(a) : Next\nSet d = CreateObject(\"Scripting.Dictionary\")\nd.Add 1, a",
     "Out of stack space", 3, 0},
    // Rnd's argument is a Single: one beyond its range overflows
    {"MsgBox \"a\"\nx = Rnd(-1E+300)", "Overflow", 1, 0},
    {"MsgBox \"a\"\nx = SetLocale(99999)", "Invalid procedure call or argument", 1, 0},
    {"MsgBox \"a\"\nx = SetLocale(\"xx-yy\")", "Invalid procedure call or argument", 1, 0},
    // a Const is not a loop variable or an array
    {"MsgBox \"a\"\nConst K = 1\nFor K = 1 To 2 : Next", "Illegal assignment: 'K'", 2, 0},
    {"MsgBox \"a\"\nConst K = 1\nFor Each K In Array(1) : Next", "Illegal assignment: 'K'", 2, 0},
    {"MsgBox \"a\"\nConst K = 1\nReDim K(2)", "Illegal assignment: 'K'", 2, 0},
    {"MsgBox \"a\"\nSub S\n  Const K = 1\n  ReDim Preserve K(2)\nEnd Sub\nS", "Illegal assignment: 'K'", 3, 2},
    // Class_Terminate making and dropping objects without end: the release that started it fails
    {"MsgBox \"a\"\nClass C\n  Sub Class_Terminate\n    Set y = New C\n  End Sub\nEnd Class\nSet x = New C\nSet x = Nothing",
     "Out of stack space", 2, 2},
    {"MsgBox \"a\"\nClass C\n  Sub Class_Terminate\n    Dim y : Set y = New C\n  End Sub\nEnd Class\nSet x = New C",
     "Out of stack space", 2, 2},
    // compile errors of the new statements
    {"Class C\n  Property Get\nEnd Class", "Expected identifier", 1, 14},
    {"Class C\n  Sub S\n  End Sub\n", "Expected 'End Class'", 3, 0},
    {"Property Get X\nEnd Property", "Must be defined inside a Class", 0, 0},
    {"With x\n  .a = 1\n", "Expected 'End With'", 2, 0},
    {"Class C\n  Private Default Function F\n  End Function\nEnd Class", "'Default' specification must also specify 'Public'", 1, 10},
};

class VbLanguageErrorTest : public ::testing::TestWithParam<Broken> {};

TEST_P(VbLanguageErrorTest, ReportsDescriptionLineAndColumn)
{
    const Broken &b = GetParam();
    HostDoubles h;
    const VbRun r = runVb(QString::fromUtf8(b.code), h);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->Message().toStdString(), b.description);
    EXPECT_EQ(r.error->line, b.line);
    EXPECT_EQ(r.error->column, b.column);
    // Programs that fail when they run have shown their first line; compile errors run nothing.
    const bool runs = QString::fromUtf8(b.code).startsWith("MsgBox \"a\"");
    EXPECT_EQ(r.out.size(), runs ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Errors, VbLanguageErrorTest, ::testing::ValuesIn(kBroken));

TEST(VbLanguageHostTest, ObjectsThatReferToEachOtherAreFreedWithTheInterpreter)
{
    // Under the leak checker this fails when the cycle outlives the run.
    HostDoubles h;
    const VbRun r = runVb("Class Node\n  Public Other\nEnd Class\nSet a = New Node\nSet b = New Node\n"
                          "Set a.Other = b\nSet b.Other = a\n"
                          "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"self\", d\nd.Add \"node\", a\nMsgBox \"made\"",
                          h);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.out, std::vector<QString>{"made"});
}

TEST(VbLanguageHostTest, StepBudgetStopsAnEndlessScript)
{
    HostDoubles h;
    const TScriptHostServices services = h.services();
    TScriptObjects objects(services);
    TVbHostBridge host(services, objects);
    vbs::TVbInterpreter in(&host);
    in.Load("On Error Resume Next\nSub R\n  R\nEnd Sub\nDo\n  x = x + 1\nLoop", {}, {});
    in.SetStepLimit(10000);
    EXPECT_THROW(in.Run(), vbs::VbInterrupt);
}

} // namespace
