WScript.Echo 10 / 4 ' expect: 2.5
x = 1 \ 0 ' expect runtime error 11: Division by zero
