' BigInteger through the interpreter: operator forms with every kind of
' operand, conversions, out-objects, exceptions and Nil arguments. Expected
' values computed with Python integers.
Dim a As New BigInteger("-123456789012345678901234567890")
Dim b As New BigInteger("9876543210987654321")
Print a * b
Print a / b                  ' truncated toward zero
Print a Mod b                ' balanced residue
Print b Mod 10               ' Operator_Modulo(Integer)
Print b ^ 3
Print b ^ 2.9                ' the exponent truncates to 2
Dim small As UINT8 = 200
Print a + small              ' Operator_Add(UINT8)
Print small - b              ' Operator_SubtractRight(UINT8)
Dim huge As UINT64 = 18446744073709551615
Print b * huge
Dim neg As INT64 = -9223372036854775807
Print neg * b                ' Operator_MultiplyRight(INT64)
Print 7 - a                  ' Operator_SubtractRight(Integer)
Print a < 0
Print 0 > a                  ' Operator_Compare(Integer) of the right operand, sign turned
Print b > 9.8e18             ' Operator_Compare(Double)
Print b = New BigInteger("9876543210987654321")
Print b Is New BigInteger("9876543210987654321")

' Conversions to machine types check their range
Print kvEquateUINT64_BI(b)
Try
  Print kvEquateINT64_BI(b)
Catch e As kvOverflowOrNegativeException
  Print "INT64 overflow"
End Try
Try
  Print kvEquateUINT8_BI(a)
Catch e As RuntimeException
  Print "UINT8: " + CStr(e)
End Try

' Out-objects: kvExtendedGCD writes x, y and gcd with 240 x + 46 y = gcd
Dim g As New BigInteger, x As New BigInteger, y As New BigInteger
kvExtendedGCD(x, y, g, New BigInteger(240), New BigInteger(46))
Print CStr(g) + " = 240 * " + CStr(x) + " + 46 * " + CStr(y)

' Exceptions and Nil
Try
  Print a / New BigInteger(0)
Catch e As kvDivideByZeroException
  Print "division by zero"
End Try
Dim nothing As BigInteger
Print a + nothing            ' a Nil argument: the binding returns its receiver
Print (a + nothing) Is a
Try
  Print nothing + a
Catch e As NilObjectException
  Print "Nil receiver"
End Try
