Function Add(a, b) : Add = a + b : End Function
Sub Hello(name) : WScript.Echo "hello " & name : End Sub
Set f = GetRef("Add")
WScript.Echo f(2, 3)                            ' expect: 5
Set h = GetRef("hello")
h "ref"                                         ' expect: hello ref
Call h("again")                                 ' expect: hello again
Set g = GetRef("Missing") ' expect runtime error 5: Invalid procedure call or argument
