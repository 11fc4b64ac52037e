' Reads numbers from standard input, one a line (blank lines skipped),
' and prints their count, sum, mean and largest, exactly: they are read as
' BigFloats. Try: printf '1.5\n2.25\n1e3\n' | kvbasic read_numbers.bas
kvSetPrecision(30)
Dim total As New BigFloat("0")
Dim largest As BigFloat
Dim count As Integer = 0
Do Until EOF()
  Dim line As String = Trim(Input())
  If line = "" Then Continue Do
  Dim x As New BigFloat(line)
  total = total + x
  If largest Is Nil Then
    largest = x
  ElseIf x > largest Then
    largest = x
  End If
  count += 1
Loop
If count = 0 Then
  PrintError "no numbers on standard input"
  Quit(1)
End If
Print "count   "; count
Print "sum     "; total
Print "mean    "; total / New BigFloat(Str(count))
Print "largest "; largest
