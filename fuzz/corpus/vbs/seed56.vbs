WScript.Echo CLng("12") ' expect: 12
x = CLng("twelve") ' expect runtime error 13: Type mismatch
