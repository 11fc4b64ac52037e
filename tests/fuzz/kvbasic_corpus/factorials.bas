' A table of factorials, lined up with Format.
Dim f As BigInteger = 1
Print Format(0, "00"), "1"
For n As Integer = 1 To 25
  f = f * n
  Print Format(n, "00"), Format(f, "#,##0")
Next
