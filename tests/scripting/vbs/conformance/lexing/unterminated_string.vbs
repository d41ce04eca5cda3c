x = 1
y = "open ' expect compile error 1033: Unterminated string constant
