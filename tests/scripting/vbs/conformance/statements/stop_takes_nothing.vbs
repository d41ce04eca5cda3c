' Stop is a statement of its own and takes nothing.
WScript.Echo "never runs"
Stop 1 ' expect compile error 1025: Expected end of statement
