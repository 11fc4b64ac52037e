' Complex Gamma: Spouge's approximation in the right half-plane, the
' reflection formula in the left, the real Gamma on the axis.
Dim z As New BigComplex(1, 1)
Print "Gamma(1+i)      = " + Str(kvGamma(z))
Dim w As New BigComplex(-0.5, 1)
Print "Gamma(-0.5+i)   = " + Str(kvGamma(w))
Print "Gamma(0.5)      = " + Str(kvGamma(New BigComplex(0.5))) + "  (sqrt(pi) = " + Str(kvSqrt(kvPi())) + ")"

' Gamma(z + 1) = z Gamma(z)
Dim u As New BigComplex("(2.5,-3)")
Print "Gamma(u+1)      = " + Str(kvGamma(u + 1))
Print "u Gamma(u)      = " + Str(u * kvGamma(u))

' |Gamma(iy)|^2 = pi / (y sinh(pi y))
Dim y As Double = 1.5
Dim g As BigComplex = kvGamma(New BigComplex(0, y))
Dim pi As BigFloat = kvPi()
Print "|Gamma(1.5i)|^2 = " + Str(kvSqr(kvAbs(g)))
Print "pi/(y sinh pi y)= " + Str(pi / (kvSinh(pi * y) * y))

' At 30 digits
kvSetPrecision(30)
kvSetOutputPrecision(30)
Print "Gamma(1+i)      = " + Str(kvGamma(New BigComplex(1, 1)))
