' The first program of the README: the two precision settings at work.
kvSetPrecision(50)          ' compute with at least 50 significant digits
kvSetOutputPrecision(30)    ' show 30 of them
Dim two As New BigFloat("2")
Print "sqrt(2) = "; kvSqrt(two)
Print "pi      = "; kvPi()
Dim f As BigInteger = 1
For n As Integer = 2 To 30
  f = f * n
Next
Print "30!     = "; Format(f, "#,##0")
