' Literals of every kind and how they print.
WScript.Echo 2 + 3 * 4                  ' expect: 14
WScript.Echo &HFF, &hff, &O17, &17      ' expect: 255 255 15 15
WScript.Echo &HFFFF, TypeName(&HFFFF)   ' expect: -1 Integer
WScript.Echo &H8000, &H10000            ' expect: -32768 65536
WScript.Echo &HFFFFFFFF, TypeName(&HFFFFFFFF) ' expect: -1 Long
WScript.Echo 32767, TypeName(32767), TypeName(32768), TypeName(2147483648) ' expect: 32767 Integer Long Double
WScript.Echo 1.5, .5, 1e3, 1.5E-7, 2.   ' expect: 1.5 0.5 1000 1.5E-07 2
WScript.Echo "say ""hi"""               ' expect: say "hi"
WScript.Echo #1/2/2003#, #2003-01-02 13:45:00# ' expect: 1/2/2003 1/2/2003 1:45:00 PM
WScript.Echo #3:04:05 PM#               ' expect: 3:04:05 PM
WScript.Echo TypeName(#1/2/2003#)       ' expect: Date
WScript.Echo True, False, TypeName(Null), TypeName(Empty), TypeName(Nothing) ' expect: True False Null Empty Nothing
