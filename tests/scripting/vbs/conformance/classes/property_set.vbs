' Second is also a built-in function: declaring the variable hides it.
Dim first, second
Class Node
    Private m_next
    Public Value
    Private Sub Class_Initialize : Set m_next = Nothing : End Sub
    Public Property Get NextNode : Set NextNode = m_next : End Property
    Public Property Set NextNode(n) : Set m_next = n : End Property
End Class
Set first = New Node : first.Value = 1
Set second = New Node : second.Value = 2
Set first.NextNode = second
WScript.Echo first.NextNode.Value               ' expect: 2
WScript.Echo first.NextNode.NextNode Is Nothing ' expect: True
WScript.Echo second.NextNode Is Nothing         ' expect: True
Class Bag
    Public Items
    Private Sub Class_Initialize : Items = Array(1, 2, 3) : End Sub
    Public Property Get Count : Count = UBound(Items) + 1 : End Property
End Class
Set theBag = New Bag
WScript.Echo theBag.Count, theBag.Items(1)            ' expect: 3 2
theBag.Items(1) = 20
WScript.Echo theBag.Items(1)                     ' expect: 20
Set undefinedClass = New Missing ' expect runtime error 506: Class not defined
