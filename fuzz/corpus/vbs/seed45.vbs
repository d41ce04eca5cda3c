Sub Two(a, b) : End Sub
Two 1, 2
WScript.Echo "ok" ' expect: ok
Two 1 ' expect runtime error 450: Wrong number of arguments or invalid property assignment
