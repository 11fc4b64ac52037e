' Primes with BigInteger: the Mersenne exponents below 130, and the first
' primes after 10^30.
Function Mersenne(p As Integer) As BigInteger
  Dim m As BigInteger = 1
  For i As Integer = 1 To p
    m = m + m
  Next
  Return m - 1
End Function

Dim found As String = ""
For p As Integer = 2 To 130
  If kvIsItPrime(Mersenne(p), 25) Then found = found + Str(p) + " "
Next
Print "2^p - 1 is prime for p = " + found

Dim n As New BigInteger("1000000000000000000000000000000")
Dim count As Integer = 0
Do While count < 3
  n = n + 1
  If kvIsItPrime(n, 25) Then
    Print Str(n)
    count = count + 1
  End If
Loop
