Let x = 5
WScript.Echo x ' expect: 5
Set o = New Box
o.Value = 3
Set p = o
p.Value = 4
WScript.Echo o.Value ' expect: 4
Class Box : Public Value : End Class
Set q = 5 ' expect runtime error 424: Object required
