' Case, continuations, separators, comments, bracketed names.
dim X : x = 1 : WSCRIPT.ECHO x          ' expect: 1
Rem a comment line
y = 1 + _
    2 + _
    3
WScript.Echo y ' expect: 6
Dim [my var], [end]
[my var] = "spaced" : [end] = "kw"
WScript.Echo [my var], [end]            ' expect: spaced kw
z = 5 : Rem trailing Rem comment
WScript.Echo z                          ' expect: 5
WScript.Echo "a" & _
  "b"                                   ' expect: ab
