' The parser's corners, and its errors with their positions.

' the parser's corners
' case: ReDimDeclaresUnderOptionExplicit
' expect: 2z
Option Explicit
ReDim r(2)
r(2) = "z"
MsgBox UBound(r) & r(2)

' case: ScriptLevelConstVisibility
' expect: 3
Private Const A = 1
Public Const B = 2
MsgBox A + B

' case: LastDefinitionWins
' expect: 2
Sub S
  MsgBox 1
End Sub
S
Sub S
  MsgBox 2
End Sub

' case: AmpersandBeforeName
' expect: xthere
hi = "there"
MsgBox "x" &hi

' case: NestedOneLineIf
' expect: b
' expect: c
If True Then If False Then MsgBox "a" Else MsgBox "b"
If False Then MsgBox "x" Else If True Then MsgBox "c"

' case: ElseAndEndIfOnOneLine
' expect: 3
x = 1
If x = 2 Then
  x = 5
Else x = 3 End If
MsgBox x

' case: StatementAfterProcedureHeader
' expect: in
' expect: 8
Sub F() MsgBox "in"
End Sub
Function G(a) G = a * 2
End Function
F
MsgBox G(4)

' case: LongHexLiterals
' expect: 255 -1 65535 -32768 15
MsgBox &H00000000FF & " " & &HFFFFFFFF & " " & &HFFFF& & " " & &H8000 & " " & &O17

' case: ContinuationWithoutBlank
' expect: 5
x =_
  5
MsgBox x

' case: BracketedNames
' expect: 9
[dim] = 4 : [my var] = 5
MsgBox [dim] + [my var]

' compile errors of the new statements
' case: PropertyGetWithoutAName
' expect error 1010 at 75:15: Expected identifier
Class C
  Property Get
End Class

' case: ClassWithoutEnd
' expect error 1014 at 83:1: Expected 'End Class'
Class C
  Sub S
  End Sub

' case: PropertyOutsideAClass
' expect error 1048 at 86:1: Must be defined inside a Class
Property Get X
End Property

' case: WithWithoutEnd
' expect error 1014 at 93:1: Expected 'End With'
With x
  .a = 1

' case: PrivateDefaultMember
' expect error 1057 at 97:11: 'Default' specification must also specify 'Public'
Class C
  Private Default Function F
  End Function
End Class
