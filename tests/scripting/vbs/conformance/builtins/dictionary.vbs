' Scripting.Dictionary through CreateObject.
Function ErrOf(code)
    On Error Resume Next
    Execute code
    ErrOf = Err.Number & " " & Err.Description
End Function

Class Thing
    Public Name
End Class

Set d = CreateObject("Scripting.Dictionary")
WScript.Echo TypeName(d), d.Count, TypeName(d.Count), d.CompareMode, UBound(d.Keys) ' expect: Dictionary 0 Long 0 -1
d.Add "a", 1
d.Add 2, "two"
d("b") = "bee"
d.Item("c") = 3
WScript.Echo d.Count, d("a"), d.Item(2), Join(d.Keys, ","), Join(d.Items, ",") ' expect: 4 1 two a,2,b,c 1,two,bee,3

' Numbers are keys by value whatever their subtype; text keys differ from numbers.
WScript.Echo d.Exists(2), d.Exists(CLng(2)), d.Exists(2.0), d.Exists(CCur(2)), d.Exists("2"), d.Exists("A") ' expect: True True True True False False

' Objects are keys by identity and can be items (with Set).
Set t1 = New Thing : t1.Name = "first"
Set t2 = New Thing
d.Add t1, "thing one"
Set d("obj") = t2
d("obj").Name = "second"
WScript.Echo d(t1), d.Exists(t2), t2.Name, d.Count ' expect: thing one False second 6

' Reading a missing key adds it with an Empty item.
WScript.Echo d.Exists("new"), IsEmpty(d("new")), d.Exists("new"), d.Count ' expect: False True True 7

' Key renames, Remove, RemoveAll; For Each visits the keys in insertion order.
d.Key("a") = "z"
d.Remove 2
d.Remove t1
d.Remove "obj"
d.Remove "new"
For Each k In d
    WScript.Echo k & "=" & d(k) ' expect: z=1
Next                            ' expect: b=bee
                                ' expect: c=3
d.RemoveAll
WScript.Echo d.Count, UBound(d.Items) ' expect: 0 -1

' Text compare mode: keys differ only in case are one key. The mode is set while empty.
d.CompareMode = vbTextCompare
d.Add "Key", 1
WScript.Echo d.Exists("KEY"), d("key"), d.CompareMode ' expect: True 1 1

WScript.Echo ErrOf("d.Add ""KEY"", 2") ' expect: 457 This key is already associated with an element of this collection
WScript.Echo ErrOf("d.Remove ""none""") ' expect: 32811 Element not found
WScript.Echo ErrOf("d.Key(""none"") = ""x""") ' expect: 32811 Element not found
d.Add "other", 2
WScript.Echo ErrOf("d.Key(""other"") = ""kEy""") ' expect: 457 This key is already associated with an element of this collection
WScript.Echo ErrOf("d.CompareMode = 0") ' expect: 5 Invalid procedure call or argument
WScript.Echo ErrOf("d.Add ""x""") ' expect: 450 Wrong number of arguments or invalid property assignment
WScript.Echo ErrOf("d.Frobnicate") ' expect: 438 Object doesn't support this property or method
WScript.Echo ErrOf("x = d.Key(""other"")") ' expect: 438 Object doesn't support this property or method
WScript.Echo ErrOf("Set e = CreateObject(""Scripting.Dictionary"", ""otherhost"")") ' expect: 429 ActiveX component can't create object

' Two dictionaries are independent; WScript.CreateObject makes the same object.
Set e = WScript.CreateObject("scripting.dictionary")
e("only") = 1
WScript.Echo e.Count, d.Count, TypeName(e) ' expect: 1 2 Dictionary
Set x = CreateObject("Scripting.FileSystemThing") ' expect runtime error 429: ActiveX component can't create object
