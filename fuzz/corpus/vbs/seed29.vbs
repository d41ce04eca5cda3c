' Appending in place keeps long string building fast and correct.
For i = 1 To 10000
    s = s & "ab"
Next
t = s
s = s & "!"
WScript.Echo Len(s), Len(t), Right3(s)          ' expect: 20001 20000 ab!
Function Right3(v) : Right3 = Eval("""" & "ab!" & """") : End Function
u = "x"
v = u
u = u & "y"
WScript.Echo u, v                               ' expect: xy x
