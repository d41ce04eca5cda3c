' A failing If condition under On Error Resume Next goes on with the statement after
' it, which is the first statement of the Then block.
On Error Resume Next
If 1 / 0 = 5 Then
    WScript.Echo "entered"                      ' expect: entered
Else
    WScript.Echo "else"
End If
WScript.Echo Err.Number                         ' expect: 11
