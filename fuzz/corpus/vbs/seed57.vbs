WScript.Echo VarType(Empty), VarType(Null), VarType(1), VarType(100000), VarType(1.5) ' expect: 0 1 2 3 5
WScript.Echo VarType("s"), VarType(True), VarType(Array()), VarType(CByte(1)) ' expect: 8 11 8204 17
WScript.Echo VarType(Nothing), VarType(#1/1/2000#), VarType(CCur(1)), VarType(CSng(1)) ' expect: 9 7 6 4
WScript.Echo TypeName(CByte(200)), TypeName(CCur(1.5)), TypeName(CSng(1.5)) ' expect: Byte Currency Single
WScript.Echo CStr(CCur(1.23456)), CStr(CSng(1 / 3)), CStr(-0.5)  ' expect: 1.2346 0.3333333 -0.5
WScript.Echo CLng("  1,000 "), CDbl("1e3"), CInt("&H10"), CBool("true"), CBool(0) ' expect: 1000 1000 16 True False
WScript.Echo IsNumeric("12"), IsNumeric("1.5e3"), IsNumeric("abc"), IsNumeric(Empty), IsNumeric(Null) ' expect: True True False True False
WScript.Echo CStr(1E+15), CStr(1E+14 * 10 - 1), CStr(0.0001), CStr(0.00001) ' expect: 1E+15 999999999999999 0.0001 1E-05
WScript.Echo Chr(65), Asc("a"), AscW(ChrW(8364)), Asc(Chr(128)), Len(ChrW(8364)) ' expect: A 97 8364 128 1
WScript.Echo Int(-2.5), Fix(-2.5), Int(2.5), Abs(-3), TypeName(Int(2.5)) ' expect: -3 -2 2 3 Double
WScript.Echo IsEmpty(x), IsObject(Nothing), IsArray(Array(1)), IsNull(Empty) ' expect: True True True False
WScript.Echo Len(12345), Len(""), Len(True)  ' expect: 5 0 4
x = CInt(40000) ' expect runtime error 6: Overflow
