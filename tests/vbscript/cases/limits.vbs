' The limits that keep a script from taking the program down: long chains are freed one link at a
' time, and sizes that cannot be met are the language's own errors, not an abort or a long stall.

' long chains are freed one link at a time, not by a recursion as deep as the chain
' case: ObjectChainIsFreed
' expect: 50000
Class C
  Public N
  Sub Class_Terminate
    gone = gone + 1
  End Sub
End Class
Dim gone
Set p = Nothing
For i = 1 To 50000 : Set b = New C : Set b.N = p : Set p = b : Next
Set b = Nothing
Set p = Nothing
MsgBox gone

' case: NestedArraysAreFreed
' expect: 0
' expect: freed
For i = 1 To 200000 : a = Array(a) : Next
MsgBox UBound(a(0)(0))
a = Empty
MsgBox "freed"

' sizes that cannot be met: the language's own errors, not an abort or a long stall
' case: FormatNumberWithHugeDecimals
' expect: a
' expect error 5 at 33:1: Invalid procedure call or argument
MsgBox "a"
x = FormatNumber(1, 2147483647)

' case: FormatNumberWithLargeDecimals
' expect: a
' expect error 5 at 39:1: Invalid procedure call or argument
MsgBox "a"
x = FormatNumber(1, 999999999)

' case: SpaceBeyondTheStringLimit
' expect: a
' expect error 7 at 45:1: Out of memory
MsgBox "a"
x = Space(2147483647)

' case: StringWithANegativeCount
' expect: a
' expect error 5 at 51:1: Invalid procedure call or argument
MsgBox "a"
x = String(-1, "a")

' case: ReDimBeyondTheArrayLimit
' expect: a
' expect error 7 at 57:1: Out of memory
MsgBox "a"
ReDim a(2147483646)

' case: ReDimOfTheLargestBound
' expect: a
' expect error 7 at 63:1: Out of memory
MsgBox "a"
ReDim a(2147483647)

' case: ReDimOfTwoLargeDimensions
' expect: a
' expect error 7 at 69:1: Out of memory
MsgBox "a"
ReDim a(100000, 100000)

' case: StringDoubledWithoutEnd
' expect: a
' expect error 7 at 77:3: Out of memory
MsgBox "a"
s = "xxxxxxxxxxxxxxxx"
Do
  s = s & s
Loop

' case: RoundWithHugeDecimals
' expect: a
' expect error 5 at 84:1: Invalid procedure call or argument
MsgBox "a"
x = Round(1, 99999)
