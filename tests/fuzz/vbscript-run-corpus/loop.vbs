Option Explicit
Dim i, total, s
For i = 1 To 1000
  total = total + i
  If i Mod 100 = 0 Then s = s & total
Next
App.ShowMessage s
