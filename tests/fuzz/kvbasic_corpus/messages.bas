' e.Message: the declaration whose call raised, or the text given to New.
Try
  Print kvSqrt(New BigFloat(-2))
Catch e As RuntimeException
  Print "caught: "; e.Message
End Try
Try
  Raise New kvBadInputException("my own text")
Catch e As kvBadInputException
  Print "caught: "; e.Message
End Try
Dim big As New BigInteger("123456789012345678901234567890")
Print "big = " & big & " (" & Len(big) & " digits)"
Print Format(big, "#,##0"), Format(New BigFloat("2.5"), "0.000")
' A method on a variable declared without New.
Dim f As BigFloat
Print f.Str()
