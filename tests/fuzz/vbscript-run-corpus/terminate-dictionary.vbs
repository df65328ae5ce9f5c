Class C
  Public N
  Sub Class_Terminate
    WScript.Echo "gone " & N & " " & d.Count & " " & TypeName(d("k"))
  End Sub
End Class
Set d = CreateObject("Scripting.Dictionary")
Set c = New C : c.N = 1 : d.Add "k", c : Set c = Nothing
d("k") = 5
Set c = New C : c.N = 2 : Set d("k") = c : Set c = Nothing
d.Remove "k"
Set c = New C : c.N = 3 : d.Key("k") = c : Set d(c) = New C
d.RemoveAll
WScript.Echo d.Count
