' Continued fractions: the terms of sqrt(2), e and pi kept in an array, then
' the convergents p/q rebuilt from them (p(k) = a(k) p(k-1) + p(k-2), and
' likewise q), each closer to the number.
Function Terms(x As BigFloat, n As Integer) As BigInteger()
  Dim a(n - 1) As BigInteger
  Dim r As BigFloat = x
  For k As Integer = 0 To n - 1
    a(k) = kvEquateBI_BF(kvFloor(r))
    Dim frac As BigFloat = r - a(k)
    If frac = 0 Then
      ReDim Preserve a(k)
      Exit For
    End If
    r = 1 / frac
  Next
  Return a
End Function

Sub Show(name As String, x As BigFloat)
  Dim a() As BigInteger = Terms(x, 12)
  Print name; " = ["; a(0); "; ";
  For k As Integer = 1 To UBound(a) - 1
    Print a(k); ", ";
  Next
  Print a(UBound(a)); "]"
  Dim p1 As BigInteger = 1, p0 As BigInteger = a(0)
  Dim q1 As BigInteger = 0, q0 As BigInteger = 1
  For k As Integer = 1 To UBound(a)
    Dim p As BigInteger = a(k) * p0 + p1
    Dim q As BigInteger = a(k) * q0 + q1
    p1 = p0 : p0 = p
    q1 = q0 : q0 = q
  Next
  Print "  convergent "; p0; "/"; q0
End Sub

kvSetPrecision(50)
Show "sqrt(2)", kvSqrt(New BigFloat("2"))
Show "e", kvExp(New BigFloat("1"))
Show "pi", kvPi()
