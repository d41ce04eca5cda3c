Set o = Nothing
o.Foo ' expect runtime error 91: Object variable not set
