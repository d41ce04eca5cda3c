' Null spreads through arithmetic and comparison, but not always through logic.
Dim n : n = Null
WScript.Echo IsNull(n + 1), IsNull(n * 0), IsNull(n = n), IsNull(n <> 1) ' expect: True True True True
WScript.Echo IsNull(n & Null), n & "x"                        ' expect: True x
WScript.Echo n And False, IsNull(n And True)                  ' expect: False True
WScript.Echo n Or True, IsNull(n Or False), IsNull(Not n)     ' expect: True True True
WScript.Echo False Imp n, IsNull(True Imp n)                  ' expect: True True
If n Then WScript.Echo "then" Else WScript.Echo "else"        ' expect: else
If Not n Then WScript.Echo "then" Else WScript.Echo "else"    ' expect: else
WScript.Echo Len(n) & "|"                                     ' expect: |
x = CStr(n) ' expect runtime error 94: Invalid use of Null
