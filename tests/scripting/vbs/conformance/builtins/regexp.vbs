' VBScript.RegExp: the pattern dialect, Execute, Test and Replace, and its errors.
Function ErrOf(code)
    On Error Resume Next
    Execute code
    ErrOf = Err.Number & " " & Err.Description
End Function

' Every match as index:value:submatches, Empty groups shown as <E>. flags: g, i, m.
Function Show(pattern, text, flags)
    Dim re, m, r, i, subs
    Set re = New RegExp
    re.Pattern = pattern
    re.Global = InStr(flags, "g") > 0
    re.IgnoreCase = InStr(flags, "i") > 0
    re.MultiLine = InStr(flags, "m") > 0
    For Each m In re.Execute(text)
        subs = ""
        For i = 0 To m.SubMatches.Count - 1
            If i > 0 Then subs = subs & ","
            If IsEmpty(m.SubMatches(i)) Then subs = subs & "<E>" Else subs = subs & m.SubMatches(i)
        Next
        If r <> "" Then r = r & " | "
        r = r & m.FirstIndex & ":" & m.Value & ":" & subs
    Next
    Show = r
End Function

Function Sub1(pattern, text, replacement, flags)
    Dim re
    Set re = New RegExp
    re.Pattern = pattern
    re.Global = InStr(flags, "g") > 0
    re.IgnoreCase = InStr(flags, "i") > 0
    re.MultiLine = InStr(flags, "m") > 0
    Sub1 = re.Replace(text, replacement)
End Function

' Defaults and the object's names.
Set re = New RegExp
WScript.Echo TypeName(re), re.Pattern = "", re.Global, re.IgnoreCase, re.MultiLine ' expect: IRegExp2 True False False False
Set re2 = CreateObject("VBScript.RegExp")
WScript.Echo TypeName(re2), TypeName(re.Execute("x")) ' expect: IRegExp2 IMatchCollection2

' Groups, alternation, quantifiers (greedy and lazy), non-participating groups.
WScript.Echo Show("(\d+)-(\d+)?", "12-34 5- 6-7", "g") ' expect: 0:12-34:12,34 | 6:5-:5,<E> | 9:6-7:6,7
WScript.Echo Show("(a|ab)(c|bcd)(d*)", "abcd", "")      ' expect: 0:abcd:a,bcd,
WScript.Echo Show("a{2,3}?", "aaaa", "g")               ' expect: 0:aa: | 2:aa:
WScript.Echo Show("a{2,}", "a aa aaaaa", "g")           ' expect: 2:aa: | 5:aaaaa:
WScript.Echo Show("(?:ab)+", "ababab abx", "g")         ' expect: 0:ababab: | 7:ab:
WScript.Echo Show("(a)|(b)", "ab", "g")                 ' expect: 0:a:a,<E> | 1:b:<E>,b
WScript.Echo Show("(.*?)x", "abxcdx", "g")              ' expect: 0:abx:ab | 3:cdx:cd
WScript.Echo Show("(a*)*b", "aaab", "")                 ' expect: 0:aaab:aaa
WScript.Echo Show("a{,3}", "a{,3}", "g")                ' expect: 0:a{,3}:

' Anchors, word boundaries, lookahead, back references.
WScript.Echo Show("\bfoo\b", "foo food afoo foo.", "g")                ' expect: 0:foo: | 14:foo:
WScript.Echo Show("^\w+$", "abc" & vbLf & "def" & vbCrLf & "ghi", "gm") ' expect: 0:abc: | 4:def: | 9:ghi:
WScript.Echo Show("^\w+$", "abc" & vbLf & "def", "g") = ""             ' expect: True
WScript.Echo Show("(\d{1,3})(?=(\d{3})+$)", "1234567", "g")            ' expect: 0:1:1,567 | 1:234:234,567
WScript.Echo Show("\d(?!\d)", "12 345 6", "g")                         ' expect: 1:2: | 5:5: | 7:6:
WScript.Echo Show("(\w)\1", "hello bookkeeper", "g")                   ' expect: 2:ll:l | 7:oo:o | 9:kk:k | 11:ee:e
WScript.Echo Show("(a)?b\1", "b", "")                                  ' expect: 0:b:<E>

' Classes, escapes, case folding, the dot.
WScript.Echo Show("[a-c\d]+", "xxab3cz", "g")              ' expect: 2:ab3c:
WScript.Echo Show("[^a-z ]+", "abc DEF 123 ghi", "g")      ' expect: 4:DEF: | 8:123:
WScript.Echo Show("[\w-]+", "foo-bar baz", "g")            ' expect: 0:foo-bar: | 8:baz:
WScript.Echo Show("HeLLo", "hello HELLO hElLo", "gi")      ' expect: 0:hello: | 6:HELLO: | 12:hElLo:
WScript.Echo Show("[A-Z]+", "abc " & ChrW(&H440) & ChrW(&H416), "gi") ' expect: 0:abc:
WScript.Echo Show(ChrW(&H416) & "+", ChrW(&H436) & ChrW(&H416), "gi") = "0:" & ChrW(&H436) & ChrW(&H416) & ":" ' expect: True
WScript.Echo Show("\x41\u0042\t", "AB" & vbTab, "g") = "0:AB" & vbTab & ":" ' expect: True
WScript.Echo Show("a.c", "abc a" & vbLf & "c a-c", "g")   ' expect: 0:abc: | 8:a-c:
WScript.Echo Show("[\s\S]", "a" & vbLf, "g") <> ""        ' expect: True
WScript.Echo Show("[]a]", "]a a]", "g") = "", Show("[^]", "ab", "g") ' expect: True 0:a: | 1:b:

' Test, and Execute without Global gives the first match only.
re.Pattern = "^!(\w+)\s*(.*)$"
WScript.Echo re.Test("!ban someone for spam"), re.Test("ban"), re.Execute("!ban x y")(0).SubMatches(1) ' expect: True False x y
Set ms = re.Execute("!kick  bob")
WScript.Echo ms.Count, ms.Item(0).Length, ms(0).SubMatches.Count, ms(0).SubMatches.Item(0) ' expect: 1 10 2 kick

' Replace: first match only unless Global; $1..$99, $&, $`, $', $$; unknown tokens stay.
WScript.Echo Sub1("(\w+)@(\w+)", "a@b c@d", "$2#$1", "")        ' expect: b#a c@d
WScript.Echo Sub1("(\w+)@(\w+)", "a@b c@d", "[$&|$$|$3|$x]", "g") ' expect: [a@b|$|$3|$x] [c@d|$|$3|$x]
WScript.Echo Sub1("b", "abc", "<$`|$'>", "")                    ' expect: a<a|c>c
WScript.Echo Sub1("a*", "baaac", "-", "g")                       ' expect: -b--c-
WScript.Echo Sub1("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij", "$10$1", "") ' expect: ja
WScript.Echo Sub1("BAD", "a bad Bad word", "***", "gi")         ' expect: a *** *** word
WScript.Echo Sub1("^", "one" & vbLf & "two", "> ", "gm") = "> one" & vbLf & "> two" ' expect: True

' A GetRef function as the replacement gets the match, the groups, the position and the text.
Function Upper(m, g1, pos, src)
    Upper = UCase(g1) & pos
End Function
WScript.Echo Sub1("#(\w+)", "x #tag y #end", GetRef("Upper"), "g") ' expect: x TAG2 y END9

' Changing the pattern or a flag recompiles.
re.Pattern = "abc"
WScript.Echo re.Test("ABC") ' expect: False
re.IgnoreCase = True
WScript.Echo re.Test("ABC") ' expect: True

' Errors: bad patterns on use, argument counts, collection bounds, runaway patterns.
WScript.Echo ErrOf("re.Pattern = ""a(b"" : re.Test ""ab""")  ' expect: 5020 Expected ')' in regular expression
WScript.Echo ErrOf("re.Pattern = ""[ab"" : re.Test ""ab""")  ' expect: 5019 Expected ']' in regular expression
WScript.Echo ErrOf("re.Pattern = ""*a"" : re.Test ""ab""")   ' expect: 5018 Unexpected quantifier
WScript.Echo ErrOf("re.Pattern = ""a**"" : re.Test ""ab""")  ' expect: 5018 Unexpected quantifier
WScript.Echo ErrOf("re.Pattern = ""^*"" : re.Test ""ab""")   ' expect: 5018 Unexpected quantifier
WScript.Echo ErrOf("re.Pattern = ""[z-a]"" : re.Test ""ab""") ' expect: 5021 Invalid range in character set
WScript.Echo ErrOf("re.Pattern = ""a)"" : re.Test ""ab""")   ' expect: 5017 Syntax error in regular expression
WScript.Echo ErrOf("re.Pattern = ""a{3,1}"" : re.Test ""ab""") ' expect: 5017 Syntax error in regular expression
WScript.Echo ErrOf("re.Pattern = ""(?<x>a)"" : re.Test ""ab""") ' expect: 5017 Syntax error in regular expression
WScript.Echo ErrOf("re.Pattern = ""ab\"" : re.Test ""ab""")  ' expect: 5017 Syntax error in regular expression
WScript.Echo ErrOf("re.Pattern = ""(a+)+b"" : re.Test String(60, ""a"")") ' expect: 28 Out of stack space
WScript.Echo ErrOf("re.Pattern = ""a"" : re.Test")           ' expect: 450 Wrong number of arguments or invalid property assignment
WScript.Echo ErrOf("re.Replace ""a""")                         ' expect: 450 Wrong number of arguments or invalid property assignment
WScript.Echo ErrOf("x = re.Execute(""a"")(1)")                 ' expect: 5 Invalid procedure call or argument
WScript.Echo ErrOf("re.Frob")                                  ' expect: 438 Object doesn't support this property or method
WScript.Echo ErrOf("re.Test Null")                             ' expect: 94 Invalid use of Null

' A long input does not exhaust the native stack.
re.Pattern = "(?:a|b)*c"
WScript.Echo re.Test(String(200000, "a") & "c") ' expect: True
re.Pattern = "(x"
re.Test "x" ' expect runtime error 5020: Expected ')' in regular expression
