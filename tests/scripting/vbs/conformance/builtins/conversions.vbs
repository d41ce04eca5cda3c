' Conversions: half-to-even rounding, overflow, Null and text that is no number.
Function ErrOf(expr)
    On Error Resume Next
    Dim v
    v = Eval(expr)
    ErrOf = Err.Number
End Function

WScript.Echo CInt(2.5), CInt(3.5), CInt(-2.5), CInt(-36.75), CInt(0.51), CInt(32767.49), CInt(-32768.5), TypeName(CInt("1")) ' expect: 2 4 -2 -37 1 32767 -32768 Integer
WScript.Echo CLng(0.5), CLng(1.5), CLng("-0.5"), CLng(" 1,000 "), CLng(True), TypeName(CLng(1)) ' expect: 0 2 0 1000 -1 Long
WScript.Echo CByte(255.49), CByte("-0.5"), CByte(True), CByte(False), CByte(Empty), TypeName(CByte(1)) ' expect: 255 0 255 0 0 Byte
WScript.Echo CCur(1.23456), CCur(0.000149), CCur(2147483647.99), CCur(True), CCur("-0.5"), TypeName(CCur(1)) ' expect: 1.2346 0.0001 2147483647.99 -1 -0.5 Currency
WScript.Echo CDbl("1e3"), CDbl(True), CDbl(CCur(1.5)), TypeName(CDbl(1)), CSng(0.5), TypeName(CSng(1)) ' expect: 1000 -1 1.5 Double 0.5 Single
WScript.Echo CBool(5), CBool(-0.56), CBool("0"), CBool("TRUE"), CBool("#FALSE#"), CBool(Empty), TypeName(CBool(1)) ' expect: True True False True False False Boolean
WScript.Echo CStr(3.5), CStr(True), CStr(Empty) = "", TypeName(CStr(1)) ' expect: 3.5 True True String
WScript.Echo ErrOf("CInt(32767.5)"), ErrOf("CInt(-32768.51)"), ErrOf("CLng(2147483647.5)"), ErrOf("CByte(256)"), ErrOf("CByte(""-1"")"), ErrOf("CSng(1E+39)") ' expect: 6 6 6 6 6 6
WScript.Echo ErrOf("CInt("""")"), ErrOf("CLng(""TRUE"")"), ErrOf("CDbl(""#TRue#"")"), ErrOf("CBool("""")"), ErrOf("CCur(""x"")"), ErrOf("CByte(Array())") ' expect: 13 13 13 13 13 13
WScript.Echo ErrOf("CInt(Null)"), ErrOf("CStr(Null)"), ErrOf("CBool(Null)"), ErrOf("CDbl(Null)") ' expect: 94 94 94 94

' CDate: numbers are days since 30 December 1899, texts are read as dates.
WScript.Echo CDate(1), CDate("1"), CDate(-1), CDate(100000), CDate(Empty), TypeName(CDate(0)) ' expect: 12/31/1899 12/31/1899 12/29/1899 10/14/2173 12:00:00 AM Date
WScript.Echo CDate("1/2/2000"), CDate("2000-01-02 13:45"), CDate("January 5, 2024"), CDate("3:04 PM"), CDate(2.5) ' expect: 1/2/2000 1/2/2000 1:45:00 PM 1/5/2024 3:04:00 PM 1/1/1900 12:00:00 PM
WScript.Echo ErrOf("CDate("""")"), ErrOf("CDate(""x"")"), ErrOf("CDate(Null)"), ErrOf("CDate(3000000)") ' expect: 13 13 94 6

' Hex and Oct: an Integer in 16 bits, anything else in 32.
WScript.Echo Hex(0), Hex(16), Hex(-1), Hex(-16), Hex(-32767), Hex(-32768), Hex(CLng(-1)), Hex(&HDEADBEEF&) ' expect: 0 10 FFFF FFF0 8001 FFFF8000 FFFFFFFF DEADBEEF
WScript.Echo Hex(Empty), Hex("17"), Hex(228.5), Hex(2147483647.49), Hex(-2147483647.5), IsNull(Hex(Null)), TypeName(Hex(1)) ' expect: 0 11 E4 7FFFFFFF 80000000 True String
WScript.Echo Oct(0), Oct(9), Oct(8.5), Oct(9.5), Oct(-1), Oct(-32768), Oct(2147483647.49), Oct(-2147483648.5) ' expect: 0 11 10 12 177777 37777700000 17777777777 20000000000
WScript.Echo ErrOf("Hex(2147483647.5)"), ErrOf("Hex(""test"")"), ErrOf("Oct(-2147483648.51)"), ErrOf("Oct(""x"")") ' expect: 6 13 6 13
x = CInt("12x") ' expect runtime error 13: Type mismatch
