' The built-in functions: random numbers, dates, formatting, locale, conversions, the boxes.

' Rnd's sequence: the same numbers without Randomize, repeated by Rnd -1 : Randomize n
' case: RndSequences
' expect: 0.7055475 0.533424 0.224007 0.224007 SingleSingle
' expect: TrueTrueTrueTrue
' expect: True
MsgBox Rnd & " " & Rnd & " " & Rnd(-1) & " " & Rnd(0) & " " & TypeName(Rnd) & TypeName(Timer)
Rnd -1 : Randomize 42 : a = Rnd : b = Rnd
Rnd -1 : Randomize 42
MsgBox (a = Rnd) & (b = Rnd) & (a <> b) & (a >= 0 And a < 1)
Randomize : ok = True
For i = 1 To 500 : d = Int(6 * Rnd + 1) : ok = ok And d >= 1 And d <= 6 : Next
MsgBox ok

' the built-ins that were missing
' case: DateParts
' expect: 232271 210 3/15/2023
d = #5/5/2024#
MsgBox DatePart("q", d) & DatePart("y", #2/1/2024#) & DatePart("ww", #1/7/2024#) & DatePart("w", #1/7/2024#, vbMonday) & DatePart("ww", #12/31/2024#, vbMonday, vbFirstFourDays) & " " & DateDiff("w", #1/1/2024#, #1/20/2024#) & DateDiff("ww", #1/6/2024#, #1/7/2024#) & DateDiff("ww", #1/6/2024#, #1/7/2024#, vbMonday) & " " & CDate("45000")

' Negative dates count their days toward zero and carry a positive time; beyond the
' years 100 to 9999 a date is an overflow.
' case: DateRange
' expect: 12/29/1899 6:00:00 AM 29 18 100 9999
' expect: 12/31/1899 6:00:00 AM 6:00:00 AM 18 6
' expect: 6 True
' expect: 6
' expect: 6
' expect: 5
' expect: 5
' expect: 5 1/30/2001
MsgBox CDate(-1.25) & " " & Day(-1.75) & " " & Hour(-1.75) & " " & Year(#1/1/100#) & " " & Year(#12/31/9999#)
MsgBox DateAdd("d", 2, -1.25) & " " & TimeValue(-1.25) & " " & DateDiff("h", -1.25, 0) & " " & Weekday(-1.25)
On Error Resume Next
x = CStr(#1/1/2000# + 1E+20)
MsgBox Err.Number & " " & IsEmpty(x)
Err.Clear
x = Year(-700000)
MsgBox Err.Number
Err.Clear
x = CDate(1E+10)
MsgBox Err.Number
Err.Clear
x = DateAdd("yyyy", 2000000000, #1/1/2000#)
MsgBox Err.Number
Err.Clear
x = DateSerial(2147483647, 13, 1)
MsgBox Err.Number
Err.Clear
x = DateSerial(9999, 12, 32)
MsgBox Err.Number & " " & DateSerial(2000, 14, -1)

' case: FormattingAndEncoding
' expect: $1,234.50 -$2.00 25.6% a%20b%26%FC%u263A ☺A%zz 8388863 511
MsgBox FormatCurrency(1234.5) & " " & FormatCurrency(-2) & " " & FormatPercent(0.256, 1) & " " & Escape("a b&" & ChrW(252) & ChrW(9786)) & " " & Unescape("%u263A%41%zz") & " " & RGB(255, 0, 128) & " " & RGB(300, 1, 0)

' case: EngineLocaleAndBytes
' expect: VBScript5.8 10331033 665b 65536255220Long
MsgBox ScriptEngine & ScriptEngineMajorVersion & "." & ScriptEngineMinorVersion & " " & GetLocale & SetLocale(1033) & " " & LenB("abc") & AscB("A") & MidB("abc", 3, 2) & " " & vbMsgBoxSetForeground & vbRed & vbDatabaseCompare & vbFirstFourDays & vbUseSystemDayOfWeek & TypeName(vbWhite)

' case: SetLocale
' expect: 1033 1033 1031 1031 2057 1031 1033 1036 1033
MsgBox GetLocale & " " & SetLocale(1031) & " " & GetLocale & " " & SetLocale("en-GB") & " " & SetLocale("de_de") & " " & SetLocale(0) & " " & SetLocale("1036") & " " & SetLocale("") & " " & GetLocale

' day 0 is a time of day, midnight included; another day at midnight is a date
' case: MidnightShowsAsATime
' expect: 12:00:00 AM|12:00:00 AM|12:00:00 AM|1/1/2024|1/1/2024 12:00:01 AM|6:45:00 PM
MsgBox TimeSerial(0, 0, 0) & "|" & CDate(0) & "|" & FormatDateTime(#1/1/2024#, vbLongTime) & "|" & #1/1/2024# & "|" & #1/1/2024 0:00:01# & "|" & TimeValue("18:45")

' a first number that cannot be a month is the day
' case: DayFirstDates
' expect: 12/31/2024|True|False|1/2/2024
MsgBox CDate("31/12/2024") & "|" & IsDate("13/1/2024") & "|" & IsDate("13/13/2024") & "|" & CDate("1/2/2024")

' numbers with digit groups, as "dir" or a report prints them
' case: GroupedDigits
' expect: 1235|True|1234.5|False|True
MsgBox CLng("1,234") + 1 & "|" & IsNumeric("12,345.5") & "|" & CDbl("1,234.5") & "|" & IsNumeric(",5") & "|" & ("2,000" > 1999)

' case: InputBoxAnswers
' expect: Name?
' expect: Again?
' expect: Cancel?
' expect: typed|keep||EmptyFalseTrue
a = InputBox("Name?", "Who", "anon")
b = InputBox("Again?", , "keep")
c = InputBox("Cancel?")
MsgBox a & "|" & b & "|" & c & "|" & TypeName(c) & IsEmpty(b) & (c = "")

' case: ChrBeyondItsRange
' expect: a
' expect error 5 at 95:1: Invalid procedure call or argument
MsgBox "a"
x = Chr(65536)

' Rnd's argument is a Single: one beyond its range overflows
' case: RndBeyondSingle
' expect: a
' expect error 6 at 102:1: Overflow
MsgBox "a"
x = Rnd(-1E+300)

' case: SetLocaleOfAnUnknownNumber
' expect: a
' expect error 5 at 108:1: Invalid procedure call or argument
MsgBox "a"
x = SetLocale(99999)

' case: SetLocaleOfAnUnknownName
' expect: a
' expect error 5 at 114:1: Invalid procedure call or argument
MsgBox "a"
x = SetLocale("xx-yy")
