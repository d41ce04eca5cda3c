On Error Resume Next
x = 1 / 0
WScript.Echo Err.Number, Err.Description, Err.Source ' expect: 11 Division by zero VBScript runtime error
Err.Clear
WScript.Echo Err.Number, "[" & Err.Description & "]" ' expect: 0 []
y = "a" * 2 : WScript.Echo "same line goes on"       ' expect: same line goes on
WScript.Echo Err.Number                               ' expect: 13
On Error GoTo 0
WScript.Echo Err.Number                               ' expect: 0
