i = 0
Do While i < 3 : i = i + 1 : Loop
WScript.Echo i                                  ' expect: 3
Do Until i = 0 : i = i - 1 : Loop
WScript.Echo i                                  ' expect: 0
Do : i = i + 1 : Loop While i < 5
WScript.Echo i                                  ' expect: 5
Do : i = i + 1 : Loop Until i >= 5
WScript.Echo i                                  ' expect: 6
Do While False : WScript.Echo "never" : Loop
Do : i = i + 1 : If i = 9 Then Exit Do
Loop
WScript.Echo i                                  ' expect: 9
While i > 0 : i = i - 2 : Wend
WScript.Echo i                                  ' expect: -1
Do
    Do
        Exit Do
    Loop
    j = j + 1
Loop While j < 3
WScript.Echo j                                  ' expect: 3
