' Counted loops whose counter changes type or value on the way.
' An Integer counter that passes 32767 goes on as a Long.
For i = 32766 To 32769 : s = s & TypeName(i) & " " : Next
WScript.Echo s, i, TypeName(i)                  ' expect: Integer Integer Long Long  32770 Long
s = ""
For i = -32767 To -32769 Step -1 : s = s & TypeName(i) & " " : Next
WScript.Echo s, i, TypeName(i)                  ' expect: Integer Integer Long  -32770 Long
' A Long counter that passes the largest Long ends as a Double.
n = 0
For i = 2147483646 To 2147483647 : n = n + 1 : Next
WScript.Echo n, i, TypeName(i)                  ' expect: 2 2147483648 Double
n = 0
For i = -2147483647 To -2147483648 Step -1 : n = n + 1 : Next
WScript.Echo n, i, TypeName(i)                  ' expect: 2 -2147483649 Double
' An Integer counter with a Long step is a Long from the start.
s = ""
For i = 1 To 5 Step CLng(2) : s = s & i & TypeName(i) & " " : Next
WScript.Echo s                                  ' expect: 1Long 3Long 5Long 
' The body gives the counter a fraction, a text or a Long.
s = ""
For i = 1 To 3 : i = i + 0.5 : s = s & i & " " : Next
WScript.Echo s, i, TypeName(i)                  ' expect: 1.5 3  4 Double
s = ""
For i = 1 To 3 : i = CStr(i) : s = s & TypeName(i) & " " : Next
WScript.Echo s, i, TypeName(i)                  ' expect: String String String  4 Double
s = ""
For i = 1 To 3 : i = CLng(i) : s = s & TypeName(i) & " " : Next
WScript.Echo s, i, TypeName(i)                  ' expect: Long Long Long  4 Long
' Step 0 never moves the counter; Exit For ends it.
n = 0
For i = 1 To 3 Step 0
    n = n + 1
    If n = 5 Then Exit For
Next
WScript.Echo n, i                               ' expect: 5 1
' Negative steps over Long values.
s = ""
For i = 100001 To 99997 Step -2 : s = s & i & " " : Next
WScript.Echo s, i                               ' expect: 100001 99999 99997  99995
' The bounds are read once.
lim = 3 : stp = 1 : n = 0
For i = 1 To lim Step stp : lim = 100 : stp = 50 : n = n + 1 : Next
WScript.Echo n, i                               ' expect: 3 4
' A procedure's own counter, and a counter passed by reference.
Sub CountInto(c)
    For c = 1 To 4 : Next
End Sub
Function LocalSum(top)
    Dim k, total
    For k = top To 1 Step -1
        total = total + k
        If k = 2 Then Exit Function
        LocalSum = total
    Next
End Function
CountInto z
WScript.Echo z, LocalSum(10)                    ' expect: 5 52
' An error inside the body under On Error Resume Next skips that statement only.
On Error Resume Next
s = ""
For i = 1 To 4
    x = 1 \ (i - 2)
    s = s & i & ":" & x & " "
Next
WScript.Echo s, Err.Number                      ' expect: 1:-1 2:-1 3:1 4:0  11

' A body of one assignment to a local that fails: skipped under On Error Resume Next,
' reported on its own line otherwise.
On Error GoTo 0
Function Tolerant(top)
    Dim k, total
    On Error Resume Next
    For k = 1 To top : total = total + 10 \ (k - 2) : Next
    Tolerant = total & " " & k & " " & Err.Number
End Function
Function Strict(top)
    Dim k, total
    For k = 1 To top
        total = total + 10 \ (k - 2)                ' expect runtime error 11: Division by zero
    Next
    Strict = total
End Function
WScript.Echo Tolerant(3)                        ' expect: 0 4 11
x = Strict(3)
