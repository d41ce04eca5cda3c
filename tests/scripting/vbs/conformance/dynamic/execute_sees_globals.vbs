' Code given to Execute inside a procedure sees the procedure's declared locals first,
' then the globals, also the named objects and globals the procedure itself names.
Dim shared
shared = "global"
Sub Report()
    Dim mine
    mine = "local"
    Execute "WScript.Echo shared & "" "" & mine"
    WScript.Echo "direct"
End Sub
Report                                          ' expect: global local
                                                ' expect: direct
Sub UsesGlobalByName()
    Execute "shared = shared & ""!"""
    WScript.Echo shared
End Sub
UsesGlobalByName                                ' expect: global!
Sub UndeclaredStaysLocal()
    undeclared = 4
    Execute "WScript.Echo undeclared + 1"
End Sub
UndeclaredStaysLocal                            ' expect: 5
