' Fibonacci numbers with BigInteger: the 1000th, its digit count, and the
' identity F(1) + F(2) + ... + F(n) = F(n + 2) - 1 checked at n = 1000.
Function Fib(n As Integer) As BigInteger
  Dim a As BigInteger = 0
  Dim b As BigInteger = 1
  For i As Integer = 1 To n
    Dim t As BigInteger = a + b
    a = b
    b = t
  Next
  Return a
End Function

Dim f1000 As BigInteger = Fib(1000)
Print "F(1000) = " + Str(f1000)
Print "digits: " + Str(Len(Str(f1000)))

Dim sum As BigInteger = 0
Dim x As BigInteger = 0
Dim y As BigInteger = 1
For i As Integer = 1 To 1000
  sum = sum + y
  Dim t As BigInteger = x + y
  x = y
  y = t
Next
Print "sum of F(1..1000) = F(1002) - 1: " + CStr(sum = Fib(1002) - 1)
