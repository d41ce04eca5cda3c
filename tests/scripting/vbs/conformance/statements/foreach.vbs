For Each v In Array(1, "b", 2.5)
    s = s & TypeName(v) & " "
Next
WScript.Echo s                                  ' expect: Integer String Double 
a = Array(1, 2, 3)
For Each v In a
    a(2) = 99
    t = t & v
Next
WScript.Echo t, a(2)                            ' expect: 123 99
Dim m(1, 1)
m(0, 0) = "a" : m(0, 1) = "b" : m(1, 0) = "c" : m(1, 1) = "d"
For Each v In m : u = u & v : Next
WScript.Echo u                                  ' expect: acbd
For Each v In Array() : WScript.Echo "never" : Next
For Each arg In WScript.Arguments : w = w & "[" & arg & "]" : Next
WScript.Echo w                                  ' expect: [first][second arg]
For Each v In 5 ' expect runtime error 451: Object not a collection
Next
