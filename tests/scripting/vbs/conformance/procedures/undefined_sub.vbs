WScript.Echo "before" ' expect: before
NoSuchThing 1 ' expect runtime error 13: Type mismatch
