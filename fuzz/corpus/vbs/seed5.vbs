Class Counter
    Private m_count
    Public Name
    Private Sub Class_Initialize
        m_count = 0
        Name = "unnamed"
    End Sub
    Public Sub Add(n) : m_count = m_count + n : End Sub
    Public Property Get Count : Count = m_count : End Property
    Public Property Let Count(v)
        If v < 0 Then v = 0
        m_count = v
    End Property
    Public Function Twice() : Twice = Me.Count * 2 : End Function
End Class
Set c = New Counter
c.Add 5
c.Add(2)
WScript.Echo c.Count, c.Twice(), c.Name         ' expect: 7 14 unnamed
c.Count = -3
WScript.Echo c.Count                            ' expect: 0
c.Name = "n"
WScript.Echo c.Name, TypeName(c)                ' expect: n Counter
Set d = c
d.Add 1
WScript.Echo c.Count                            ' expect: 1
Set e = New Counter
WScript.Echo e.Count, IsObject(e)               ' expect: 0 True
WScript.Echo c Is d, c Is e                     ' expect: True False
x = c.m_count ' expect runtime error 438: Object doesn't support this property or method
