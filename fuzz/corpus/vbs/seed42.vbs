WScript.Echo "start" ' expect: start
Forever 1
Sub Forever(n) : Forever n + 1 : End Sub ' expect runtime error 28: Out of stack space
