On Error Resume Next
Err.Raise 5
WScript.Echo Err.Number, Err.Description        ' expect: 5 Invalid procedure call or argument
Err.Raise vbObjectError + 1, "MySource", "custom text"
WScript.Echo Err.Number, Err.Source, Err.Description ' expect: -2147221503 MySource custom text
Err.Raise 1234
WScript.Echo Err.Number, Err.Description        ' expect: 1234 Unknown runtime error
Err.Number = 9
WScript.Echo Err.Number, Err                    ' expect: 9 9
On Error GoTo 0
Err.Raise 9 ' expect runtime error 9: Subscript out of range
