Class Noisy
    Public Tag
    Sub Class_Initialize : WScript.Echo "init" : End Sub
    Sub Class_Terminate : WScript.Echo "terminate " & Tag : End Sub
End Class
Set a = New Noisy                               ' expect: init
a.Tag = "a"
Set b = a
Set a = Nothing
WScript.Echo "still held"                       ' expect: still held
Set b = Nothing                                 ' expect: terminate a
Sub Scoped
    Dim local
    Set local = New Noisy                       ' expect: init
    local.Tag = "local"
End Sub
Scoped                                          ' expect: terminate local
WScript.Echo "after scoped"                     ' expect: after scoped
Set c = New Noisy                               ' expect: init
c.Tag = "replaced"
Set c = New Noisy                               ' expect: init
' expect: terminate replaced
c.Tag = "last"
' When the engine is reset, c goes too.   ' expect: terminate last
