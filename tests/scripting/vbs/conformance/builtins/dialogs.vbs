' MsgBox and InputBox without a host answer: MsgBox gives the default button of its
' buttons argument, InputBox its default text. And the constants they use.
Function ErrOf(code)
    On Error Resume Next
    Execute code
    ErrOf = Err.Number & " " & Err.Description
End Function

WScript.Echo vbOKOnly, vbOKCancel, vbAbortRetryIgnore, vbYesNoCancel, vbYesNo, vbRetryCancel ' expect: 0 1 2 3 4 5
WScript.Echo vbCritical, vbQuestion, vbExclamation, vbInformation, vbDefaultButton2, vbDefaultButton3, vbDefaultButton4, vbSystemModal ' expect: 16 32 48 64 256 512 768 4096
WScript.Echo vbOK, vbCancel, vbAbort, vbRetry, vbIgnore, vbYes, vbNo, vbDatabaseCompare ' expect: 1 2 3 4 5 6 7 2

' Default answers by buttons set and default-button position.
r = ""
For Each b In Array(vbOKOnly, vbOKCancel + vbDefaultButton2, vbAbortRetryIgnore + vbDefaultButton3, _
                    vbYesNoCancel + vbQuestion, vbYesNo + vbDefaultButton2, vbRetryCancel, vbYesNo + vbDefaultButton4)
    r = r & MsgBox("prompt", b, "title") & " "
Next
WScript.Echo Trim(r) ' expect: 1 2 5 6 7 4 6
WScript.Echo TypeName(MsgBox("x")) ' expect: Integer

WScript.Echo "[" & InputBox("Name?") & "]", InputBox("Name?", "Title", "anon"), InputBox("Age?", , 42, 100, 100) ' expect: [] anon 42
WScript.Echo ErrOf("MsgBox ""x"", ""big""")        ' expect: 13 Type mismatch
WScript.Echo ErrOf("MsgBox ""x"", 0, ""t"", ""help.hlp""") ' expect: 5 Invalid procedure call or argument
WScript.Echo ErrOf("x = InputBox()")               ' expect: 450 Wrong number of arguments or invalid property assignment
MsgBox Null ' expect runtime error 94: Invalid use of Null
