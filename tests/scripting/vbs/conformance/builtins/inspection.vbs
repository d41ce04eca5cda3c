' Type inspection, arrays and RGB.
Function ErrOf(expr)
    On Error Resume Next
    Dim v
    v = Eval(expr)
    ErrOf = Err.Number
End Function

Class Holder
    Public Value
    Public Default Property Get Self
        Self = Value
    End Property
End Class

Class Plain
End Class

Set h = New Holder
Set p = New Plain
WScript.Echo IsNumeric(p), IsDate(p), IsNumeric(Nothing), IsDate(Nothing) ' expect: False False False False
Dim fixed(2, 4), dynamic()
WScript.Echo IsArray(fixed), IsArray(Array()), IsArray(Empty), IsArray("a"), IsArray(h) ' expect: True True False False False
WScript.Echo IsEmpty(Empty), IsEmpty(unset), IsEmpty(""), IsEmpty(Null), IsEmpty(h) ' expect: True True False False False
WScript.Echo IsNull(Null), IsNull(Empty), IsNull(h), IsObject(h), IsObject(Nothing), IsObject(1) ' expect: True False False True True False
WScript.Echo IsNumeric(1), IsNumeric("44"), IsNumeric(" 1e3 "), IsNumeric("&HFF"), IsNumeric("x"), IsNumeric(Empty), IsNumeric(Null), IsNumeric(True), IsNumeric(#1/1/2000#), IsNumeric(fixed) ' expect: True True True True False True False True False False
h.Value = 5
WScript.Echo IsNumeric(h), IsDate(#1/1/2000#), IsDate("1/1/2000"), IsDate("March 3, 2021"), IsDate("4"), IsDate(4), IsDate("x"), IsDate(Null), IsDate(h) ' expect: True True True True False False False False False
WScript.Echo TypeName(1), TypeName(32768), TypeName(1.5), TypeName("s"), TypeName(Empty), TypeName(Null), TypeName(Nothing), TypeName(h), TypeName(fixed), TypeName(True) ' expect: Integer Long Double String Empty Null Nothing Holder Variant() Boolean
WScript.Echo VarType(Empty), VarType(Null), VarType(1), VarType(32768), VarType(CSng(1)), VarType(1.5), VarType(CCur(1)), VarType(#1/1/2000#), VarType("s"), VarType(h), VarType(True), VarType(CByte(1)), VarType(fixed) ' expect: 0 1 2 3 4 5 6 7 8 2 11 17 8204
WScript.Echo TypeName(VarType(1)), vbArray + vbVariant, VarType(Array()) = vbArray + vbVariant ' expect: Integer 8204 True

a = Array("a1", 2, "a3")
b = a
a(0) = "changed"
WScript.Echo UBound(a), LBound(a), b(0), TypeName(a(1)), UBound(Array()), TypeName(UBound(a)) ' expect: 2 0 a1 Integer -1 Long
WScript.Echo UBound(fixed), UBound(fixed, 1), UBound(fixed, 2), LBound(fixed, 2) ' expect: 2 2 4 0
WScript.Echo ErrOf("UBound(Empty)"), ErrOf("UBound(Null)"), ErrOf("LBound(""a"")"), ErrOf("UBound(fixed, 3)"), ErrOf("UBound(fixed, 0)"), ErrOf("UBound(dynamic)") ' expect: 13 13 13 9 9 9

WScript.Echo RGB(0, &H1F, &HF1) = &HF11F00&, RGB(&HEF, &HAB, &HCD) = &HCDABEF&, Hex(RGB(1, 256, 273)), TypeName(RGB(1, 2, 3)) ' expect: True True FFFF01 Long
WScript.Echo RGB(255, 0, 0) = vbRed, RGB(0, 0, 255) = vbBlue, vbWhite, vbBlack, TypeName(vbGreen) ' expect: True True 16777215 0 Long
WScript.Echo ErrOf("RGB(-1, 0, 0)"), ErrOf("RGB(0, -2, 0)"), ErrOf("RGB(0, 0, Null)") ' expect: 5 5 94
x = UBound(5) ' expect runtime error 13: Type mismatch
