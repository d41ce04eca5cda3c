ReDim d(2)
Erase d
x = UBound(d) ' expect runtime error 9: Subscript out of range
