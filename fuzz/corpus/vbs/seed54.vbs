Function Describe(v)
    Select Case v
        Case 1, 2, 3
            Describe = "few"
        Case 4 To 9
            Describe = "range"
        Case Is >= 100
            Describe = "big"
        Case Else
            Describe = "other"
    End Select
End Function
WScript.Echo Describe(2), Describe(7), Describe(500), Describe(50) ' expect: few range big other
WScript.Echo Describe(Null), Describe(Empty)    ' expect: other other
Function Letter(v)
    Select Case LCase1(v)
        Case "a", "b" : Letter = "early"
        Case "y", "z" : Letter = "late"
        Case Else : Letter = "middle"
    End Select
End Function
Function LCase1(v) : LCase1 = v : End Function
WScript.Echo Letter("b"), Letter("z"), Letter("m") ' expect: early late middle
Select Case "x"
Case "y" : WScript.Echo "y"
Case "x" : WScript.Echo "x"                     ' expect: x
End Select
Select Case True
Case 1 > 2: WScript.Echo "no"
Case 2 > 1: WScript.Echo "select true"          ' expect: select true
End Select
' A text that is not a number, tested against a number written in the code.
Select Case "b"
Case 1: WScript.Echo "one" ' expect runtime error 13: Type mismatch
End Select
