' Number texts in any base and the trigonometric and hyperbolic functions
' through the interpreter. Expected values from Python integers and mpmath.
Print kvConvBase("255", 16, 10, 0, True)
Print kvConvBase("255", 16, 10, 0, False)
Print kvConvBase("-255", 2, 10, 0, True)
Print kvConvBase("100", 40, 10, 0, True)     ' digits above 35 in brackets
Print kvConvBase("0.1", 2, 10, 8, True)
Print kvConvBase(".F8", 10, 16, 1, True)     ' the rounding carry becomes the integer part
Print kvConvBase("5", 1, 10, 0, True)        ' Gray code
Print kvConvBase("111", 10, 1, 0, True)
Print kvConvBase("FF/10", 10, 16, 5, True)   ' a ratio
Print kvConvBase("1.5e3", 16, 10, 2, True)   ' exponent form
Try
  Print kvConvBase("G", 10, 16, 0, True)
Catch e As kvBadEntryNumberException
  Print "G is no digit in base 16"
End Try
Dim h As New BigInteger("123456789ABCDEF0123456789", 16)
Print h
Print h.Str(36)
Print Str(h, 2)
Print Str(h, 1) = ""
Try
  Dim bad As New BigInteger("12Z", 16)
Catch e As kvBadInputException
  Print "12Z is not base 16"
End Try

kvSetPrecision(40)
kvSetOutputPrecision(30)
Dim x As New BigFloat("0.5")
Print kvSin(x)
Print kvCos(x)
Print kvTan(x)
Print kvATan(x)
Print kvATan2(New BigFloat("-1"), New BigFloat("-1"))
Print kvASin(x)
Print kvACos(x)
Print kvSinh(x)
Print kvCosh(x)
Print kvTanh(x)
Print kvASinh(x)
Print kvACosh(New BigFloat("2"))
Print kvATanh(x)
Print kvSin(New BigFloat("1000000"))
Try
  Print kvASin(New BigFloat("1.0000001"))
Catch e As kvBadInputException
  Print "asin outside [-1, 1]"
End Try
Try
  Print kvACosh(x)
Catch e As kvBadInputException
  Print "acosh below 1"
End Try
Try
  Print kvATanh(New BigFloat("-1"))
Catch e As kvBadInputException
  Print "atanh at -1"
End Try
