x = 2
WScript.Echo Eval("x * 3"), Eval("x = 2")       ' expect: 6 True
Execute "y = x + 1"
WScript.Echo y                                  ' expect: 3
ExecuteGlobal "Function Sq(n) : Sq = n * n : End Function"
WScript.Echo Sq(4)                              ' expect: 16
Sub UsesLocals
    Dim local
    local = 10
    Execute "local = local + 5"
    WScript.Echo local, Eval("local * 2")       ' expect: 15 30
    Execute "newOne = 7"
    WScript.Echo Eval("newOne")                 ' expect: 7
    ExecuteGlobal "madeGlobal = 1"
End Sub
UsesLocals
WScript.Echo madeGlobal, IsEmpty(newOne)        ' expect: 1 True
Execute "Class Dyn : Public V : End Class"
Set dd = New Dyn : dd.V = "dynamic class"
WScript.Echo dd.V                               ' expect: dynamic class
Execute "If x = 2 Then" & vbCrLf & "WScript.Echo ""multi""" & vbCrLf & "End If" ' expect: multi
z = Eval("1 +") ' expect compile error 1023: Expected expression
