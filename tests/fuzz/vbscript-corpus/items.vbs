parts = Split("DOMAIN\user", "\")
WScript.Echo Split("a,b", ",")(1), Array(10, 20)(1), parts(1) > 9, 9 < "10", Len("ab") > ""
Dim m(2, 2), e()
m(1, 1) = Array(Array(5))
x = m(1, 1)(0)(0)
Sub Inc(v) : v = v + 1 : End Sub
Inc m(2, 2) : Inc (x) : Inc(x) : Call Inc(x)
MsgBox "done", , "title"
r = FormatNumber(.12, , , -1) & FormatCurrency(-3.5) & FormatPercent(.5) & DatePart("ww", Now, vbMonday, vbFirstFourDays)
r = r & Escape("a b") & Unescape("%u0041") & RGB(1, 2, 3) & ScriptEngine & LenB("ab") & MidB("abc", 2) & ChrB(65)
r = r & TypeName(CByte(1) + CByte(2)) & CCur(1.23456) & CSng(1) / 3 & (-3 ^ 2) & (False Imp Null) & &HFFFFFFFF
r = r & DateDiff("ww", #1/1/2024#, #3/1/2024#, vbSunday) & CDate("45000") & InputBox("name?", , "x")
[dim] = 1 : y =_
  2
If y = 2 Then If x Then z = 1 Else z = 2
If y = 3 Then
  z = 4
Else z = 5 End If
WScript.Echo r, z, Err.Source, SetLocale(1033), GetLocale
WScript.Quit 2
