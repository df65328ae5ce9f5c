' The edges of the language: Empty, Null and Byte in the logical operators, the error
' numbers of misused values, the subtypes of literals and constants, strings against
' Booleans. Each case shows one line per row: the row's name, then what it gave.

' With an Empty operand the logical operators compute on Longs; two Bytes stay a Byte.
' Null is unknown, except where the known side decides alone; a number implying Null
' keeps its complement unless that is 0 (all bits set: unknown).
' case: LogicalOperatorsWithEmptyNullAndByte
' expect: Empty Or Empty: Long 0
' expect: Not Empty: Long -1
' expect: Empty And Null: Long 0
' expect: Empty Imp Null: Long -1
' expect: Empty Xor Empty: Long 0
' expect: Empty Eqv Empty: Long -1
' expect: CByte(3) And Empty: Long 0
' expect: Empty Or CInt(2): Long 2
' expect: CByte(170) Imp Null: Byte 85
' expect: CByte(255) Imp Null: Byte 0
' expect: CInt(-1) Imp Null: Null
' expect: CInt(5) Imp Null: Integer -6
' expect: Null Imp CByte(255): Null
' expect: Null Imp CInt(-1): Integer -1
' expect: CByte(12) Xor CByte(10): Byte 6
' expect: Not CByte(0): Byte 255
' expect: Null Or Empty: Null
' expect: Null And Empty: Long 0
Sub Row(name, v)
    MsgBox name & ": " & Trim(TypeName(v) & " " & v)
End Sub
Row "Empty Or Empty", Empty Or Empty
Row "Not Empty", Not Empty
Row "Empty And Null", Empty And Null
Row "Empty Imp Null", Empty Imp Null
Row "Empty Xor Empty", Empty Xor Empty
Row "Empty Eqv Empty", Empty Eqv Empty
Row "CByte(3) And Empty", CByte(3) And Empty
Row "Empty Or CInt(2)", Empty Or CInt(2)
Row "CByte(170) Imp Null", CByte(170) Imp Null
Row "CByte(255) Imp Null", CByte(255) Imp Null
Row "CInt(-1) Imp Null", CInt(-1) Imp Null
Row "CInt(5) Imp Null", CInt(5) Imp Null
Row "Null Imp CByte(255)", Null Imp CByte(255)
Row "Null Imp CInt(-1)", Null Imp CInt(-1)
Row "CByte(12) Xor CByte(10)", CByte(12) Xor CByte(10)
Row "Not CByte(0)", Not CByte(0)
Row "Null Or Empty", Null Or Empty
Row "Null And Empty", Null And Empty

' A variable that holds no object cannot be called, as a statement or with Call.
' case: CallingAVariableThatHoldsNoObject
' expect: number: 13
' expect: string: 13
' expect: Empty: 13
' expect: Boolean: 13
' expect: Call number: 13
' expect: number(): 13
' expect: number with an argument: 13
' expect: Call number(1): 13
' expect: called
' expect: an object's default member: 0
Class TDefault
    Public Default Function Run
        MsgBox "called"
    End Function
End Class
Sub Row(name)
    MsgBox name & ": " & Err.Number
    Err.Clear
End Sub
On Error Resume Next
n = 1 : s = "text" : e = Empty : b = True
n
Row "number"
s
Row "string"
e
Row "Empty"
b
Row "Boolean"
Call n
Row "Call number"
n()
Row "number()"
n 1
Row "number with an argument"
Call n(1)
Row "Call number(1)"
Set o = New TDefault
o
Row "an object's default member"

' case: UsingAVariableAsAStatementReportsItsName
' expect error 13 at 95:1: Type mismatch: 'count'
count = 3
count

' For needs numbers for its start, end and step; UBound an array; an array compares with
' nothing, not even Null; built-ins given Null where they need a value say so (Mid and the
' other text functions answer Null for a Null text, as their reference says).
' case: ErrorNumbersOfMisusedValues
' expect: For "a" To 2: 13
' expect: For 1 To "b": 13
' expect: For Step "c": 13
' expect: For 1 To Null: 94
' expect: For Array(1) To 2: 13
' expect: UBound(Empty): 13
' expect: UBound(Null): 13
' expect: UBound("text"): 13
' expect: Array = Null: 13
' expect: Null <> Array: 13
' expect: Mid("abc", Null): 94
' expect: Mid("abc", 1, Null): 94
' expect: Mid(Null, 1): 0 Null
' expect: Join(Null): 94
' expect: Join(nested arrays): 13
' expect: Join("text"): 13
' expect: Filter(Null, "a"): 94
' expect: Left("abc", Null): 94
' expect: Space(Null): 94
' expect: String(Null, "a"): 94
' expect: InStr(Null, "abc", "b"): 94
' expect: CLng(Null): 94
' expect: Chr(Null): 94
Sub Row(name, v)
    If Err.Number = 0 Then MsgBox name & ": 0 " & TypeName(v) Else MsgBox name & ": " & Err.Number
    Err.Clear
End Sub
On Error Resume Next
a = Array(1, 2)
For i = "a" To 2 : Next
Row "For ""a"" To 2", Empty
For i = 1 To "b" : Next
Row "For 1 To ""b""", Empty
For i = 1 To 2 Step "c" : Next
Row "For Step ""c""", Empty
For i = 1 To Null : Next
Row "For 1 To Null", Empty
For i = a To 2 : Next
Row "For Array(1) To 2", Empty
v = Empty : v = UBound(Empty)
Row "UBound(Empty)", v
v = Empty : v = UBound(Null)
Row "UBound(Null)", v
v = Empty : v = UBound("text")
Row "UBound(""text"")", v
v = Empty : v = (a = Null)
Row "Array = Null", v
v = Empty : v = (Null <> a)
Row "Null <> Array", v
v = Empty : v = Mid("abc", Null)
Row "Mid(""abc"", Null)", v
v = Empty : v = Mid("abc", 1, Null)
Row "Mid(""abc"", 1, Null)", v
v = Empty : v = Mid(Null, 1)
Row "Mid(Null, 1)", v
v = Empty : v = Join(Null)
Row "Join(Null)", v
v = Empty : v = Join(Array(Array(1), 2))
Row "Join(nested arrays)", v
v = Empty : v = Join("text")
Row "Join(""text"")", v
v = Empty : v = Filter(Null, "a")
Row "Filter(Null, ""a"")", v
v = Empty : v = Left("abc", Null)
Row "Left(""abc"", Null)", v
v = Empty : v = Space(Null)
Row "Space(Null)", v
v = Empty : v = String(Null, "a")
Row "String(Null, ""a"")", v
v = Empty : v = InStr(Null, "abc", "b")
Row "InStr(Null, ""abc"", ""b"")", v
v = Empty : v = CLng(Null)
Row "CLng(Null)", v
v = Empty : v = Chr(Null)
Row "Chr(Null)", v

' case: ComparingAnArrayWithNullIsATypeMismatch
' expect error 13 at 180:1: Type mismatch
a = Array(1)
If a = Null Then MsgBox "unknown"

' Literals and constants: a hexadecimal literal's subtype follows its value; the MsgBox
' option constants are Longs; Round keeps a Boolean; a Const defines its name for the
' whole scope even where its statement never runs.
' Hexadecimal literals: up to four digits without the "&" suffix are a 16-bit number,
' as in the other Basic dialects and the earlier cases (&HFFFF is -1, &H8000 is -32768);
' the Long 32768 is written &H8000&, and a suffixed value that fits 16 bits is an Integer.
' case: LiteralAndConstantSubtypes
' expect: &H8000: Integer -32768
' expect: &H8000&: Long 32768
' expect: &H7FFF: Integer 32767
' expect: &H10&: Integer 16
' expect: &HFFFFFFFF&: Integer -1
' expect: &HFFFF: Integer -1
' expect: &HFFFF&: Long 65535
' expect: &H10000: Long 65536
' expect: &O100000&: Long 32768
' expect: vbMsgBoxHelpButton: Long 16384
' expect: vbMsgBoxRight: Long 524288
' expect: vbOKCancel: Integer 1
' expect: vbObjectError: Long -2147221504
' expect: Round(True): Boolean True
' expect: Round(True, 1): Boolean True
' expect: Round(False): Boolean False
' expect: Const s: String str
' expect: Const n in a Sub: Integer -5
Sub Row(name, v)
    MsgBox name & ": " & TypeName(v) & " " & v
End Sub
Sub InSub
    If False Then
        Const n = -5
    End If
    Row "Const n in a Sub", n
End Sub
Row "&H8000", &H8000
Row "&H8000&", &H8000&
Row "&H7FFF", &H7FFF
Row "&H10&", &H10&
Row "&HFFFFFFFF&", &HFFFFFFFF&
Row "&HFFFF", &HFFFF
Row "&HFFFF&", &HFFFF&
Row "&H10000", &H10000
Row "&O100000&", &O100000&
Row "vbMsgBoxHelpButton", vbMsgBoxHelpButton
Row "vbMsgBoxRight", vbMsgBoxRight
Row "vbOKCancel", vbOKCancel
Row "vbObjectError", vbObjectError
Row "Round(True)", Round(True)
Row "Round(True, 1)", Round(True, 1)
Row "Round(False)", Round(False)
If False Then Const s = "str"
Row "Const s", s
InSub

' case: AConstThatNeverRanIsStillAConstant
' expect error 501 at 241:1: Illegal assignment: 'limit'
If False Then
    Const limit = 10
End If
limit = 11

' Strings against Booleans: a Boolean compares with a string as its text; "#TRUE#" and
' "#FALSE#" convert to Booleans; True is the Byte 255.
' case: StringsAndBooleans
' expect: "True" = True: Boolean True
' expect: True = "True": Boolean True
' expect: "true" = True: Boolean False
' expect: "False" <> False: Boolean False
' expect: CBool("#TRUE#"): Boolean True
' expect: CBool("#false#"): Boolean False
' expect: CByte(True): Byte 255
' expect: CByte(False): Byte 0
' expect: If "#TRUE#" took the branch
' expect: AscW(ChrW(65535)): Integer -1
' expect: AscW("A"): Integer 65
' expect: CSng(0.001 * 0.001) = 0.000001: Boolean True
Sub Row(name, v)
    MsgBox name & ": " & TypeName(v) & " " & v
End Sub
Row """True"" = True", "True" = True
Row "True = ""True""", True = "True"
Row """true"" = True", "true" = True
Row """False"" <> False", "False" <> False
Row "CBool(""#TRUE#"")", CBool("#TRUE#")
Row "CBool(""#false#"")", CBool("#false#")
Row "CByte(True)", CByte(True)
Row "CByte(False)", CByte(False)
If "#TRUE#" Then MsgBox "If ""#TRUE#"" took the branch"
Row "AscW(ChrW(65535))", AscW(ChrW(65535))
Row "AscW(""A"")", AscW("A")
Row "CSng(0.001 * 0.001) = 0.000001", CSng(0.001 * 0.001) = 0.000001

' Stop is a statement that does nothing without a debugger; a Function's name in
' parentheses is still the Function.
' case: StopAndParenthesizedFunctionNames
' expect: before
' expect: after
' expect: 6
' expect: 8
Function Twice(x)
    Twice = x * 2
End Function
Sub Show(x)
    MsgBox x
End Sub
MsgBox "before"
Stop
MsgBox "after"
Call (((Show))) (6)
y = (Twice)(4)
MsgBox y

' The byte functions see a string as its bytes, two for each UTF-16 unit, low byte first;
' an odd number of bytes is a string of its own, and such strings join byte by byte.
' case: ByteStrings
' expect: LenB("ABC"): Long 6
' expect: LenB(LeftB("ABC", 3)): Long 3
' expect: InStrB("ABC", "B"): Long 3
' expect: InStrB(4, "ABCB", "B"): Long 7
' expect: InStrB("ABC", "D"): Long 0
' expect: LenB(ChrB(65)): Long 1
' expect: Len(ChrB(65)): Long 0
' expect: AscB(ChrB(200)): Integer 200
' expect: AscB(RightB("ABC", 3)): Integer 0
' expect: AscB(MidB("ABC", 3)): Integer 66
' expect: LenB(MidB("ABC", 2, 3)): Long 3
' expect: ChrB(65) & ChrB(66) = ChrW(&H4241): Boolean True
' expect: LenB(LeftB("AB", 1) & "C"): Long 3
' expect: AscB(MidB(LeftB("AB", 1) & "C", 2)): Integer 67
' expect: LenB(Null): Null
' expect: ChrB(256): error 5
' expect: AscB(""): error 5
' expect: MidB("ABC", 0): error 5
' expect: LeftB("ABC", -1): error 5
Sub Row(name, v)
    If Err.Number <> 0 Then MsgBox name & ": error " & Err.Number Else MsgBox name & ": " & Trim(TypeName(v) & " " & v)
    Err.Clear
End Sub
On Error Resume Next
Row "LenB(""ABC"")", LenB("ABC")
Row "LenB(LeftB(""ABC"", 3))", LenB(LeftB("ABC", 3))
Row "InStrB(""ABC"", ""B"")", InStrB("ABC", "B")
Row "InStrB(4, ""ABCB"", ""B"")", InStrB(4, "ABCB", "B")
Row "InStrB(""ABC"", ""D"")", InStrB("ABC", "D")
Row "LenB(ChrB(65))", LenB(ChrB(65))
Row "Len(ChrB(65))", Len(ChrB(65))
Row "AscB(ChrB(200))", AscB(ChrB(200))
Row "AscB(RightB(""ABC"", 3))", AscB(RightB("ABC", 3))
Row "AscB(MidB(""ABC"", 3))", AscB(MidB("ABC", 3))
Row "LenB(MidB(""ABC"", 2, 3))", LenB(MidB("ABC", 2, 3))
Row "ChrB(65) & ChrB(66) = ChrW(&H4241)", ChrB(65) & ChrB(66) = ChrW(&H4241)
Row "LenB(LeftB(""AB"", 1) & ""C"")", LenB(LeftB("AB", 1) & "C")
Row "AscB(MidB(LeftB(""AB"", 1) & ""C"", 2))", AscB(MidB(LeftB("AB", 1) & "C", 2))
Row "LenB(Null)", LenB(Null)
v = ChrB(256)
Row "ChrB(256)", v
v = AscB("")
Row "AscB("""")", v
v = MidB("ABC", 0)
Row "MidB(""ABC"", 0)", v
v = LeftB("ABC", -1)
Row "LeftB(""ABC"", -1)", v

' After SetLocale to German numbers are written and read with a decimal comma and a
' point between digit groups, dates with the day first; date literals stay month first.
' case: GermanLocale
' expect: SetLocale(1031): Long 1033
' expect: FormatNumber(1234567.89): String 1.234.567,89
' expect: CStr(1.5): String 1,5
' expect: 2.5 & "": String 2,5
' expect: CStr(CSng(0.25)): String 0,25
' expect: FormatPercent(0.125): String 12,50%
' expect: FormatNumber(-0.5, 1, 0): String -,5
' expect: FormatCurrency(-1234.5): String -1.234,50 €
' expect: CDbl("1,5"): Double 1,5
' expect: CDbl("1.234,5"): Double 1234,5
' expect: CLng("1.000"): Long 1000
' expect: Day("03.04.2020"): Integer 3
' expect: Month("03.04.2020"): Integer 4
' expect: Day("3/4/2020"): Integer 3
' expect: Day(#3/4/2020#): Integer 4
' expect: CStr(DateSerial(2024, 12, 31) + TimeSerial(14, 5, 9)): String 31.12.2024 14:05:09
' expect: FormatDateTime(#12/31/2024 2:05:09 PM#, vbShortDate): String 31.12.2024
' expect: FormatDateTime(#12/31/2024 2:05:09 PM#, vbLongTime): String 14:05:09
' expect: SetLocale("en-us"): Long 1031
' expect: CStr(1.5): String 1.5
' expect: Day("3/4/2020"): Integer 4
' expect: SetLocale("de-DE"): Long 1033
' expect: GetLocale(): Long 1031
Sub Row(name, v)
    MsgBox name & ": " & TypeName(v) & " " & v
End Sub
Row "SetLocale(1031)", SetLocale(1031)
Row "FormatNumber(1234567.89)", FormatNumber(1234567.89)
Row "CStr(1.5)", CStr(1.5)
Row "2.5 & """"", 2.5 & ""
Row "CStr(CSng(0.25))", CStr(CSng(0.25))
Row "FormatPercent(0.125)", FormatPercent(0.125)
Row "FormatNumber(-0.5, 1, 0)", FormatNumber(-0.5, 1, 0)
Row "FormatCurrency(-1234.5)", FormatCurrency(-1234.5)
Row "CDbl(""1,5"")", CDbl("1,5")
Row "CDbl(""1.234,5"")", CDbl("1.234,5")
Row "CLng(""1.000"")", CLng("1.000")
Row "Day(""03.04.2020"")", Day("03.04.2020")
Row "Month(""03.04.2020"")", Month("03.04.2020")
Row "Day(""3/4/2020"")", Day("3/4/2020")
Row "Day(#3/4/2020#)", Day(#3/4/2020#)
Row "CStr(DateSerial(2024, 12, 31) + TimeSerial(14, 5, 9))", CStr(DateSerial(2024, 12, 31) + TimeSerial(14, 5, 9))
Row "FormatDateTime(#12/31/2024 2:05:09 PM#, vbShortDate)", FormatDateTime(#12/31/2024 2:05:09 PM#, vbShortDate)
Row "FormatDateTime(#12/31/2024 2:05:09 PM#, vbLongTime)", FormatDateTime(#12/31/2024 2:05:09 PM#, vbLongTime)
Row "SetLocale(""en-us"")", SetLocale("en-us")
Row "CStr(1.5)", CStr(1.5)
Row "Day(""3/4/2020"")", Day("3/4/2020")
Row "SetLocale(""de-DE"")", SetLocale("de-DE")
Row "GetLocale()", GetLocale()

' case: EachScriptStartsInEnUs
' expect: 1033 1.5
MsgBox GetLocale() & " " & 1.5

' The built-ins' arguments, as their reference gives them: a length, count or code out of
' its range is an invalid procedure call (5), a dimension beyond the array's is out of
' range (9), a Null where a value is needed an invalid use of Null (94); the text
' functions that answer Null for a Null text do so.
' case: BuiltinArgumentErrors
' expect: Chr(256): error 5
' expect: ChrW(-1): 65535
' expect: ChrW(65536): error 5
' expect: WeekdayName(1, False, 8): error 5
' expect: WeekdayName(1, False, 2): Monday
' expect: Split("a,b", ",", -2): error 5
' expect: UBound(Split("a,b", ",", 0)): -1
' expect: UBound(Split("a,b,c", ",", 2)): 1
' expect: StrReverse(Null): error 94
' expect: InStrRev("abc", Null): Null
' expect: StrComp("a", Null): Null
' expect: String(2, Null): Null
' expect: String(-1, "a"): error 5
' expect: Replace("abc", "b", "x", 0): error 5
' expect: Replace(Null, "b", "x"): error 94
' expect: Asc(""): error 5
' expect: Asc(Null): error 94
' expect: Mid("abc", 5): ""
' expect: Mid("abc", 0): error 5
' expect: LBound(Array(1), 2): error 9
' expect: UBound(Array(1), 0): error 9
' expect: MonthName(13): error 5
' expect: DateAdd("x", 1, Now): error 5
' expect: FormatDateTime(Now, 5): error 5
' expect: FormatNumber(1, -2): error 5
' expect: Round(1.5, -1): error 5
' expect: Sqr(-1): error 5
' expect: Log(0): error 5
' expect: Space(-1): error 5
' expect: Weekday(Now, 8): error 5
' expect: Join(Array(1, 2), Null): error 94
' expect: Split(Null): error 94
' expect: CDate(Null): error 94
' expect: Year(Null): Null
' expect: RGB(-1, 0, 0): error 5
Sub Row(name, v)
    If IsNull(v) Then v = "Null" Else If v = "" Then v = """"""
    If Err.Number <> 0 Then MsgBox name & ": error " & Err.Number Else MsgBox name & ": " & v
    Err.Clear
End Sub
On Error Resume Next
v = Chr(256) : Row "Chr(256)", v
v = AscW(ChrW(-1)) + 65536 : Row "ChrW(-1)", v
v = ChrW(65536) : Row "ChrW(65536)", v
v = WeekdayName(1, False, 8) : Row "WeekdayName(1, False, 8)", v
v = WeekdayName(1, False, 2) : Row "WeekdayName(1, False, 2)", v
v = Split("a,b", ",", -2) : Row "Split(""a,b"", "","", -2)", v
v = UBound(Split("a,b", ",", 0)) : Row "UBound(Split(""a,b"", "","", 0))", v
v = UBound(Split("a,b,c", ",", 2)) : Row "UBound(Split(""a,b,c"", "","", 2))", v
v = StrReverse(Null) : Row "StrReverse(Null)", v
v = InStrRev("abc", Null) : Row "InStrRev(""abc"", Null)", v
v = StrComp("a", Null) : Row "StrComp(""a"", Null)", v
v = String(2, Null) : Row "String(2, Null)", v
v = String(-1, "a") : Row "String(-1, ""a"")", v
v = Replace("abc", "b", "x", 0) : Row "Replace(""abc"", ""b"", ""x"", 0)", v
v = Replace(Null, "b", "x") : Row "Replace(Null, ""b"", ""x"")", v
v = Asc("") : Row "Asc("""")", v
v = Asc(Null) : Row "Asc(Null)", v
v = Mid("abc", 5) : Row "Mid(""abc"", 5)", v
v = Mid("abc", 0) : Row "Mid(""abc"", 0)", v
v = LBound(Array(1), 2) : Row "LBound(Array(1), 2)", v
v = UBound(Array(1), 0) : Row "UBound(Array(1), 0)", v
v = MonthName(13) : Row "MonthName(13)", v
v = DateAdd("x", 1, Now) : Row "DateAdd(""x"", 1, Now)", v
v = FormatDateTime(Now, 5) : Row "FormatDateTime(Now, 5)", v
v = FormatNumber(1, -2) : Row "FormatNumber(1, -2)", v
v = Round(1.5, -1) : Row "Round(1.5, -1)", v
v = Sqr(-1) : Row "Sqr(-1)", v
v = Log(0) : Row "Log(0)", v
v = Space(-1) : Row "Space(-1)", v
v = Weekday(Now, 8) : Row "Weekday(Now, 8)", v
v = Join(Array(1, 2), Null) : Row "Join(Array(1, 2), Null)", v
v = Split(Null) : Row "Split(Null)", v
v = CDate(Null) : Row "CDate(Null)", v
v = Year(Null) : Row "Year(Null)", v
v = RGB(-1, 0, 0) : Row "RGB(-1, 0, 0)", v
