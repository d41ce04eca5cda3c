Option Explicit
Sub S
    Dim known
    known = 1
    WScript.Echo known ' expect: 1
    unknown = 2 ' expect runtime error 500: Variable is undefined
End Sub
S
