Class Node
  Public N, Child
  Private Sub Class_Terminate()
    WScript.Echo "gone " & Me.N
    If N = 0 Then Set Child = Nothing :Node : a.Child.N = 2
Set a = Nothing
Set keep = Nothing
On Error Resume Next
Set r = New Runaway
 Set keep = Me
  End Sub
End Class
Class Runaway
  Sub Class_Terminate
    Dim y : Set y = New Runaway
  End Sub
End Class
Dim keep
Set a = New Node : a.N = 1 : Set a.Child = New Node : a.Child.N = 2
Set a = Nothing
Set keep = Nothing
On Error Resume Next
Set r = New Runaway
Set r = Nothing
WScript.Echo Err.Description
