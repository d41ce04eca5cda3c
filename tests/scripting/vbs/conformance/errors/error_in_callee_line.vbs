' The error is reported on the line where it happened, inside the procedure.
Sub Inner
    Dim a(1)
    a(5) = 1 ' expect runtime error 9: Subscript out of range
End Sub
Sub Outer : Inner : End Sub
Outer
