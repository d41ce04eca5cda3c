Dim a(2), m(1, 2)
WScript.Echo UBound(a), LBound(a), UBound(m), UBound(m, 2) ' expect: 2 0 1 2
m(1, 2) = "corner"
WScript.Echo m(1, 2)                            ' expect: corner
Dim d()
ReDim d(3)
d(3) = "last"
ReDim Preserve d(5)
WScript.Echo UBound(d), d(3), IsEmpty(d(5))    ' expect: 5 last True
ReDim d(1)
WScript.Echo UBound(d), IsEmpty(d(1))           ' expect: 1 True
ReDim grid(1, 1)
grid(1, 1) = "x"
ReDim Preserve grid(1, 3)
WScript.Echo grid(1, 1), UBound(grid, 2)        ' expect: x 3
e = Array()
WScript.Echo UBound(e)                          ' expect: -1
Erase d
WScript.Echo IsArray(d)                         ' expect: True
a(0) = 1
Erase a
WScript.Echo UBound(a), IsEmpty(a(0))           ' expect: 2 True
nested = Array(Array(1, 2), Array(3, 4))
WScript.Echo nested(1)(0)                       ' expect: 3
nested(1)(0) = 30
WScript.Echo nested(1)(0)                       ' expect: 30
Sub Fill(arr) : ReDim arr(1) : arr(1) = "filled" : End Sub
Fill f
WScript.Echo f(1)                               ' expect: filled
ReDim a(5) ' expect runtime error 10: This array is fixed or temporarily locked
