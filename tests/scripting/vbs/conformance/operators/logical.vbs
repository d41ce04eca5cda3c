WScript.Echo True And False, True Or False, True Xor True, Not True ' expect: False True False False
WScript.Echo 12 And 10, 12 Or 10, 12 Xor 10, Not 0, Not 5     ' expect: 8 14 6 -1 -6
WScript.Echo True Eqv False, False Imp True, True Imp False  ' expect: False True False
WScript.Echo 5 Eqv 3, 5 Imp 3                                 ' expect: -7 -5
WScript.Echo TypeName(True And 1), TypeName(1 And 70000)       ' expect: Integer Long
WScript.Echo Not 1 = 2                                         ' expect: True
WScript.Echo 1 < 2 And 3 > 2                                   ' expect: True
