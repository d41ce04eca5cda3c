Class Account
    Private m_balance
    Public Function Deposit(n) : m_balance = m_balance + n : Set Deposit = Me : End Function
    Public Property Get Balance : Balance = m_balance : End Property
    Public Sub Report : WScript.Echo "balance " & Balance : End Sub
    Private Sub Secret : End Sub
End Class
Set acct = New Account
acct.Deposit(5).Deposit(7).Report              ' expect: balance 12
With acct
    .Deposit 3
    .Report                                     ' expect: balance 15
End With
acct.Secret ' expect runtime error 438: Object doesn't support this property or method
