' Date and time functions (United States English names and formats).
Function ErrOf(expr)
    On Error Resume Next
    Dim v
    v = Eval(expr)
    ErrOf = Err.Number
End Function

' The clock: Now is Date plus Time, Timer counts seconds since midnight.
WScript.Echo VarType(Now), VarType(Date), VarType(Time), TypeName(Timer), Int(Now) = Date Or Time < 0.0001, Timer >= 0 And Timer < 86400 ' expect: 7 7 7 Single True True

' Building dates: months and days carry over; two-digit years are 1930 to 2029.
WScript.Echo DateSerial(2000, 14, 2), DateSerial(99, 2, 1), DateSerial(29, 2, 1), DateSerial(2024, 3, 0), DateSerial(2024, 1, -1), DateSerial(100, 2, 1), TypeName(DateSerial(2000, 1, 1)) ' expect: 2/2/2001 2/1/1999 2/1/2029 2/29/2024 12/30/2023 2/1/100 Date
WScript.Echo TimeSerial(10, 2, 1), TimeSerial(25, 2, 1), TimeSerial(10, 60, 2), TimeSerial(0, 0, -1), TimeSerial(0, 0, 0) ' expect: 10:02:01 AM 12/31/1899 1:02:01 AM 11:00:02 AM 12/29/1899 11:59:59 PM 12:00:00 AM
WScript.Echo ErrOf("DateSerial(10000, 1, 1)"), ErrOf("DateSerial(-10000, 1, 1)"), ErrOf("DateSerial(Null, 1, 1)"), ErrOf("DateSerial(2000, 1, Null)"), ErrOf("TimeSerial(10, Null, 1)") ' expect: 5 5 94 94 94
WScript.Echo DateValue("1/2/2003 4:05 PM"), TimeValue("1/2/2003 4:05 PM"), DateValue(#3/4/2005 6:07#), ErrOf("DateValue(""x"")"), ErrOf("TimeValue(Null)") ' expect: 1/2/2003 4:05:00 PM 3/4/2005 13 94

' Taking dates apart.
WScript.Echo Year(2), Month(2), Day(2), Hour(2.75), Minute(2.02083), Second(2), Year("1/2/2003"), Month(#12/25/2020#), TypeName(Day(Now)), IsNull(Year(Null)) ' expect: 1900 1 1 18 30 0 2003 12 Integer True
WScript.Echo Hour(#3:04:05 PM#), Minute(#3:04:05 PM#), Second(#3:04:05 PM#), ErrOf("Year(""x"")"), ErrOf("Month(1E+10)") ' expect: 15 4 5 13 6
WScript.Echo Weekday(#1/1/2000#), Weekday(#1/1/2000#, vbMonday), Weekday(#1/1/2000#, vbSaturday), Weekday(#1/1/2000#, vbUseSystemDayOfWeek), IsNull(Weekday(Null)), TypeName(Weekday(Now)) ' expect: 7 6 1 7 True Integer
WScript.Echo ErrOf("Weekday(#1/1/2000#, 10)"), ErrOf("Weekday(Null, -1)"), ErrOf("Weekday(#1/1/2000#, Null)"), ErrOf("Weekday(Null, ""a"")") ' expect: 5 5 94 13
WScript.Echo WeekdayName(1), WeekdayName(7), WeekdayName(1.1), WeekdayName(1, True), WeekdayName(1, True, 2), WeekdayName(1, True, 2.5), WeekdayName(1, False, 7) ' expect: Sunday Saturday Sunday Sun Mon Mon Saturday
WScript.Echo MonthName(1), MonthName(12), MonthName(1, 10), MonthName(12, True), ErrOf("MonthName(13)"), ErrOf("MonthName(""a"", Null)"), ErrOf("WeekdayName(0)") ' expect: January December Jan Dec 5 94 5

' DateAdd keeps the day where it can and takes the last day of a shorter month.
WScript.Echo DateAdd("yyyy", 1, #1/1/2000#), DateAdd("q", 1, #1/1/2000#), DateAdd("m", -1, #1/1/2000#), DateAdd("m", 1, #1/31/2000#), DateAdd("yyyy", 1, #2/29/2000#) ' expect: 1/1/2001 4/1/2000 12/1/1999 2/29/2000 2/28/2001
WScript.Echo DateAdd("y", 1, #12/31/2000#), DateAdd("d", -1, #1/1/2000#), DateAdd("w", 1, #12/31/2000#), DateAdd("ww", -1, #1/1/2000#), DateAdd("H", 25, #1/1/2000 11:00 PM#), DateAdd("n", -1, #1/1/2000#), DateAdd("s", 30, #1/1/2000#) ' expect: 1/1/2001 12/31/1999 1/1/2001 12/25/1999 1/3/2000 12/31/1999 11:59:00 PM 1/1/2000 12:00:30 AM
WScript.Echo ErrOf("DateAdd(""k"", 1, #1/1/2000#)"), ErrOf("DateAdd(Null, 1, #1/1/2000#)"), ErrOf("DateAdd(""q"", Null, #1/1/2000#)"), IsNull(DateAdd("q", 1, Null)), ErrOf("DateAdd(""yyyy"", 9000, #1/1/2000#)") ' expect: 5 94 94 True 5

' DateDiff counts the boundaries crossed between the two dates.
WScript.Echo DateDiff("yyyy", #12/31/1999#, #1/1/2000#), DateDiff("q", #3/31/2000#, #4/1/2000#), DateDiff("m", #1/31/2000#, #2/1/2000#), DateDiff("d", #1/1/2000 11:00 PM#, #1/2/2000 1:00 AM#), DateDiff("d", #1/10/2000#, #1/1/2000#) ' expect: 1 1 1 1 -9
WScript.Echo DateDiff("h", #1:59#, #2:00#), DateDiff("n", #1:00:59#, #1:01:00#), DateDiff("s", #1/1/2000#, #1/1/2000 0:01#), DateDiff("w", #1/1/2000#, #1/14/2000#), DateDiff("ww", #1/1/2000#, #1/2/2000#), DateDiff("ww", #1/2/2000#, #1/3/2000#, vbMonday) ' expect: 1 1 60 1 1 1
WScript.Echo TypeName(DateDiff("d", 1, 2)), IsNull(DateDiff("d", Null, 1)), ErrOf("DateDiff(""x"", 1, 2)"), ErrOf("DateDiff(""d"", 1, 2, 9)") ' expect: Long True 5 5

' DatePart
WScript.Echo DatePart("yyyy", #3/4/2005#), DatePart("q", #5/4/2005#), DatePart("m", #5/4/2005#), DatePart("y", #2/1/2005#), DatePart("d", #2/1/2005#), DatePart("w", #1/1/2000#), DatePart("w", #1/1/2000#, vbMonday) ' expect: 2005 2 5 32 1 7 6
WScript.Echo DatePart("ww", #1/1/2000#), DatePart("ww", #1/2/2000#), DatePart("ww", #12/31/2000#), DatePart("ww", #1/3/2005#, vbMonday, vbFirstFourDays), DatePart("ww", #1/2/2005#, vbMonday, vbFirstFourDays), DatePart("ww", #1/7/2000#, vbSunday, vbFirstFullWeek), DatePart("ww", #1/1/2000#, vbSunday, vbFirstFullWeek) ' expect: 1 2 54 1 53 1 52
WScript.Echo DatePart("h", #3:04:05 PM#), DatePart("n", #3:04:05 PM#), DatePart("s", #3:04:05 PM#), TypeName(DatePart("d", Now)), IsNull(DatePart("d", Null)) ' expect: 15 4 5 Integer True

' Formats
WScript.Echo FormatDateTime(#1/2/2024 1:45 PM#), FormatDateTime(#1/2/2024#, vbLongDate), FormatDateTime(#1/2/2024 1:45 PM#, vbShortDate) ' expect: 1/2/2024 1:45:00 PM Tuesday, January 2, 2024 1/2/2024
WScript.Echo FormatDateTime(#1/2/2024 1:45 PM#, vbLongTime), FormatDateTime(#1/2/2024 1:45 PM#, vbShortTime), FormatDateTime(0), FormatDateTime(#9:05#, 4) ' expect: 1:45:00 PM 13:45 12:00:00 AM 09:05
WScript.Echo ErrOf("FormatDateTime(Null)"), ErrOf("FormatDateTime(0.1, Null)"), ErrOf("FormatDateTime(0.1, 5)"), ErrOf("FormatDateTime(""x"")") ' expect: 13 94 5 13
WScript.Echo FormatNumber(1234.5), FormatNumber(-1234.567, 1), FormatNumber(0.125, 2), FormatNumber(2.5, 0), FormatNumber("12"), FormatNumber(1E+15, 0) ' expect: 1,234.50 -1,234.6 0.13 3 12.00 1,000,000,000,000,000
WScript.Echo FormatNumber(0.25, 2, 0), FormatNumber(0.25, 2, -1), FormatNumber(-5, 2, , -1), FormatNumber(-5, 2, , 0), FormatNumber(1234567, 0, , , 0), FormatNumber(1234567, -1) ' expect: .25 0.25 (5.00) -5.00 1234567 1,234,567.00
WScript.Echo FormatCurrency(1234.5), FormatCurrency(-1234.5), FormatCurrency(-1, 0, , 0), FormatCurrency(0.999, 2) ' expect: $1,234.50 ($1,234.50) -$1 $1.00
WScript.Echo FormatPercent(0.1234), FormatPercent(-0.5, 0), FormatPercent(1, 1), TypeName(FormatPercent(0)) ' expect: 12.34% -50% 100.0% String
WScript.Echo ErrOf("FormatNumber(Null)"), ErrOf("FormatNumber(1, Null)"), ErrOf("FormatCurrency(1, 0, Null)"), ErrOf("FormatPercent(1, 0, 0, 0, Null)"), ErrOf("FormatNumber(""x"")"), ErrOf("FormatNumber(1, -2)") ' expect: 13 94 94 94 13 5
WScript.Echo ErrOf("FormatPercent(1E+307)"), ErrOf("Year(#1/1/2000# + 1E+300)"), ErrOf("FormatDateTime(#12/31/9999# + 1)") ' expect: 6 6 6
x = DateAdd("fortnight", 1, Now) ' expect runtime error 5: Invalid procedure call or argument
