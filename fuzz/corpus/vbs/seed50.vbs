x = 5
If x > 3 Then WScript.Echo "big"                ' expect: big
If x > 10 Then WScript.Echo "huge" Else WScript.Echo "not huge" ' expect: not huge
If x = 5 Then a = 1 : b = 2 Else a = 3 : b = 4
WScript.Echo a, b                               ' expect: 1 2
If x < 0 Then
    WScript.Echo "negative"
ElseIf x < 5 Then
    WScript.Echo "small"
ElseIf x < 10 Then
    WScript.Echo "medium"                       ' expect: medium
Else
    WScript.Echo "large"
End If
If x Then WScript.Echo "nonzero is true"        ' expect: nonzero is true
If "True" Then WScript.Echo "text True"         ' expect: text True
If x > 1 Then If x > 2 Then WScript.Echo "nested" ' expect: nested
