' Exact harmonic numbers with BigFraction: H(n) = 1 + 1/2 + ... + 1/n.
' Every sum is kept reduced, so the denominator of H(100) is the least
' common multiple of 1..100 divided by the factors the numerator shares.
Function Harmonic(n As Integer) As BigFraction
  Dim h As New BigFraction(0)
  For k As Integer = 1 To n
    h = h + New BigFraction(1, k)
  Next
  Return h
End Function

Dim h10 As BigFraction = Harmonic(10)
Print "H(10)  = " + Str(h10)
Dim h100 As BigFraction = Harmonic(100)
Print "H(100) = " + Str(h100)
Print "numerator digits:   " + Str(Len(Str(h100.Num())))
Print "denominator digits: " + Str(Len(Str(h100.Den())))
' H(n) - H(n - 1) = 1/n, exactly.
Print "H(100) - H(99) = " + Str(h100 - Harmonic(99))
Print "H(100) > 5: " + CStr(h100 > 5) + ", H(100) < 6: " + CStr(h100 < 6)
