Function Fib(n)
    If n < 2 Then Fib = n Else Fib = Fib(n - 1) + Fib(n - 2)
End Function
WScript.Echo Fib(15)                            ' expect: 610
Function Join3(a, b, c)
    Join3 = a
    Join3 = Join3 & b
    Join3 = Join3 & c
End Function
WScript.Echo Join3("x", "y", "z")               ' expect: xyz
Function Nothing1() : End Function
WScript.Echo IsEmpty(Nothing1())                ' expect: True
Function EarlyOut(v)
    EarlyOut = "start"
    If v Then Exit Function
    EarlyOut = "end"
End Function
WScript.Echo EarlyOut(True), EarlyOut(False)   ' expect: start end
Sub Greet(name)
    If name = "" Then Exit Sub
    WScript.Echo "hello " & name
End Sub
Greet "bob"                                     ' expect: hello bob
Greet ""
WScript.Echo Later(2)                           ' expect: 4
Function Later(v) : Later = v * 2 : End Function
Function MakeObj() : Set MakeObj = New K : End Function
Class K : Public Name : End Class
Set k1 = MakeObj() : k1.Name = "k"
WScript.Echo TypeName(k1), k1.Name              ' expect: K k
Private Function Hidden() : Hidden = "private ok" : End Function
WScript.Echo Hidden()                           ' expect: private ok
