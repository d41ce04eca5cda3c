x = 1 Is 2 ' expect runtime error 424: Object required
