' A declared variable hides a built-in function of the same name; assigning to the
' built-in without declaring a variable is an illegal assignment.
Dim month
month = "June"
WScript.Echo month, Year(#1/2/2003#) ' expect: June 2003
Sub Inner
    Dim year
    year = 5
    WScript.Echo year, Day(#1/2/2003#) ' expect: 5 2
End Sub
Inner
date = 4 ' expect runtime error 501: Illegal assignment
