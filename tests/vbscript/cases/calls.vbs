' Calls: indexing what a call answers, omitted arguments, ByRef and ByVal.

' indexing what a call or an element answers
' case: IndexCallResults
' expect: user203c2
Function GetABC()
  GetABC = Array("a", "b", "c")
End Function
x = Array(Array(1, 2), Array(3, 4))
MsgBox Split("DOMAIN\user", "\")(1) & Array(10, 20, 30)(1) & x(1)(0) & GetABC()(2) & (x)(0)(1)

' an empty argument is a missing optional one
' case: OmittedArguments
' expect: Backup finished
' expect: 0.12|(5.0)|.50|1234567.89|3
MsgBox "Backup finished", , "Nightly backup"
MsgBox FormatNumber(.12, , , -1) & "|" & FormatNumber(-5, 1, , -1) & "|" & FormatNumber(0.5, 2, 0) & "|" & FormatNumber(1234567.891, , , , 0) & "|" & InStr(, "abc", "c")

' ByRef elements, parentheses make a copy
' case: ByRefAndByVal
' expect: 2 8 3
Sub Inc(v)
  v = v + 1
End Sub
a = Array(1, 2) : Dim m(1, 1) : m(1, 1) = 7
Inc a(0) : Inc m(1, 1)
x = 1
Inc (x)
Inc x
Call Inc(x)
Inc(x)
MsgBox a(0) & " " & m(1, 1) & " " & x

' case: ByRefThroughMethods
' expect: 8 6
Class T
  Sub Twice(v)
    v = v * 2
  End Sub
End Class
Set t = New T : a = Array(3) : n = 4
t.Twice n : t.Twice a(0) : t.Twice (n)
MsgBox n & " " & a(0)
