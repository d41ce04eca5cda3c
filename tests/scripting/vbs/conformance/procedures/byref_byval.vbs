Sub Inc(x) : x = x + 1 : End Sub
Sub IncVal(ByVal x) : x = x + 1 : End Sub
a = 1
Inc a : WScript.Echo a                          ' expect: 2
Inc (a) : WScript.Echo a                        ' expect: 2
Call Inc(a) : WScript.Echo a                    ' expect: 3
IncVal a : WScript.Echo a                       ' expect: 3
Inc a + 0 : WScript.Echo a                      ' expect: 3
' Array elements go by reference.
Dim arr(2)
arr(1) = 10
Inc arr(1) : WScript.Echo arr(1)                ' expect: 11
Call Inc(arr(1)) : WScript.Echo arr(1)          ' expect: 12
' An object's property does not.
Set o = New Holder
o.v = 5
Inc o.v : WScript.Echo o.v                      ' expect: 5
Class Holder : Public v : End Class
' A by-reference parameter passed on stays a reference.
Sub Outer(y) : Inc y : End Sub
b = 7 : Outer b : WScript.Echo b                ' expect: 8
' Arrays passed ByVal are copies.
Sub Clear(ByVal arrCopy) : arrCopy(0) = "changed" : End Sub
c = Array("orig")
Clear c : WScript.Echo c(0)                     ' expect: orig
Sub Change(arrRef) : arrRef(0) = "changed" : End Sub
Change c : WScript.Echo c(0)                    ' expect: changed
' Assigning an array copies it.
d = c : d(0) = "copy"
WScript.Echo c(0), d(0)                         ' expect: changed copy
