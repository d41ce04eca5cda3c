' Mid as a statement overwrites characters in place; the text keeps its length.
s = "abcdef" : Mid(s, 2, 2) = "XYZ" : WScript.Echo s      ' expect: aXYdef
s = "abcdef" : Mid(s, 2) = "XY" : WScript.Echo s          ' expect: aXYdef
s = "abcdef" : Mid(s, 5) = "WXYZ" : WScript.Echo s        ' expect: abcdWX
s = "abcdef" : Mid(s, 1, 0) = "Q" : WScript.Echo s        ' expect: abcdef
s = "abcdef" : Mid(s, 6, 9) = "QR" : WScript.Echo s       ' expect: abcdeQ
s = 12345 : Mid(s, 1, 1) = 9 : WScript.Echo s, TypeName(s) ' expect: 92345 String
' Through a by-reference parameter, on a local, and on an array element.
Sub Patch(t) : Mid(t, 1, 1) = "#" : End Sub
u = "hash" : Patch u : WScript.Echo u                     ' expect: #ash
Function Local1() : Dim v : v = "local" : Mid(v, 3) = "CA" : Local1 = v : End Function
WScript.Echo Local1()                                     ' expect: loCAl
Dim parts(1) : parts(1) = "elem" : Mid(parts(1), 2, 1) = "L" : WScript.Echo parts(1) ' expect: eLem
' A declared variable named Mid is an ordinary array.
Sub Shadow() : Dim mid(2) : mid(1) = "x" : WScript.Echo mid(1) : End Sub
Shadow                                                    ' expect: x
' Bad positions, lengths and Null, each leaving the variable alone.
On Error Resume Next
s = "abc"
Mid(s, 0) = "x" : WScript.Echo Err.Number, s : Err.Clear ' expect: 5 abc
Mid(s, 4) = "x" : WScript.Echo Err.Number, s : Err.Clear ' expect: 5 abc
Mid(s, 1, -1) = "x" : WScript.Echo Err.Number, s : Err.Clear ' expect: 5 abc
Mid(s, 1) = Null : WScript.Echo Err.Number, s : Err.Clear ' expect: 94 abc
n = Null : Mid(n, 1) = "x" : WScript.Echo Err.Number : Err.Clear ' expect: 94
e = Empty : Mid(e, 1) = "x" : WScript.Echo Err.Number : Err.Clear ' expect: 5
Mid(s) = "x" : WScript.Echo Err.Number : Err.Clear      ' expect: 450
On Error GoTo 0
Mid("literal", 1) = "x" ' expect runtime error 501: Illegal assignment
