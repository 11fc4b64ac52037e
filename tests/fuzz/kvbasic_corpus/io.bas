' (This file starts with a UTF-8 byte-order mark, which is skipped.)
' Standard input line by line, the command-line arguments, standard error, Quit.
Dim a() As String = Args()
Print "args:"; UBound(a) + 1
For Each x In a
  Print "[" & x & "]"
Next
Dim total As Double = 0
Dim count As Integer = 0
Do Until EOF()
  Dim line As String = Trim(Input())
  If line = "" Then Continue Do
  total += Val(line)
  count += 1
Loop
Print count; " numbers, sum "; total
Print "after the end: [" & Input() & "]", EOF()
PrintError "done, status 3"
Quit(3)
Print "not reached"
