x = "abc" * 2 ' expect runtime error 13: Type mismatch
