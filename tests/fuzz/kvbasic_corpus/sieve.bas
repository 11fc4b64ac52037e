' The sieve of Eratosthenes with an array of Booleans: the primes below N,
' then a check of the last one with the plugin's primality test.
Const N As Integer = 200
Dim composite(N) As Boolean
Dim primes() As Integer
Dim count As Integer = 0
For i As Integer = 2 To N
  If composite(i) Then Continue For
  ReDim Preserve primes(count)
  primes(count) = i
  count += 1
  For j As Integer = i * i To N Step i
    composite(j) = True
  Next
Next
Print count; " primes below "; N; ":"
Print Join(primes, " ")
Dim last As New BigInteger(primes(UBound(primes)))
Print "the last one, "; last; ", is prime: "; kvIsItPrime(last, 20)
