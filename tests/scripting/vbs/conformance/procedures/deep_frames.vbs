' Frames with many locals, deeper than one block of the slot stack holds (400 calls of
' 60 locals each; shallow enough for the native stack of a sanitizer build).
Function Wide(n)
    Dim a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39, a40, a41, a42, a43, a44, a45, a46, a47, a48, a49, a50, a51, a52, a53, a54, a55, a56, a57, a58, a59, a60
    a1 = n : a60 = n
    If n = 0 Then Wide = 0 Else Wide = Wide(n - 1) + a1 + a60 - n
End Function
WScript.Echo Wide(400)                          ' expect: 80200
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
WScript.Echo Wide(400), Wide(3)                 ' expect: 80200 6
