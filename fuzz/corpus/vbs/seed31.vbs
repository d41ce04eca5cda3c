' A number is less than any text between variables; a literal on one side makes the
' other side convert to its kind.
Dim s, n
s = "10" : n = 9
WScript.Echo s > n, n < s              ' expect: True True
WScript.Echo s > 9, s = 10              ' expect: True True
n = 100
WScript.Echo s > n                      ' expect: True
WScript.Echo "10" > n, "abc" > n        ' expect: False True
WScript.Echo "a" < "b", "B" < "a", "abc" = "ABC" ' expect: True True False
WScript.Echo Empty = 0, Empty = "", Empty = Empty ' expect: True True True
WScript.Echo 1 = 1.0, True = -1, 2.5 > 2 ' expect: True True True
WScript.Echo #1/1/2000# < #1/2/2000#   ' expect: True
Dim o1, o2 : Set o1 = New C : Set o2 = o1
WScript.Echo o1 Is o2, o1 Is Nothing, Nothing Is Nothing ' expect: True False True
Class C : End Class
x = (s = 1) And (s > "x")
WScript.Echo x                          ' expect: False
y = s > 1 And s < 2
WScript.Echo y                          ' expect: False
z = "abc" < 5 ' expect runtime error 13: Type mismatch
