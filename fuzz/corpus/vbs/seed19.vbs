x = 5
y = x.Length ' expect runtime error 424: Object required
