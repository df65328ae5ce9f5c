Select Case x
  Case 1, 2
    y = "a"
  Case Else
    y = "b"
End Select
Do While n < 3 : n = n + 1 : Loop
Do : n = n - 1 : Loop Until n = 0
While w < 2
  w = w + 1
Wend
For Each v In Array(1, "x", #1/2/2024#)
  If v = 1 Then Exit For
Next
