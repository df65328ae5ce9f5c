' Classes: members, Class_Initialize and Class_Terminate, Me; Execute, ExecuteGlobal, Eval, GetRef.

' classes, Execute, ExecuteGlobal, Eval, GetRef
' case: Classes
' expect: 10 Counter 20 i2 True
' expect: bye c
' expect: after
Class Counter
  Private m_count
  Public Name
  Dim items(2)
  Private Sub Class_Initialize()
    m_count = 0 : Name = "c"
  End Sub
  Private Sub Class_Terminate()
    MsgBox "bye " & Name
  End Sub
  Public Property Get Count
    Count = m_count
  End Property
  Public Property Let Count(v)
    m_count = v
  End Property
  Public Default Function Bump(n)
    m_count = m_count + n
    Set Bump = Me
  End Function
  Function Twice()
    Twice = Count * 2
  End Function
End Class
Set c = New Counter
c.Count = 5
c.Bump(2).Bump 3
c.items(1) = "i"
MsgBox c.Count & " " & TypeName(c) & " " & c.Twice & " " & c.items(1) & UBound(c.items) & " " & (c Is c.Bump(0))
Set c = Nothing
MsgBox "after"

' case: ObjectFieldsReachTheirMembers
' expect: 2C
Class C
  Public N, Child
End Class
Set x = New C
Set x.Child = New C
x.Child.N = 2
MsgBox x.Child.N & TypeName(x.Child)

' case: ExecuteEvalGetRef
' expect: 12 60 True
' expect: 43
' expect: hi there
' expect: 3
ExecuteGlobal "Function Twice(n) : Twice = n * 2 : End Function"
x = 5
Execute "x = x + 1"
MsgBox Twice(x) & " " & Eval("x * 10") & " " & Eval("Twice(2) = 4")
Function F()
  Dim y
  y = 2
  Execute "y = y * 21 : z = 1"
  F = y + Eval("z")
End Function
MsgBox F()
Sub Hello(who)
  MsgBox "hi " & who
End Sub
Set h = GetRef("Hello")
h "there"
ExecuteGlobal "Class Pt : Public X : End Class"
Set p = New Pt
p.X = 3
MsgBox p.X

' case: MeAndReleasesInClassTerminate
' expect: B 1
' expect: B 2
' expect: B 3
' expect: cleaned 1
' expect: kept 3
' expect: end
Class C
  Public N, Child
  Sub Class_Terminate
    MsgBox "B " & Me.N
    If N = 1 Then
      Set a = Child : Set Child = Nothing : Set a = Nothing
      Cleanup
    End If
    If N = 3 Then Set kept = Me
  End Sub
  Sub Cleanup
    MsgBox "cleaned " & N
  End Sub
End Class
Dim kept
Set x = New C : x.N = 1 : Set x.Child = New C : x.Child.N = 2 : Set x.Child.Child = New C : x.Child.Child.N = 3
Set x = Nothing
MsgBox "kept " & kept.N
Set kept = Nothing
MsgBox "end"

' The old value goes once the new one is in place: a Class_Terminate run by the
' assignment sees the new value, and may set the same variable or drop the array
' that holds the element.
' case: ClassTerminateDuringAnAssignment
' expect: gone 1 Nothing
' expect: C 2
' expect: gone 2 Nothing
' expect: gone 4 Integer
' expect: Empty
' expect: gone 6 Nothing
' expect: True
Class C
  Public N
  Sub Class_Terminate
    If N = 4 Then MsgBox "gone 4 " & TypeName(arr(0)) : arr = Empty Else MsgBox "gone " & N & " " & TypeName(v)
    If N = 1 Then Set v = New C : v.N = 2
  End Sub
End Class
Dim v, arr
Set v = New C : v.N = 1
Set v = Nothing
MsgBox TypeName(v) & " " & v.N
Set v = Nothing
ReDim arr(1) : Set arr(0) = New C : arr(0).N = 4
arr(0) = 5
MsgBox TypeName(arr)
Dim fixed(1) : Set fixed(1) = New C : fixed(1).N = 6
Erase fixed
MsgBox IsEmpty(fixed(1))

' case: RunawayClassTerminateIsAnError
' expect: 28 Out of stack space
Class C
  Sub Class_Terminate
    Set y = New C
  End Sub
End Class
On Error Resume Next
Set x = New C
Set x = Nothing
MsgBox Err.Number & " " & Err.Description

' Class_Terminate making and dropping objects without end: the release that started it fails
' case: ClassTerminateWithoutEndOnRelease
' expect: a
' expect error 28 at 152:3: Out of stack space
MsgBox "a"
Class C
  Sub Class_Terminate
    Set y = New C
  End Sub
End Class
Set x = New C
Set x = Nothing

' case: ClassTerminateWithoutEndAtTheEnd
' expect: a
' expect error 28 at 164:3: Out of stack space
MsgBox "a"
Class C
  Sub Class_Terminate
    Dim y : Set y = New C
  End Sub
End Class
Set x = New C
