Class Account
  Private m_balance
  Public Owner
  Dim history(3)
  Private Sub Class_Initialize()
    m_balance = 0 : Owner = "nobody"
  End Sub
  Private Sub Class_Terminate()
    WScript.Echo "closed " & Owner
  End Sub
  Public Property Get Balance
    Balance = m_balance
  End Property
  Public Property Let Balance(v)
    If v < 0 Then Err.Raise 5
    m_balance = v
  End Property
  Public Property Set Partner(o)
    Set history(0) = o
  End Property
  Public Default Function Deposit(n)
    m_balance = m_balance + n
    Set Deposit = Me
  End Function
End Class
Set a = New Account
a.Owner = "ann"
a.Deposit(5).Deposit 7
a.Balance = a.Balance * 2
Set a.Partner = New Account
Set b = a
MsgBox a.Balance & TypeName(a) & (a Is b)
Set a = Nothing
