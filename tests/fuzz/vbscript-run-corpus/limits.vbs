On Error Resume Next
s = Space(2147483647)
s = String(-1, "a")
t = FormatNumber(1, 2147483647)
ReDim a(2147483646)
ReDim b(100000, 100000)
u = "xx"
Do While Err.Number = 0
  u = u & u
Loop
Dim d() : x = d()
Set o = Nothing : y = (o)(1)
z = CInt(Nothing) + Chr(65536) + Replace(Null, "a", "b")
