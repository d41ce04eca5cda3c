Set d = CreateObject("Scripting.Dictionary")
x = d(d)
Set a = CreateObject("Scripting.Dictionary")
Set b = CreateObject("Scripting.Dictionary")
Set a(1) = b : Set b(2) = a
