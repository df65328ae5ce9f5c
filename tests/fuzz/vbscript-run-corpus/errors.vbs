On Error Resume Next
x = 1 / 0
MsgBox Err.Number & " " & Err.Description, vbOKOnly, "T"
Err.Clear
On Error GoTo 0
Const A = &HFF, B = 1.5E3
Dim m(2, 3), d()
ReDim Preserve d(4)
Set o = CreateObject("WScript.Shell")
o.Run "notepad a.txt"
If o Is Nothing Then MsgBox "no" Else MsgBox "yes"
