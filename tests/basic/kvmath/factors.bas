' Square-free decomposition and factorization modulo a prime through the
' interpreter. Expected factors checked with PARI's factor and factormod.
Dim f As New BigPoly("0, 1, 2, 1")          ' x(x + 1)^2
Dim n As Integer
Print kvPowersOfSquareFreeFactors(f, n)
Print n
Dim e As New BigMatrix
Dim parts As BigMatrix = kvPowersOfSquareFreeFactors2(f, e, n)
Print parts
Print e
For i As Integer = 0 To n - 1
  Print "(" + Str(kvPolyFromMatrixRow(parts, i)) + ")^" + Str(e.GetElement(i, 0))
Next
Print kvPolySquareFree(New BigPoly("-1, 0, 1"))
Print kvPowersOfSquareFreeFactors(New BigPoly("0, 0, 0, 1"), n)
' (x + 1)(x + 2)(x + 3) splits modulo 23, the first prime above 2·11 + 1.
Print kvFindPolyFactors(New BigPoly("6, 11, 6, 1"))
' x^2 + 1 is irreducible modulo 3.
Print kvFindPolyFactors(New BigPoly("1, 0, 1"))
' The steps one at a time: Berlekamp's matrix, its null space, one factor.
Dim g As New BigPoly("-1, 0, 1")
Dim q As BigMatrix = kvCalcQ(g, 3.0)
Print q
Dim reduced As New BigMatrix
Dim count As Integer
Dim nv As BigMatrix = kvNullSpace(count, reduced, (q - kvUnit(2)).GaussEliminate(3.0))
Print nv
Print count
Print kvFindFactor(g, nv, 3.0)
