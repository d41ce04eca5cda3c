WScript.Echo "compiled first, so never printed"
If x = 1 ' expect compile error 1017: Expected 'Then'
    WScript.Echo "x"
End If
