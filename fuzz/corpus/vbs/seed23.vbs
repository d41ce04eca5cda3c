' Inside a procedure with its own On Error Resume Next, a failing statement is skipped
' and the procedure goes on with the next one.
Sub Tolerant
    On Error Resume Next
    WScript.Echo "a"                            ' expect: a
    x = 1 / 0
    WScript.Echo "b", Err.Number                ' expect: b 11
End Sub
Tolerant
' Without one, the error leaves the procedure and the caller's handler resumes after
' the call.
Sub Fragile
    WScript.Echo "c"                            ' expect: c
    x = 1 / 0
    WScript.Echo "never"
End Sub
On Error Resume Next
Fragile
WScript.Echo "d", Err.Number                    ' expect: d 11
Err.Clear
' The handler of a procedure ends with it.
Sub SetsHandler : On Error Resume Next : End Sub
SetsHandler
On Error GoTo 0
z = 1 / 0 ' expect runtime error 11: Division by zero
