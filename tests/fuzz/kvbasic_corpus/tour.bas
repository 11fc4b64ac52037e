' A tour of kvmath through kvbasic (bash tools/example.sh runs it).
'
' Each section stands on its own. To add one, append it at the end under a
' Banner line, run it, check every printed value against an independent
' source (Python integers, mpmath), and put the output in
' tests/basic/examples/tour.out.

Sub Banner(title As String)
  Print ""
  Print "== " + title + " =="
End Sub

Banner "Integers of any size"
Dim a As New BigInteger("123456789012345678901234567890")
Dim b As BigInteger = 987654321          ' a host number converts on assignment
Print "a       = " + Str(a)
Print "a + b   = " + Str(a + b)
Print "b - a   = " + Str(b - a)
Print "-a * 7  = " + Str(-a * 7)
Print "a * b   = " + Str(a * b)
Print "a / b   = " + Str(a / b) + " remainder " + Str(a - a / b * b)
Print "b ^ 5   = " + Str(b ^ 5)
Print "a > b   : " + CStr(a > b)

Dim p As BigInteger = 1
For i As Integer = 1 To 256
  p = p + p
Next
Print "2^256   = " + Str(p)
Print "in hex  : " + Str(p - 1, 16)
Print "bits    : " + Str(kvNumBits(p))
Dim f As BigInteger = 1
For i As Integer = 2 To 50
  f = f * i
Next
Print "50!     = " + Str(f)
Print "same as kvFactorialBI: " + CStr(f = kvFactorialBI(New BigInteger(50)))

Banner "Number theory"
Dim m As New BigInteger("170141183460469231731687303715884105727")   ' 2^127 - 1
Print "2^127-1 prime: " + CStr(kvIsItPrime(m, 20))
Print "2^127+1 prime: " + CStr(kvIsItPrime(m + 2, 20))
Print "gcd(50!, 2^256) = " + Str(kvGCD(f, p))
Dim g As New BigInteger, x As New BigInteger, y As New BigInteger
kvExtendedGCD(x, y, g, f, p)      ' writes x, y and g: 50! x + 2^256 y = g
Print "50! * " + Str(x) + " + 2^256 * " + Str(y) + " = " + Str(f * x + p * y)
Print "inverse of 10 mod 2^127-1 (balanced) = " + Str(kvInvMod(New BigInteger(10), m))
Print "isqrt(2^256) = " + Str(kvSqrtBI(p))
Print "cube root of 50! = " + Str(kvNthRootBI(f, 3))

Banner "Errors are exceptions"
Try
  Dim bad As New BigInteger("12 apples")
Catch e As kvBadInputException
  Print "not a number: caught " + CStr(e)
End Try

Banner "Floating point to any precision"
kvSetPrecision(100)
kvSetOutputPrecision(100)
Dim two As New BigFloat("2")
Print "sqrt(2) = " + Str(kvSqrt(two))
Print "pi      = " + Str(kvPi())
Print "e       = " + Str(kvExp(New BigFloat("1")))
kvSetOutputPrecision(20)
Print "1/3     = " + Str(New BigFloat("1") / 3)
Print "ln 10   = " + Str(kvLog(New BigFloat("10")))
Print "2^0.5   = " + Str(kvPow(two, 0.5))
Print "1e-5 written: " + Str(New BigFloat("0.00001")) + ", 12340000 written: " + Str(New BigFloat("12340000"))
Try
  Dim r As BigFloat = kvSqrt(New BigFloat("-1"))
Catch e As kvNegativeNumberException
  Print "sqrt(-1): caught " + CStr(e)
End Try
kvSetPrecision(16)
kvSetOutputPrecision(16)

Banner "Trigonometry at 50 digits"
kvSetPrecision(50)
kvSetOutputPrecision(50)
Dim one As New BigFloat("1")
Print "sin 1      = " + Str(kvSin(one))
Print "cos 1      = " + Str(kvCos(one))
Print "4 atan 1   = " + Str(kvATan(one) * 4)      ' pi again
Print "tanh 1/2   = " + Str(kvTanh(New BigFloat("0.5")))
kvSetPrecision(16)
kvSetOutputPrecision(16)

Banner "Other bases"
Dim h As New BigInteger("DEADBEEF", 16)       ' read in base 16
Print "DEADBEEF hex = " + Str(h)
Print "in base 2    : " + Str(h, 2)
Print "in base 36   : " + Str(h, 36)
' kvConvBase(text, to, from, places, upper case) takes fractions and ratios too
Print "0.1 in base 2, 20 places  : " + kvConvBase("0.1", 2, 10, 20, True)   ' rounded in the last place
Print "1/3 in base 2, 12 places  : " + kvConvBase("1/3", 2, 10, 12, True)
Print "FF/10 (hex) in decimal    : " + kvConvBase("FF/10", 10, 16, 5, True)
