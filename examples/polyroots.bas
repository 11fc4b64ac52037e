' The five roots of x^5 - x - 1 (one real, two conjugate pairs) by Laguerre's
' method with deflation, and the polynomial's value at each. Then the same
' roots at 40 digits.
Sub ShowRoots(text As String, bound As BigFloat)
  Dim n As Integer
  If Not kvIsxPresent(n, text) Then
    Print "not a polynomial: " + text
    Exit Sub
  End If
  Dim coeffs As New ComplexVector(n + 1)
  Dim roots As New ComplexVector(n)
  Dim values As New ComplexVector(n)
  If Not kvInputPolyWithx(coeffs, n, text) Then
    Print "cannot read " + text
    Exit Sub
  End If
  If Not kvFindPolyRoots(roots, values, coeffs, n, True) Then
    Print "no convergence"
    Exit Sub
  End If
  Print "roots of " + text + ":"
  For k As Integer = 0 To n - 1
    Dim z As BigComplex = kvGetComplexVectorComponent(roots, k)
    Dim p As BigComplex = kvGetComplexVectorComponent(values, k)
    Dim small As String = "no"
    If kvAbs(p) < bound Then small = "yes"
    Print "  " + Str(z) + "   p(z) below the bound: " + small
  Next
End Sub

kvSetOutputPrecision(6)
ShowRoots("x^5-x-1", New BigFloat("1e-20"))
kvSetPrecision(40)
kvSetOutputPrecision(40)
ShowRoots("x^5-x-1", New BigFloat("1e-45"))
kvSetOutputPrecision(20)
' Complex coefficients: (x - i)(x^2 + 2). A sign right before "(" negates the
' whole coefficient; after a blank it would be the real part's alone.
ShowRoots("x^3-(0,1)x^2+2x-(0,2)", New BigFloat("1e-45"))
