' Arrays: bounds are upper indexes, elements start at their type's default.
Dim a(4) As Integer
For i As Integer = 0 To UBound(a)
  a(i) = i * i
Next
a(2) += 10
Print a(0); " "; a(2); " "; a(4); " "; UBound(a); " "; LBound(a)

Dim m(2, 3) As Double
m(1, 2) = 1.5
m(2, 3) = m(1, 2) * 2
Print m(1, 2), m(2, 3), m(0, 0), UBound(m, 1), UBound(m, 2)

' Objects start as Nil; Strings as "".
Dim nums(2) As Num
Print nums(0) Is Nil; " ["; Join(Split("", ","), "|"); "]"
nums(1) = MakeNum(7)
Print nums(1) + MakeNum(1)

' ReDim resizes in place: every reference sees it; Preserve keeps what fits.
Dim s() As String
Print UBound(s)
ReDim s(2)
s(0) = "x" : s(1) = "y" : s(2) = "z"
Dim same() As String = s
ReDim Preserve s(3)
s(3) = "w"
Print Join(same, "-"), UBound(same)
ReDim s(1)
Print "[" & s(0) & "]", UBound(same)

Dim g(1, 2) As Integer
g(0, 0) = 1 : g(0, 2) = 3 : g(1, 1) = 5
ReDim Preserve g(2, 1)
Print g(0, 0); g(0, 1); g(1, 1); g(2, 1); " "; UBound(g, 1); UBound(g, 2)

' Array(...) takes its type from the elements, or from where it goes.
Dim p() As Integer = Array(3, 1, 4, 1, 5)
Dim d() As Double = Array(1, 2)
d(0) = d(0) / 4
Print Join(p, ","), Join(d, ",")
Dim total As Integer = 0
For Each x In p
  If x = 1 Then Continue For
  total += x
Next
Print "total "; total
For Each v As Double In p
  Print v / 2; " ";
Next
Print

' Passed by reference, returned like any value.
Sub Fill(arr() As Integer, v As Integer)
  For i As Integer = 0 To UBound(arr)
    arr(i) = v
  Next
End Sub
Function Squares(n As Integer) As Integer()
  Dim r(n - 1) As Integer
  For i As Integer = 0 To n - 1
    r(i) = (i + 1) ^ 2
  Next
  Return r
End Function
Fill p, 9
Print Join(p, ",")
Dim q() As Integer = Squares(4)
Print Join(q, ","), Squares(3)(2)

' Out of range: OutOfBoundsException, with the index in its message.
Try
  Print a(5)
Catch e As OutOfBoundsException
  Print "caught: "; e.Message
End Try
Try
  m(1, 4) = 0
Catch e As OutOfBoundsException
  Print "caught: "; e.Message
End Try
Try
  ReDim a(-2)
Catch e As OutOfBoundsException
  Print "caught: "; e.Message
End Try
Print p(UBound(p) + 1)
Print "not reached"
