Sub S
    Exit For ' expect compile error 1039: Invalid 'exit' statement
End Sub
