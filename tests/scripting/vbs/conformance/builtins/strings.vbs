' String functions: results, subtypes, Null handling and argument errors.
Function ErrOf(expr)
    On Error Resume Next
    Dim v
    v = Eval(expr)
    ErrOf = Err.Number
End Function

WScript.Echo Len("abc"), Len(1), Len(Empty), IsNull(Len(Null)), TypeName(Len("abc")) ' expect: 3 1 0 True Long
WScript.Echo Left("test", 2), Left("test", 9), "[" & Left("test", 0) & "]", Left(123, 2), Left("123456", 2.5), Left(True, 2) ' expect: te test [] 12 12 Tr
WScript.Echo Right("test", 2), Right("test", 9), Right(123, "2"), "[" & Right(Empty, 1) & "]", IsNull(Right(Null, 1)) ' expect: st test 23 [] True
WScript.Echo Mid("test", 2, 2), Mid("test", 2, 9), Mid("test", 2), "[" & Mid("test", 5) & "]", Mid(1234, 1, 2), IsNull(Mid(Null, 1)) ' expect: es est est [] 12 True
WScript.Echo ErrOf("Left(""a"", -1)"), ErrOf("Left(""a"", Null)"), ErrOf("Right(Null, -1)"), ErrOf("Left(""a"", ""x"")") ' expect: 5 94 5 13
WScript.Echo ErrOf("Mid(""test"", 0)"), ErrOf("Mid(""test"", ""a"", Null)"), ErrOf("Mid(""test"", ""a"", 1)"), ErrOf("Mid(Null, -1, -1)"), ErrOf("Mid(""test"", 1, -1)"), ErrOf("Mid(""test"", Null)") ' expect: 5 94 13 5 5 94

' InStr([start,] s1, s2[, compare]) and InStrRev(s1, s2[, start[, compare]])
WScript.Echo InStr("abcd", "bc"), InStr(1, "abcd", "bc"), InStr(3, "abcd", "bc"), InStr(2.6, "abcd", "bc"), TypeName(InStr("a", "a")) ' expect: 2 2 0 0 Long
WScript.Echo InStr(1, "abcABC", "aB", 0), InStr(2, "abcABC", "aB", 1), InStr(2, "abcABC", "aB", vbTextCompare), InStr(1, 23456, 45) ' expect: 0 4 4 3
WScript.Echo InStr(4, "abcdef", ""), InStr(20, "abcdef", ""), InStr(4, "", ""), InStr(1, "", "a") ' expect: 4 0 0 0
WScript.Echo IsNull(InStr(Null, "a")), IsNull(InStr("a", Null)), IsNull(InStr(2, Null, "a")) ' expect: True True True
WScript.Echo ErrOf("InStr(Null, ""a"", ""a"")"), ErrOf("InStr(0, ""a"", ""a"")"), ErrOf("InStr(1, ""a"", ""a"", 2)"), ErrOf("InStr(1, ""a"", ""a"", Null)") ' expect: 94 5 5 94
WScript.Echo InStrRev("bcabcd", "bc"), InStrRev("abcd", "bc", 3), InStrRev("abcd", "bc", 2), InStrRev("abcd", "bc", 15), InStrRev("abcd", "Ab", -1, 1) ' expect: 4 2 0 0 1
WScript.Echo InStrRev("abcd", "", 3), InStrRev("", "", 3), InStrRev(1234, 34), TypeName(InStrRev("a", "a")) ' expect: 3 0 3 Long
WScript.Echo ErrOf("InStrRev(Null, ""a"")"), ErrOf("InStrRev(""a"", ""a"", 0)"), ErrOf("InStrRev(""a"", ""a"", -2)"), ErrOf("InStrRev(""a"", ""a"", 1, 10)") ' expect: 94 5 5 5

' Replace(expression, find, with[, start[, count[, compare]]]): the result begins at start.
WScript.Echo Replace("xx testxx(xx)", "xx", "!"), Replace("xxxxx", "xx", "y"), Replace(123, 2, 6), Replace("xxx", "", "y") ' expect: ! test!(!) yyx 163 xxx
WScript.Echo Replace("xx testxx(xx)", "xx", "!", 2), "[" & Replace("abc", "b", "!", 9) & "]", Replace("xxx", "", "y", 2) ' expect: x test!(!) [] xx
WScript.Echo Replace("xx testxx(xx)", "xx", "!", 1, 2), Replace("xx testxx(xx)", "xx", "!", 1, 0), Replace("Aa testAAa(aa)", "aa", "!", 1, 2, 1) ' expect: ! test!(xx) xx testxx(xx) ! test!a(aa)
WScript.Echo ErrOf("Replace(Null, ""a"", ""b"")"), ErrOf("Replace(""a"", Null, ""b"")"), ErrOf("Replace(""a"", ""a"", Null)"), ErrOf("Replace(""a"", ""a"", ""b"", 0)"), ErrOf("Replace(""a"", ""a"", ""b"", 1, -2)"), ErrOf("Replace(""a"", ""a"", ""b"", 1, 1, 8)") ' expect: 94 94 94 5 5 5

' Split, Join, Filter
x = Split("abc--def", "-")
WScript.Echo UBound(x), x(0), "[" & x(1) & "]", x(2), TypeName(x), TypeName(x(0)) ' expect: 2 abc [] def Variant() String
WScript.Echo UBound(Split("a b c")), Split("12345", 3)(1), UBound(Split("")), Split("abc def", "")(0), UBound(Split("a-b-c", "-", 0)) ' expect: 2 45 -1 abc def -1
WScript.Echo UBound(Split("a-b-c", "-", 2)), Split("a-b-c", "-", 2)(1), UBound(Split("aZbZc", "z")), UBound(Split("aZbZc", "z", -1, 1)) ' expect: 1 b-c 0 2
WScript.Echo ErrOf("Split(Null)"), ErrOf("Split(""a"", Null)"), ErrOf("Split(""a"", ""-"", -2)"), ErrOf("Split(""a"", ""-"", -1, 2)") ' expect: 94 94 5 5
WScript.Echo Join(Array(1, "b", True), "+"), Join(Array("a", "b")), "[" & Join(Array()) & "]", Join(Split("a,b", ","), "") ' expect: 1+b+True a b [] ab
WScript.Echo ErrOf("Join(""abc"")"), ErrOf("Join(Array(1), Null)") ' expect: 13 94
f = Filter(Array("apple", "Banana", "cherry"), "an")
WScript.Echo UBound(f), f(0), UBound(Filter(Array("apple", "Banana"), "AN")), Filter(Array("apple", "Banana"), "AN", True, 1)(0) ' expect: 0 Banana -1 Banana
WScript.Echo Join(Filter(Array("apple", "Banana", "cherry"), "an", False), ","), ErrOf("Filter(""a"", ""a"")"), ErrOf("Filter(Array(""a""), Null)") ' expect: apple,cherry 13 94

' Case, trimming, repetition
WScript.Echo LCase("AbC ÄÉ"), UCase("aBc äé"), LCase(1), IsNull(UCase(Null)), UCase(True) ' expect: abc äé ABC ÄÉ 1 True TRUE
WScript.Echo "[" & LTrim("  a  ") & "]", "[" & RTrim("  a  ") & "]", "[" & Trim("  a  ") & "]", Len(Trim(vbTab & " a ")), IsNull(Trim(Null)) ' expect: [a  ] [  a] [a] 3 True
WScript.Echo "[" & Space(3) & "]", "[" & Space(0) & "]", Len(Space(4.5)), Len(Space(5.5)), ErrOf("Space(-1)"), ErrOf("Space(Null)") ' expect: [   ] [] 4 6 5 94
WScript.Echo String(3, "xy"), String(2, 65), "[" & String(0, "z") & "]", IsNull(String(Null, "a")), ErrOf("String(-2, ""x"")"), ErrOf("String(3, """")") ' expect: xxx AA [] True 5 5
WScript.Echo StrReverse("abc"), "[" & StrReverse("") & "]", StrReverse(123), ErrOf("StrReverse(Null)") ' expect: cba [] 321 94

' StrComp gives -1, 0 or 1 as an Integer; text compare ignores case.
WScript.Echo StrComp("ABC", "abc"), StrComp("abc", "ABC"), StrComp("ABC", "abc", 1), StrComp("ABC", "ABCD", 1), StrComp("a", "B", vbTextCompare) ' expect: -1 1 0 -1 -1
WScript.Echo StrComp(Empty, ""), StrComp("1", 1), IsNull(StrComp(Null, "a")), TypeName(StrComp("a", "b")), ErrOf("StrComp(""a"", ""b"", 3)") ' expect: 0 0 True Integer 5

' Escape and Unescape
WScript.Echo Escape("a b+c/@*_-.x"), Escape("ä€"), Escape("100%"), IsNull(Escape(Null)) ' expect: a%20b+c/@*_-.x %E4%u20AC 100%25 True
WScript.Echo Unescape("a%20b"), Unescape("%u20AC%E4"), Unescape("%zz%4"), Unescape(Escape("x y=ä€")) ' expect: a b €ä %zz%4 x y=ä€

' Characters: Chr/Asc in the Western code page, ChrW/AscW in UTF-16.
WScript.Echo Chr(65), Chr(120.5), Asc("A"), Asc("abc"), Asc(Chr(128)), AscW(ChrW(8364)), AscW(ChrW(65535)), TypeName(Asc("a")) ' expect: A x 65 97 128 8364 -1 Integer
WScript.Echo ErrOf("Chr(256)"), ErrOf("Chr(-1)"), ErrOf("ChrW(65536)"), ErrOf("Asc("""")"), ErrOf("Asc(Empty)"), ErrOf("Asc(Null)") ' expect: 5 5 5 5 5 94
x = Mid("abc", 0, 1) ' expect runtime error 5: Invalid procedure call or argument
