' & joins any values through their text; + joins Strings.
Dim n As Num = MakeNum(12)
Print "n = " & n & ", half = " & 0.5 & ", ok = " & True & ", " & 7
Dim s As String = "x"
s &= "y" & 1
Print s

' Characters, not bytes: UTF-8 text counts and cuts by code point.
Dim w As String = "héllo wörld"
Print Len(w), Mid(w, 2, 4), Mid(w, 7), Left(w, 2), Right(w, 5), Left(w, 99), Mid(w, 50)
Print InStr(w, "wö"), InStr(w, "zz"), InStr(3, "abcabc", "b"), InStr(w, "")
Print Replace("a-b-c", "-", "+"), Replace("aaa", "a", "aa"), Replace("abc", "", "x")
Print "[" & Trim("  t  ") & "][" & LTrim("  t  ") & "][" & RTrim("  t  ") & "]"
Print UCase("Grüße"), LCase("ABC"), Chr(65), Chr(8364), Asc("A"), Asc("€"), Len(Chr(128512))
Print StrComp("a", "b"), StrComp("b", "a"), StrComp("a", "A"), StrComp("a", "A", 1), "a" = "A"
Dim parts() As String = Split("1, 2, 3", ", ")
Print UBound(parts), Join(parts, "+"), Join(Split("one two"), "_"), Len(n), Mid(n, 2)
Print Space(3) & "|", Str(2.5), CStr(n), Val("3.25") + 1

' Format: 0 a digit always, # when needed, "," groups, "." decimals, e+0 an exponent, % percent.
Print Format(1234567.891, "#,##0.00"), Format(0.5, "0.000"), Format(2.675, "0.00"), Format(-3, "000")
Print Format(12345.678, "0.000e+0"), Format(0.00012, "0.00E-00"), Format(9.999, "0.00e+0"), Format(0.256, "0.0%")
Print Format(0.5, "#.##"), Format(1000000, "#,##0"), Format(42, "Total: 0 items"), Format(1e-7, "0.####")
Print Format("123456789012345678901234567890", "#,##0"), Format("-0.125", "0.00"), Format("abc", "0.0")
Print Format(n, "#,##0.0")
