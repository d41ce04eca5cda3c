' Operators on variables and array elements, in procedures (locals) and at module
' level: the same subtypes, promotions and errors as on literals.
Function Bump(v) : v = v + 10 : Bump = 0 : End Function
Sub Promotions()
    Dim i, l, d, r
    i = 32767 : i = i + 1 : r = TypeName(i) & " " & i
    i = -32767 : i = i - 2 : r = r & " " & TypeName(i) & " " & i
    i = 200 : i = i * 200 : r = r & " " & TypeName(i) & " " & i
    i = -32767 - 1 : i = i \ -1 : r = r & " " & TypeName(i) & " " & i
    WScript.Echo r
    l = 2147483647 : l = l + 1 : r = TypeName(l) & " " & l
    l = 65536 : l = l * l : r = r & " " & TypeName(l) & " " & l
    i = 7 : d = i / 2 : r = r & " " & TypeName(d) & " " & d
    i = 7 : l = 100000 : r = r & " " & TypeName(i Mod 2) & " " & (i Mod -2) & " " & TypeName(l \ i) & " " & (l \ i)
    d = 1.5 : d = d + i : r = r & " " & TypeName(d) & " " & d
    WScript.Echo r
    i = 5 : d = 5 : l = 100000
    WScript.Echo i = d, l > i, d < l, i <> d, TypeName(i = d)
    i = CByte(200) : i = i + i : WScript.Echo TypeName(i), i
End Sub
Promotions        ' expect: Long 32768 Long -32769 Long 40000 Long 32768
                  ' expect: Double 2147483648 Double 4294967296 Double 3.5 Integer 1 Long 14285 Double 8.5
                  ' expect: True True True False Boolean
                  ' expect: Integer 400
' The variable being assigned may be either operand, or hold a text before.
Sub SelfReference()
    Dim x, y
    x = 3 : x = 10 - x : y = x
    x = 2.5 : x = x * x : y = y & " " & x
    x = "text" : x = 1 + 2 : y = y & " " & x & " " & TypeName(x)
    x = 7 : x = x > 5 : y = y & " " & x
    WScript.Echo y
End Sub
SelfReference     ' expect: 7 6.25 3 Integer True
' Errors from variables are the operators' own.
Sub Failures()
    On Error Resume Next
    Dim z, big, x
    z = 0 : big = 1E+308
    x = 5 / z : WScript.Echo Err.Number : Err.Clear
    x = z / z : WScript.Echo Err.Number : Err.Clear
    x = 5 \ z : WScript.Echo Err.Number : Err.Clear
    x = 5 Mod z : WScript.Echo Err.Number : Err.Clear
    x = big * 10 : WScript.Echo Err.Number : Err.Clear
    x = big + big : WScript.Echo Err.Number : Err.Clear
End Sub
Failures          ' expect: 11
                  ' expect: 6
                  ' expect: 11
                  ' expect: 11
                  ' expect: 6
                  ' expect: 6
' The left operand's value is the one it had before the right operand ran.
Sub Order()
    Dim x : x = 1
    WScript.Echo x + Bump(x), x
End Sub
Order             ' expect: 1 11
g = 1 : WScript.Echo g + Bump(g), g  ' expect: 1 11
Dim cells(2) : cells(0) = 1
WScript.Echo cells(0) + Bump(cells(0)), cells(0) ' expect: 1 11
' Even when the right operand replaces the array the left element lives in.
Dim grow() : ReDim grow(0) : grow(0) = 5
Function Regrow() : ReDim grow(100000) : grow(0) = 7 : Regrow = 1 : End Function
WScript.Echo grow(0) + Regrow(), grow(0) ' expect: 6 7
' Subscripts: rounded, converted from text, checked.
Dim a(3) : a(0) = "zero" : a(1) = "one" : a(2) = "two"
Sub Subscripts()
    Dim k : k = 1.6
    WScript.Echo a(k), a("1"), a(k - 0.6), a(CByte(2))
End Sub
Subscripts        ' expect: two one one two
' Writing an element of a shared array copies it first; a lent element is written in place.
Sub CopyOnWrite()
    Dim mine, theirs
    mine = Array(1, 2) : theirs = mine
    theirs(0) = 9
    WScript.Echo mine(0), theirs(0)
End Sub
CopyOnWrite       ' expect: 1 9
shared = a : shared(3) = "three" : WScript.Echo IsEmpty(a(3)), shared(3) ' expect: True three
Sub Touch(x) : a(3) = 10 : x = x + 1 : End Sub
Touch a(3) : WScript.Echo a(3)  ' expect: 11
Sub OutOfRange()
    Dim k : k = 4
    WScript.Echo a(k) ' expect runtime error 9: Subscript out of range
End Sub
OutOfRange
