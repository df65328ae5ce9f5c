Function Fact(ByVal n)
  If n <= 1 Then
    Fact = 1
  Else
    Fact = n * Fact(n - 1)
  End If
End Function
Sub Show(ByRef x)
  MsgBox x
  Exit Sub
End Sub
Call Show(Fact(5))
Show (1), 2
