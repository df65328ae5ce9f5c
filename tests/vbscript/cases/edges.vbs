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
' case: LiteralAndConstantSubtypes
' expect: &H8000: Long 32768
' expect: &H7FFF: Integer 32767
' expect: &H10&: Integer 16
' expect: &HFFFFFFFF&: Integer -1
' expect: &HFFFF: Long 65535
' expect: &O100000: Long 32768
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
Row "&H7FFF", &H7FFF
Row "&H10&", &H10&
Row "&HFFFFFFFF&", &HFFFFFFFF&
Row "&HFFFF", &HFFFF
Row "&O100000", &O100000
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
' expect error 501 at 232:1: Illegal assignment: 'limit'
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
