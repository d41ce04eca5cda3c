x = 1
y = (2 + ' expect compile error 1023: Expected expression
