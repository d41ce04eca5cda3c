WScript.Echo 7 \ 2, -7 \ 2, 7 Mod 3, -7 Mod 3, 7.5 Mod 2  ' expect: 3 -3 1 -1 0
WScript.Echo 2 ^ 10, -2 ^ 2, 2 ^ -1, 2 ^ 3 ^ 2            ' expect: 1024 -4 0.5 64
WScript.Echo 1 / 3, 0.1 + 0.2, 10 / 4                     ' expect: 0.333333333333333 0.3 2.5
WScript.Echo 32767 + 1, TypeName(32767 + 1)               ' expect: 32768 Long
WScript.Echo TypeName(2147483647 + 1), 2147483647 + 1     ' expect: Double 2147483648
WScript.Echo TypeName(1 + 1), TypeName(1 / 1), TypeName(5 \ 2) ' expect: Integer Double Integer
WScript.Echo 2.5 \ 1, 3.5 \ 1, CInt(2.5), CInt(3.5)      ' expect: 2 4 2 4
WScript.Echo "12" + 1, TypeName("12" + 1), "3" * "4"      ' expect: 13 Double 12
WScript.Echo "1" + "2", "a" & 1 & True                    ' expect: 12 a1True
WScript.Echo Empty + Empty, TypeName(Empty + Empty), Empty + "x" ' expect: 0 Integer x
WScript.Echo True + True, TypeName(True + 1)              ' expect: -2 Integer
WScript.Echo -(-32768), TypeName(-(-32768))               ' expect: 32768 Long
WScript.Echo #1/1/2000# + 1, TypeName(#1/1/2000# + 1)     ' expect: 1/2/2000 Date
WScript.Echo #1/3/2000# - #1/1/2000#                      ' expect: 2
