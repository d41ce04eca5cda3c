' Calls of script functions with simple arguments.
Function Twice(x) : x = x * 2 : Twice = x : End Function
Dim a(3)
a(1) = 5
WScript.Echo Twice(a(1)), a(1)                  ' expect: 10 10
i = 3
WScript.Echo Twice(i), i                        ' expect: 6 6
WScript.Echo Twice(i + 0), i                    ' expect: 12 6
WScript.Echo Twice((i)), i                      ' expect: 12 6
' A by-reference argument passed down a recursion changes the caller's variable.
Function CountDown(n)
    If n > 0 Then
        n = n - 1
        CountDown = CountDown(n) + 1
    Else
        CountDown = 0
    End If
End Function
k = 4
WScript.Echo CountDown(k), k                    ' expect: 4 0
' Each call has its own On Error state; a handler set in a callee ends with it.
Function Down(n)
    On Error Resume Next
    If n > 0 Then
        Down = Down(n - 1) + 1
        Exit Function
    End If
    Down = 1 / 0
    Down = 100
End Function
WScript.Echo Down(5)                            ' expect: 105
Function Strict(n)
    If n = 0 Then Strict = 1 / n Else Strict = Strict(n - 1) + 1
End Function
On Error Resume Next
r = Strict(3)
WScript.Echo "after", Err.Number, IsEmpty(r)    ' expect: after 11 True
On Error GoTo 0
' A call site follows the name when code given later defines it again.
Function Pick(x) : Pick = x : End Function
s = ""
For i = 1 To 3
    s = s & Pick(i) & " "
    If i = 1 Then ExecuteGlobal "Function Pick(x) : Pick = x * 10 : End Function"
    If i = 2 Then ExecuteGlobal "Dim Pick : Pick = Array(7, 8, 9, 11)"
Next
WScript.Echo s                                  ' expect: 1 20 11 
