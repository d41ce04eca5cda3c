' An argument left out reaches a script procedure as "missing": subtype Error (10).
Function Kinds(a, b, c)
    Kinds = VarType(a) & " " & VarType(b) & " " & VarType(c)
End Function
Sub Show(a, b, c)
    WScript.Echo TypeName(a), TypeName(b), IsEmpty(b), IsNull(b), c
End Sub
Show 1, , 3                                 ' expect: Integer Error False False 3
Call Show("x", , "z")                       ' expect: String Error False False z
WScript.Echo Kinds(1, , 3)                  ' expect: 2 10 2
WScript.Echo Kinds(, , )                    ' expect: 10 10 10
WScript.Echo Kinds(1, 2, )                  ' expect: 2 2 10
' The parameter is an ordinary variable inside: it can be tested, set and passed on.
Function OrDefault(v, fallback)
    If VarType(v) = vbError Then v = fallback
    OrDefault = v
End Function
' b goes by reference to both calls, so Kinds sees what OrDefault stored in it.
Function Outer(a, b)
    Outer = Kinds(a, b, OrDefault(b, "dflt"))
End Function
WScript.Echo OrDefault(, 7), OrDefault(3, 7), Outer(1, ) ' expect: 7 3 2 8 8
' The caller's variables are untouched around a missing by-reference argument.
Sub SetAll(x, y, z) : x = "x" : y = "y" : z = "z" : End Sub
p = 1 : q = 2
SetAll p, , q
WScript.Echo p, q                           ' expect: x z
' Class methods the same way.
Class Tool
    Public Function Describe(a, b)
        Describe = TypeName(a) & "/" & TypeName(b)
    End Function
End Class
Set t = New Tool
WScript.Echo t.Describe(, "b"), t.Describe("a", ) ' expect: Error/String String/Error
' A comma at the end of a statement's argument list leaves the last one out.
Sub Trail(a, b, c) : WScript.Echo VarType(a), VarType(b), VarType(c) : End Sub
Trail 1, ,                                  ' expect: 2 10 10
If True Then Trail , 2, Else Trail 0, 0, 0  ' expect: 10 2 10
' Leaving one out still counts as an argument.
Show 1, , 3, ' expect runtime error 450: Wrong number of arguments or invalid property assignment
