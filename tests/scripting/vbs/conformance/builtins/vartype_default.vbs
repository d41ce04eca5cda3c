' VarType of an object with a default property is the subtype of that property's value;
' TypeName still names the object.
Class Box
    Public Value
    Public Default Property Get Content
        Content = Value
    End Property
End Class
Class Keyed
    Public Default Property Get Item(k)
        Item = k
    End Property
End Class
Class Bare
End Class
Class Failing
    Public Default Property Get V
        V = 1 / 0 ' expect runtime error 11: Division by zero
    End Property
End Class

Set b = New Box
WScript.Echo VarType(b), TypeName(b)           ' expect: 0 Box
b.Value = "text" : WScript.Echo VarType(b)     ' expect: 8
b.Value = 2.5 : WScript.Echo VarType(b)        ' expect: 5
b.Value = Array(1) : WScript.Echo VarType(b)   ' expect: 8204
' A default property holding an object is followed to that object's value.
Set inner = New Box : inner.Value = 100000
Set outer = New Box : Set outer.Value = inner
WScript.Echo VarType(outer)                    ' expect: 3
' No default member, or one that needs arguments: an object.
WScript.Echo VarType(New Bare), VarType(New Keyed), VarType(CreateObject("Scripting.Dictionary")), VarType(Nothing) ' expect: 9 9 9 9
' An error inside the default property is the script's own and is raised.
WScript.Echo VarType(New Failing)
