' Out of stack space is an ordinary error: a caller can carry on past it.
Function Deep(n) : Deep = Deep(n + 1) : End Function
On Error Resume Next
x = Deep(1)
WScript.Echo Err.Number, Err.Description ' expect: 28 Out of stack space
