Class Link : Public Prev : End Class
Set p = Nothing
For i = 1 To 1000 : Set b = New Link : Set b.Prev = p : Set p = b : Next
Set b = Nothing : Set p = Nothing
For i = 1 To 1000 : Set d = CreateObject("Scripting.Dictionary") : d.Add "n", q : Set q = d : Next
Set d = Nothing : Set q = Nothing
For i = 1 To 1000 : a = Array(a) : Next
Set s = CreateObject("Scripting.Dictionary")
s.Add "deep", a
a = Empty
WScript.Echo (s.Keys)(0)
