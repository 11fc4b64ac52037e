' Exact matrices through the interpreter: text, arithmetic, powers,
' elimination, determinant, inverse and null space. Expected values worked
' by hand or with Python's fractions.
Dim m As New BigMatrix("1, 2;3, 4")
Print m
Print m.NumRows() * 10 + m.NumColumns()
Print New BigMatrix(" 1 , 2 ; 3 ]")
Print m.GetElement(1, 0)
Print m.GetElement(2, 0) = Nil
Print m.PutElement(New BigFraction("1/2"), 1, 1)
Print m * m
Print m + m.Transpose()
Print -m
Print m ^ 0
Print kvPow(m, 3)
Print m.Trace()
Print m.RowAugment(kvUnit(2))
Print kvColumnAugment(m, kvUnit(2))
Print m Mod 3.0
Print kvPowerMod(New BigMatrix("1, 1;1, 0"), New BigInteger("10"), New BigInteger("7"))
Print m.Operator_Compare(New BigMatrix("1, 2;3, 4"))
Dim parity As Integer
Print m.GaussEliminate(parity)
Print parity
Print m.GaussEliminate(5.0)
Print New BigMatrix("1, 2, 3;4, 5, 6;7, 8, 9").ReduceRowEchelon()
Print New BigMatrix("2, 4, 1;1, 2, 3").ReduceRowEchelon()
Print m.Det()
Print kvDet(New BigMatrix("2, 0, 1;1, 3, 2;1, 1, 2"))
Print m.Invert()
Print kvInvert(New BigMatrix("1, 2;2, 4"))
Dim h As New BigMatrix("1, 1/2, 1/3, 1/4, 1/5, 1/6;1/2, 1/3, 1/4, 1/5, 1/6, 1/7;1/3, 1/4, 1/5, 1/6, 1/7, 1/8;1/4, 1/5, 1/6, 1/7, 1/8, 1/9;1/5, 1/6, 1/7, 1/8, 1/9, 1/10;1/6, 1/7, 1/8, 1/9, 1/10, 1/11")
Print h.Det()
Print h.Invert().GetElement(5, 5)
Print h * h.Invert() = kvUnit(6)
Dim reduced As New BigMatrix
Dim count As Integer
Print kvNullSpace(count, reduced, New BigMatrix("1, 1, 1;1, 1, 1"))
Print count
Print kvNullSpace(count, reduced, New BigMatrix("1, 2;3, 1"), 5.0)
Print reduced
Try
  Print m * New BigMatrix("1, 2, 3")
Catch e As kvBadInputException
  Print "2x2 times 1x3 refused"
End Try
Try
  Print New BigMatrix("1, 2, 3").Det()
Catch e As kvBadInputException
  Print "no determinant of a 1x3 matrix"
End Try
Try
  Dim bad As New BigMatrix("1, 2;, 3")
Catch e As kvBadInputException
  Print "1, 2;, 3 is no matrix"
End Try
