' Run-time errors: what Err keeps, and the statement an unhandled error stops at.

' Err keeps what Raise gave it
' case: ErrObject
' expect: Microsoft VBScript runtime error
' expect: 1001|MyApp|Broken|help.chm|42
' expect: 7|Microsoft VBScript runtime error
' expect: 5
' expect: 1023|Microsoft VBScript compilation error
On Error Resume Next
x = 1 / 0
MsgBox Err.Source
Err.Raise 1001, "MyApp", "Broken", "help.chm", 42
MsgBox Err.Number & "|" & Err.Source & "|" & Err.Description & "|" & Err.HelpFile & "|" & Err.HelpContext
Err.Raise vbObjectError + 7
MsgBox Err.Number - vbObjectError & "|" & Err.Source
Err.Clear
Err.Raise 0
MsgBox Err.Number
Execute "x = ("
MsgBox Err.Number & "|" & Err.Source

' Err.Description is the description alone; the member's name is for the error report
' case: ErrDescriptionWithoutTheName
' expect: 424|Object required
' expect: 424
' expect: 13|Type mismatch
On Error Resume Next
Set o = Nothing
o.Run
MsgBox Err.Number & "|" & Err.Description
Err.Clear
o.Visible = True
MsgBox Err.Number
Err.Clear
z = NotAFunction(3)
MsgBox Err.Number & "|" & Err.Description

' case: ReadingAnUndimensionedArrayWithParentheses
' expect: a
' expect error 9 at 44:1: Subscript out of range
MsgBox "a"
Dim d()
x = d()

' case: AssigningAnUndimensionedArrayWithParentheses
' expect: a
' expect error 9 at 51:1: Subscript out of range
MsgBox "a"
Dim d()
d() = 1

' case: IndexingAClassWithoutADefaultMember
' expect: a
' expect error 438 at 60:1: Object doesn't support this property or method
MsgBox "a"
Class C
End Class
Set o = New C
x = (o)(1)

' case: IndexingANumber
' expect: a
' expect error 13 at 67:1: Type mismatch: 'x'
MsgBox "a"
x = 5
y = x(0)

' case: StringAgainstANumberInIf
' expect: a
' expect error 13 at 73:1: Type mismatch
MsgBox "a"
If "abc" = 5 Then x = 1

' case: StringVariableAgainstANumber
' expect: a
' expect error 13 at 80:1: Type mismatch
MsgBox "a"
s = "abc"
If s > 5 Then x = 1

' case: CIntOfNothing
' expect: a
' expect error 91 at 86:1: Object variable not set
MsgBox "a"
x = CInt(Nothing)

' case: MemberOfNothing
' expect: a
' expect error 424 at 93:1: Object required: 'Run'
MsgBox "a"
Set o = Nothing
o.Run

' case: ReplaceOfNull
' expect: a
' expect error 94 at 99:1: Invalid use of Null
MsgBox "a"
x = Replace(Null, "a", "b")

' case: NewOfAnUnknownClass
' expect: a
' expect error 506 at 105:1: Class not defined
MsgBox "a"
x = New Missing

' case: PrivateFieldFromOutside
' expect: a
' expect error 438 at 115:1: Object doesn't support this property or method: 'p'
MsgBox "a"
Class C
  Private p
End Class
Set o = New C
x = o.p

' case: SyntaxErrorInExecute
' expect: a
' expect error 1023 at 121:1: Expected expression
MsgBox "a"
Execute "x = ("

' case: SyntaxErrorInEval
' expect: a
' expect error 1023 at 127:1: Expected expression
MsgBox "a"
x = Eval("1 +")

' case: GetRefOfAnUnknownName
' expect: a
' expect error 5 at 133:1: Invalid procedure call or argument
MsgBox "a"
Set f = GetRef("Nope")

' a Const is not a loop variable or an array
' case: ConstAsForVariable
' expect: a
' expect error 501 at 141:1: Illegal assignment: 'K'
MsgBox "a"
Const K = 1
For K = 1 To 2 : Next

' case: ConstAsForEachVariable
' expect: a
' expect error 501 at 148:1: Illegal assignment: 'K'
MsgBox "a"
Const K = 1
For Each K In Array(1) : Next

' case: ReDimOfAConst
' expect: a
' expect error 501 at 155:1: Illegal assignment: 'K'
MsgBox "a"
Const K = 1
ReDim K(2)

' case: ReDimPreserveOfALocalConst
' expect: a
' expect error 501 at 163:3: Illegal assignment: 'K'
MsgBox "a"
Sub S
  Const K = 1
  ReDim Preserve K(2)
End Sub
S
