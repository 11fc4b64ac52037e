' Polynomials with fraction coefficients, written constant term first:
' "1, -2, 3/4" is 1 - 2x + (3/4)x^2.
Dim a As New BigPoly("-6, 11, -6, 1")        ' (x - 1)(x - 2)(x - 3)
Dim b As New BigPoly("12, -7, 1")            ' (x - 3)(x - 4)
Dim c As New BigPoly("1/2, 1/3")             ' 1/2 + x/3
Print "a = " + Str(a)
Print "b = " + Str(b)
Print "a * c = " + Str(a * c)
' The GCD is primitive with integer coefficients and a positive top one.
Print "gcd(a * c, b * c) = " + Str(kvGCD(a * c, b * c))
Print "gcd(a, b) = " + Str(kvGCD(a, b))

' Euclidean division: the remainder goes into the first argument.
Dim r As New BigPoly()
Dim q As BigPoly = kvDivEuclid(r, a, b)
Print "a / b: quotient " + Str(q) + ", remainder " + Str(r)
Print "q * b + r = a: " + CStr(Str(q * b + r) = Str(a))

' Modulo the prime 5, x^2 + 1 = (x + 2)(x - 2) and x + 3 = x - 2.
Dim p As New BigPoly("1, 0, 1")
Print "gcd(x^2 + 1, x + 3) mod 5 = " + Str(kvGCD(p, New BigPoly("3, 1"), 5))
' x^5 mod (x^2 + 1) = x, and powers of x modulo x^2 + 1 cycle with period 4.
Print "x^5 mod (x^2 + 1) = " + Str(kvPolyPowerMod(New BigPoly("0, 1"), 5, p))
Print "x^1002 mod (x^2 + 1) = " + Str(kvPolyPowerMod(New BigPoly("0, 1"), 1002, p))
