' Special functions through the interpreter. Expected values from mpmath and PARI/GP.
Dim x As New BigFloat("0.5")
Print kvGamma(x)
Print kvFactorial(New BigFloat("20"))
Dim good As Boolean
Print kvLnFactorial(New BigFloat("1e20000"), good)
Print good
Print kvBigFactorial(New BigFloat("1000"))
Print kvEulerGamma()
Try
  Print kvFactorial(New BigFloat("-3"))
Catch e As kvBadEntryNumberException
  Print "no factorial of -3"
End Try
Print kvErf(New BigFloat("1"))
Print kvErfc(New BigFloat("1"))
Print kvFresnelS(New BigFloat("1"))
Print kvFresnelC(New BigFloat("20"))
Print kvBeta(New BigFloat("2"), New BigFloat("3"))
Print kvIbeta(New BigFloat("2"), New BigFloat("3"), New BigFloat("0.9"))
Print kvExpInt(New BigFloat("1"), New BigFloat("1"))
Print kvKummerM(New BigFloat("1"), New BigFloat("1.5"), New BigFloat("1"))
Print kvBesselJ(New BigFloat("0"), New BigFloat("1"))
Print kvBesselY(New BigFloat("0"), New BigFloat("1"))
Print kvBesselI(New BigFloat("0"), New BigFloat("1"))
Print kvBesselK(New BigFloat("0"), New BigFloat("1"))
Print kvBesselJzero(New BigFloat("0"), New BigFloat("2"))
Print kvSphericalBesselJ(New BigFloat("1"), New BigFloat("2.5"))
kvSetPrecision(50)
kvSetOutputPrecision(50)
Print kvGamma(New BigFloat("7.5"))
Print kvBesselJ(New BigFloat("2.5"), New BigFloat("60"))
Try
  Print kvBesselY(New BigFloat("1"), New BigFloat("0"))
Catch e As kvPrecisionNotMetException
  Print "Y1(0) is not finite"
End Try
