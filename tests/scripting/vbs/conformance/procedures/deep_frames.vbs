' Frames with many locals, deeper than one block of the slot stack holds.
Function Wide(n)
    Dim a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20
    a1 = n : a20 = n
    If n = 0 Then Wide = 0 Else Wide = Wide(n - 1) + a1 + a20 - n
End Function
WScript.Echo Wide(900)                          ' expect: 405450
' Running out of calls unwinds all of them; the stack is whole afterwards.
Function Boom(n)
    Dim b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15, b16, b17, b18, b19, b20
    b1 = n
    Boom = Boom(n + 1) + b1
End Function
On Error Resume Next
x = Boom(1)
WScript.Echo Err.Number                         ' expect: 28
Err.Clear
On Error GoTo 0
WScript.Echo Wide(900), Wide(3)                 ' expect: 405450 6
