On Error Resume Next
b = ChrB(65) & ChrB(200) & LeftB("xyz", 3)
n = LenB(b) + InStrB(b, ChrB(200)) + AscB(MidB(b, 2))
If False Then Const k = -&H8000&
old = SetLocale("de-DE")
s = CStr(1.5) & FormatNumber(1234.5) & FormatCurrency(-2) & CDbl("1.234,5") & Day("3.4.2020") & CDate(0.5)
x = Empty Imp Null : y = CByte(170) Imp Null : z = Not Empty
q = "True" = True
n
SetLocale old
