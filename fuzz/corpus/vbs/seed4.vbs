Dim a(2)
a(2) = 1
WScript.Echo a(2) ' expect: 1
WScript.Echo a(3) ' expect runtime error 9: Subscript out of range
