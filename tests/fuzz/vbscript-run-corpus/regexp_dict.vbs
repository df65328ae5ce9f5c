Set re = New RegExp
re.Pattern = "(\w+)@(\w+)\.(com|org)"
re.Global = True : re.IgnoreCase = True : re.Multiline = False
Set ms = re.Execute("a@b.com, C@D.ORG and x@y.net")
For Each m In ms
  s = s & m.Value & m.FirstIndex & m.Length & m.SubMatches(1) & ";"
Next
s = s & ms.Count & ms(0).SubMatches.Count & re.Test("none") & re.Replace("a@b.com", "$2 at $1 $& $$")
Set d = CreateObject("Scripting.Dictionary")
d.Add "k", d
d(1) = Array(1, 2, Array(3))
d.Key("k") = "q"
For Each k In d.Keys : t = t & k : Next
d.Remove 1
d.RemoveAll
WScript.Echo s, t, d.Count, d.Exists("q"), IsEmpty(d("missing"))
