Dim g
g = "global"
Sub UseGlobal : g = g & "+sub" : End Sub
UseGlobal
WScript.Echo g                                  ' expect: global+sub
Sub MakeLocal : undeclared = "local" : End Sub
MakeLocal
WScript.Echo IsEmpty(undeclared)                ' expect: True
Sub Shadow
    Dim g
    g = "shadowed"
End Sub
Shadow
WScript.Echo g                                  ' expect: global+sub
later = 1
Sub SeesLater : later = later + 1 : End Sub
SeesLater
WScript.Echo later                              ' expect: 2
Function Counter()
    Dim c
    c = c + 1
    Counter = c
End Function
WScript.Echo Counter(), Counter()               ' expect: 1 1
Const Pi = 3.14159, Greeting = "hi", Neg = -5
WScript.Echo Pi, Greeting, Neg                  ' expect: 3.14159 hi -5
Sub LocalConst
    Const Inner = 42
    WScript.Echo Inner                          ' expect: 42
End Sub
LocalConst
Pi = 3 ' expect runtime error 501: Illegal assignment
