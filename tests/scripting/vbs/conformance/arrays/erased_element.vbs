ReDim d(2)
Erase d
WScript.Echo IsArray(d) ' expect: True
WScript.Echo d() ' expect runtime error 9: Subscript out of range
