' An element passed by reference locks its array while the call runs.
Dim a()
ReDim a(2)
Sub Grow(x)
    ReDim a(10) ' expect runtime error 10: This array is fixed or temporarily locked
End Sub
Grow a(1)
