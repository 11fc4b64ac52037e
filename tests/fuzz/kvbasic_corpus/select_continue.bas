' Select Case: values, lists, ranges, Is, Else; the first matching arm runs.
Function Kind(n As Integer) As String
  Select Case n
    Case 0
      Return "zero"
    Case 1, 2, 3
      Return "small"
    Case 4 To 9
      Return "digit"
    Case Is < 0
      Return "negative"
    Case Is >= 1000, 100
      Return "big or hundred"
    Case Else
      Return "other"
  End Select
End Function
For Each n In Array(0, 2, 7, -5, 100, 5000, 42)
  Print n; " "; Kind(n)
Next

' Strings compare without regard to case, objects through Operator_Compare.
Select Case "Banana"
  Case "apple" To "azure"
    Print "a-word"
  Case "BANANA"
    Print "banana, any case"
End Select
Select Case MakeNum(5)
  Case Is > 10
    Print "more than 10"
  Case 1 To 6
    Print "Num between 1 and 6"
End Select

' The subject is evaluated once.
Dim calls As Integer = 0
Function Next1() As Integer
  calls += 1
  Return calls
End Function
Select Case Next1()
  Case 5
    Print "five"
  Case 6
    Print "six"
  Case Else
    Print "else, calls = "; calls
End Select

' Exit Select leaves the arm; Exit For inside a Select leaves the loop.
For i As Integer = 1 To 10
  Select Case i
    Case 2
      Print "two, then exit select"
      Exit Select
      Print "not reached"
    Case 4
      Exit For
  End Select
  Print "after select "; i
Next

' Continue in each kind of loop.
Dim k As Integer = 0
While k < 6
  k += 1
  If k Mod 2 = 0 Then Continue While
  Print "w"; k;
Wend
Print
k = 0
Do
  k += 1
  If k = 2 Then Continue Do
  Print "d"; k;
Loop Until k >= 4
Print
For i As Integer = 1 To 3
  For j As Integer = 1 To 3
    If j = 2 Then Continue For
    Print i; j; " ";
  Next
Next
Print

' Print: ',' puts a tab, ';' nothing; a final one keeps the line open.
Print 1, 2; 3
Print "a";
Print "b",
Print "c"
Print
PrintError "to standard error"; 42
