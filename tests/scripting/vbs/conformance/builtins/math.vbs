' Math functions: results, the subtype they keep, and argument errors.
Function ErrOf(expr)
    On Error Resume Next
    Dim v
    v = Eval(expr)
    ErrOf = Err.Number
End Function

WScript.Echo Abs(-3), Abs(-32769), TypeName(Abs(-32768)), TypeName(Abs(Empty)), Abs(True), TypeName(Abs(CSng(-0.5))), TypeName(Abs("-1")), Abs(CCur(-1.5)), IsNull(Abs(Null)) ' expect: 3 32769 Long Integer 1 Single Double 1.5 True
WScript.Echo Int(1.99), Int(-1.99), Fix(-1.99), Int(CCur(-0.99)), Fix(CCur(-0.99)), TypeName(Int(CCur(1))), TypeName(Fix(True)), TypeName(Int("1.5")), IsNull(Fix(Null)) ' expect: 1 -2 -1 -1 0 Currency Integer Double True
WScript.Echo Sgn(-32769), Sgn(0), Sgn(0.5), Sgn(CCur(-1)), Sgn("-1"), Sgn(True), TypeName(Sgn(1.5)) ' expect: -1 0 1 -1 -1 -1 Integer
WScript.Echo Sqr(16), Sqr(Empty), Sqr(CCur(0.0625)), TypeName(Sqr(4)), Exp(0), Log(1), Round(Log(Exp(2)), 10), Round(Exp(1), 4) ' expect: 4 0 0.25 Double 1 0 2 2.7183
WScript.Echo Round(Atn(1) * 4, 6), Cos(0), Sin(0), Tan(0), Round(Sin(Atn(1) * 2), 6), Round(Cos(Atn(1) * 4), 6), TypeName(Cos(CByte(1))) ' expect: 3.141593 1 0 0 1 -1 Double
WScript.Echo ErrOf("Sqr(-2)"), ErrOf("Sqr(True)"), ErrOf("Log(0)"), ErrOf("Log(-1)"), ErrOf("Log(False)"), ErrOf("Exp(1000)"), ErrOf("Sgn(Null)"), ErrOf("Cos(""x"")"), ErrOf("Abs(""x"")") ' expect: 5 5 5 5 5 6 94 13 13

' Round: halves go to the even neighbour; the subtype stays for whole numbers.
WScript.Echo Round(2.5), Round(3.5), Round(-2.5), Round(-3.5), Round(3.3), Round(0.5), Round("2.5") ' expect: 2 4 -2 -4 3 0 2
WScript.Echo Round(1.2345, 2), Round(0.125, 2), Round(0.375, 2), Round(1.5, 0), Round(-1.005, 3), Round(123.456, 1) ' expect: 1.23 0.12 0.38 2 -1.005 123.5
WScript.Echo TypeName(Round(3)), TypeName(Round(3.3)), TypeName(Round("2")), Round(True), TypeName(Round(CCur(2.5))), Round(CCur(2.5)), Round(CCur(1.2345), 3), IsNull(Round(Null)) ' expect: Integer Double Double True Currency 2 1.234 True
WScript.Echo ErrOf("Round(1.5, -1)"), ErrOf("Round(1.5, Null)"), ErrOf("Round(""x"")") ' expect: 5 94 13

' Rnd with a negative argument reseeds; the same seed gives the same sequence.
a = Rnd(-3) : b = Rnd : c = Rnd(-3) : d = Rnd
WScript.Echo a = c, b = d, a <> b, TypeName(Rnd), Rnd(0) = Rnd(0), Rnd >= 0 And Rnd < 1 ' expect: True True True Single True True
x = Sqr(-1) ' expect runtime error 5: Invalid procedure call or argument
