' Blocks, loops, Subs and Functions.
Dim x As Integer = 15
If x > 20 Then
  Print "big"
ElseIf x > 10 Then
  Print "medium"
Else
  Print "small"
End If
If x = 15 Then Print "fifteen" Else Print "not fifteen"
If x = 16 Then Print "sixteen" Else Print "not sixteen"

Dim line As String = ""
For i As Integer = 1 To 10 Step 3
  line = line + Str(i) + " "
Next
Print line
line = ""
For i As Integer = 5 DownTo 1 Step 2
  line = line + Str(i) + " "
Next i
Print line
For h As Double = 0 To 1 Step 0.25
  line = line + CStr(h) + ";"
Next
Print line
Dim k As Integer
For k = 1 To 0
  Print "never"
Next
Print k
For k = 1 To 100
  If k * k > 50 Then Exit For
Next
Print k
Dim edge As INT8
For edge = 125 To 127
Next
Print edge

Dim n As Integer = 0
While n < 3
  n = n + 1
Wend
Print n
Do
  n = n - 1
Loop Until n <= 0
Print n
Do While n < 100
  n += 7
  If n > 20 Then Exit Do
Loop
Print n
n = 0
Do
  n = n + 1
  For j As Integer = 1 To 3
    If n = 2 Then Exit Do
  Next
Loop
Print n

Function Gcd(a As Integer, b As Integer) As Integer
  If b = 0 Then Return a
  Return Gcd(b, a Mod b)
End Function
Print Gcd(1071, 462)

Sub Swap(ByRef a As Integer, ByRef b As Integer)
  Dim t As Integer = a
  a = b
  b = t
End Sub
Dim p As Integer = 1, q As Integer = 2
Swap p, q
Print Str(p) + Str(q)

Sub Count(ByVal a As Integer, ByRef calls As Integer)
  a = a + 100
  calls = calls + 1
  If calls >= 3 Then Exit Sub
  Count(a, calls)
End Sub
Dim calls As Integer
Count 1, calls
Print calls

Function Sign(v As Double) As Integer
  If v > 0 Then Return 1
  If v < 0 Then Return -1
End Function
Print Sign(-2.5) + Sign(0) * 10

Const Limit As Integer = 3
Dim total As Integer = 1 + _
    Limit   ' continued line
Print total
Dim a1 As Integer = 1 : Dim a2 As Integer = 2 : Print a1 + a2
Rem the rest of this line is ignored
Dim inferred = 2.5
Print inferred * 2
Print "before End"
End
Print "not reached"
