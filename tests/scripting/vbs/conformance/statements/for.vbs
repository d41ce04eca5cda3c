For i = 1 To 3 : s = s & i : Next
WScript.Echo s, i                               ' expect: 123 4
s = ""
For i = 10 To 1 Step -3 : s = s & i & " " : Next
WScript.Echo s                                  ' expect: 10 7 4 1 
s = ""
For x = 0 To 1 Step 0.25 : s = s & x & ";" : Next
WScript.Echo s                                  ' expect: 0;0.25;0.5;0.75;1;
s = ""
For x = 0 To 0.3 Step 0.1 : s = s & x & ";" : Next
WScript.Echo s                                  ' expect: 0;0.1;0.2;
For i = 5 To 1 : WScript.Echo "never" : Next
WScript.Echo i                                  ' expect: 5
n = 3
For i = 1 To n : n = 10 : Next
WScript.Echo i                                  ' expect: 4
For i = 1 To 10
    If i = 2 Then i = 8
    s2 = s2 & i
Next
WScript.Echo s2                                 ' expect: 18910
For i = 1 To 3
    For j = 1 To 3
        If j = 2 Then Exit For
        t = t & i & j & " "
    Next
Next
WScript.Echo t                                  ' expect: 11 21 31 
WScript.Echo TypeName(i)                        ' expect: Integer
For k = 1 To 2.5 : Next
WScript.Echo k, TypeName(k)                     ' expect: 3 Integer
