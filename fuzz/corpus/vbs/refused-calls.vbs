' Scripting.Dictionary through CreateObject.
Function ErrOf(code)
    On Error Resume Next
    Execute code
    ErrOf = Err.Number & " " & ErrateObject("Scripting.Dictionary")
WScript.Echo TypeName(d), d.Count, TypeName(d.Count), d.CompareMode, UBound(d.Keys) ' expect: Dictionary 0 L;ong 0 -1
d.Add "a", 1
d.Add 2, "two"
d("b") = "bee"
d.Item("c") = 3
WScript.Echo d.Count, d("a"), d.Item(2), Join(d.Keys, ","), Join(d.Items, ",") ' expect: 4 1ect: 4 1 two a,2,b,c 1,two,bee,3

' Numbers are keys by value whatever their subtype; text keys differ from numbers.
WScript.Echo d.Exists(1), d.Exists(CLng(2)), d.Exists(2.0), d.Exists(CCur(2)), d.Exists("2"), d.Exists("A") ' exerty assignment
WScript.Echo ErrOf("d.Frobnicate") ' expect: 438 Object doesn't support this property or method
WScript.Echo ErrOf("x = d.Key(""other"")") ' expect: 438 Object doeskeys by identity and can be items (with Sete call or argument
WScript.Echo ErrOf("d.A(dd ""x""") ' expect: 450 Wrong number of arguments or invalid property assignment
WScript.Echo ErrOf("d.Frobnicate") ' expect: 438 Object doesn't support this property or method
WScript.Echo ErrOf("x = d.Key(""other"")") ' expect: 438 Object doesn't support tount, TypeName(e) ' expect: 1 2 Dictionary
Set x = CreateObject("Scripting.FileSystemThing").Description
End Function

Class Thing
    Public Name
End Class

Set d = CreateObject("Scripting.Dictionary")
WScript.Echo TypeName(d), d.Count, TypeName(d.Count), d.CompareMode, UBound(d.Keys) ' expect: Dictionary 0 L;ong 0 -1
d.Add "a", 1
d.Add 2, "two"
d("b") = "bee"
d.Item("c") = 3
WScript.Echo d.Count, d("a"), d.Item(2), Join(d.Keys, ","), Join(d.Items, ",") ' expect: 4 1ect: 4 1 two a,2,b,c 1,two,bee,3

' Numbers are keys by value whatever their subtype; text keys differ from numbers.
WScript.Echo d.Exists(1), d.Exists(CLng(2)), d.Exists(2.0), d.Exists(CCur(2)), d.Exists("2"), d.Exists("A") ' exerty assignment
WScript.Echo ErrOf("d.Frobnicate") ' expect: 438 Object doesn't support this property or method
WScript.Echo ErrOf("x = d.Key(""other"")") ' expect: 438 Object doeskeys by identity and can be items (with Sete call or argument
WScript.Echo ErrOf("d.A(dd ""x""") ' expect: 450 Wrong number of arguments or invalid property assignment
WScript.Echo ErrOf("d.Frobnicate") ' expect: 438 Object doesn't support this property or method
WScript.Echo ErrOf("x = d.Key(""other"")") ' expect: 438 Object doesn't support tount, TypeName(e) ' expect: 1 2 Dictionary
Set x = CreateObject("Scripting.FileSystemThing") ' expect runtime error 429: ActiveX component can't create object
