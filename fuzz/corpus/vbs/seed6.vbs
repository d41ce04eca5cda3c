Class Wrapper
    Private m_items(2)
    Public Default Property Get Item(i) : Item = m_items(i) : End Property
    Public Property Let Item(i, v) : m_items(i) = v : End Property
End Class
Set w = New Wrapper
w(0) = "zero"
w.Item(1) = "one"
WScript.Echo w(0), w.Item(1), IsEmpty(w(2))     ' expect: zero one True
Class Named
    Public Default Function Text() : Text = "named text" : End Function
End Class
Set n = New Named
WScript.Echo n                                  ' expect: named text
s = n
WScript.Echo s, TypeName(s)                     ' expect: named text String
WScript.Echo "prefix " & n                      ' expect: prefix named text
Class Plain : Public V : End Class
Set p = New Plain
y = p ' expect runtime error 438: Object doesn't support this property or method
