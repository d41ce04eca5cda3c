' Stop breaks into a debugger where there is one; here it does nothing.
x = 1
Stop
x = x + 1 : Stop : x = x + 1
If x = 3 Then Stop Else x = 0
If x = 3 Then Stop
Sub Halt() : Stop : WScript.Echo "after Stop" : End Sub
Halt                              ' expect: after Stop
WScript.Echo x                    ' expect: 3
stopped = 5 : WScript.Echo stopped ' expect: 5
