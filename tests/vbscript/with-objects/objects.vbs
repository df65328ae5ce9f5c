' The language with the script host's objects (Scripting.Dictionary, VBScript.RegExp): default
' members, With, Set properties, Class_Terminate of items, and errors the objects raise.

' case: IndexingAnObjectsDefaultMember
' expect: vv
Set d = CreateObject("Scripting.Dictionary")
d.Add "k", "v"
MsgBox (d)("k") & d("k")

' case: WithBlock
' expect: 21
Set d = CreateObject("Scripting.Dictionary")
With d
  .Add "a", 1
  .Item("b") = 2
  MsgBox .Count & .Item("a")
End With

' case: PropertySetAndObjectFields
' expect: 1
Class Box
  Private m_o
  Property Set Item(o)
    Set m_o = o
  End Property
  Property Get Item
    Set Item = m_o
  End Property
End Class
Set b = New Box
Set b.Item = CreateObject("Scripting.Dictionary")
b.Item.Add "x", 1
MsgBox b.Item.Count

' the parser: a group after a callee and a blank starts the argument
' case: GroupThenIndexAsArgument
' expect: 2
' expect: v
' expect: 1
' expect: 1
' expect: 2
Class T
  Sub Show(v)
    MsgBox v
  End Sub
End Class
Set t = New T
a = Array(1, 2)
Set d = CreateObject("Scripting.Dictionary") : d.Add "k", "v"
MsgBox (a)(1)
MsgBox (d)("k")
t.Show (a)(0)
If True Then MsgBox (a)(0) Else MsgBox 0
MsgBox (a(1))

' case: ErrDescriptionOfAHostObjectsMember
' expect: 438|Object doesn't support this property or method
On Error Resume Next
Set d = CreateObject("Scripting.Dictionary")
d.Frob
MsgBox Err.Number & "|" & Err.Description

' The same for a dictionary's items: replaced, removed, or all removed.
' case: ClassTerminateOfADictionaryItem
' expect: gone 1 1 Integer
' expect: gone 2 0 Empty
' expect: 1
' expect: gone 3 0 Empty
' expect: 1
Class C
  Public N
  Sub Class_Terminate
    MsgBox "gone " & N & " " & d.Count & " " & TypeName(d("k"))
  End Sub
End Class
Set d = CreateObject("Scripting.Dictionary")
Set c = New C : c.N = 1 : d.Add "k", c : Set c = Nothing
d("k") = 5
Set c = New C : c.N = 2 : Set d("k") = c : Set c = Nothing
d.Remove "k"
MsgBox d.Count
Set c = New C : c.N = 3 : Set d("k") = c : Set c = Nothing
d.RemoveAll
MsgBox d.Count

' case: DictionaryChainIsFreed
' expect: 1
' expect: freed
For i = 1 To 100000 : Set d = CreateObject("Scripting.Dictionary") : d.Add "n", p : Set p = d : Next
MsgBox p("n")("n").Count
Set d = Nothing
Set p = Nothing
MsgBox "freed"

' A cycle through a dictionary and class instances: under the leak checker this fails when it outlives the run.
' case: ObjectsThatReferToEachOtherAreFreed
' expect: made
Class Node
  Public Other
End Class
Set a = New Node
Set b = New Node
Set a.Other = b
Set b.Other = a
Set d = CreateObject("Scripting.Dictionary")
d.Add "self", d
d.Add "node", a
MsgBox "made"

' case: DictionaryDuplicateKey
' expect: a
' expect error 457 at 116:1: This key is already associated with an element of this collection
MsgBox "a"
Set d = CreateObject("Scripting.Dictionary")
d.Add 1, 1
d.Add 1, 2

' case: DictionaryRemoveOfAMissingKey
' expect: a
' expect error 32811 at 123:1: Element not found
MsgBox "a"
Set d = CreateObject("Scripting.Dictionary")
d.Remove "k"

' case: RegExpWithABadPattern
' expect: a
' expect error 5017 at 131:1: Syntax error in regular expression
MsgBox "a"
Set re = CreateObject("VBScript.RegExp")
re.Pattern = "("
x = re.Test("a")

' case: DeeplyNestedArrayIntoADictionary
' expect: a
' expect error 28 at 139:1: Out of stack space
MsgBox "a"
For i = 1 To 200000 : a = Array(a) : Next
Set d = CreateObject("Scripting.Dictionary")
d.Add 1, a
