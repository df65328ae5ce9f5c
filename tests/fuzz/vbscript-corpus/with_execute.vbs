Set d = CreateObject("Scripting.Dictionary")
With d
  .Add "one", 1
  .Item("two") = 2
  .CompareMode = 1
  x = .Count & Join(.Keys, ",")
End With
ExecuteGlobal "Function Twice(n) : Twice = n * 2 : End Function"
Execute "y = Twice(21)"
z = Eval("y + 1 = 43")
Sub Hello(who) : WScript.Echo "hi " & who : End Sub
Set h = GetRef("Hello")
h "there"
On Error Resume Next
Execute "x = ("
WScript.Echo Err.Number & Err.Description & Err.Source
