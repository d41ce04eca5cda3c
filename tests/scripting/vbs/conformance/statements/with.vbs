Class Point
    Public X, Y
    Public Function Sum() : Sum = X + Y : End Function
End Class
Set p = New Point
With p
    .X = 3
    .Y = 4
    WScript.Echo .Sum(), .X * .Y                 ' expect: 7 12
End With
With WScript.Arguments
    WScript.Echo .Count, .Item(0)                ' expect: 2 first
End With
