' Exit For inside Select Case leaves the loop, not only the Select.
For i = 1 To 10
    Select Case i
        Case 3
            Exit For
        Case Else
            s = s & i
    End Select
Next
WScript.Echo s, i ' expect: 12 3
Do
    n = n + 1
    Select Case n
        Case 4: Exit Do
    End Select
Loop
WScript.Echo n ' expect: 4
