' Exceptions: from bindings, from the host, raised by the program; caught by
' class or subclass, across Sub calls, with Finally.
Dim log As String = ""

Sub Deep(level As Integer, ByRef trail As String)
  trail = trail + Str(level)
  If level = 3 Then Raise New NumException
  Deep(level + 1, trail)
  trail = trail + "never"
End Sub

Try
  Deep(1, log)
Catch e As NumException
  Print "caught " + CStr(e) + " after " + log
End Try

' A catch of the base class takes a subclass; the first matching arm wins.
Try
  Dim n As New Num("12x")
Catch e As DivideByZeroException
  Print "wrong arm"
Catch e As RuntimeException
  Print "base arm: " + CStr(e)
Catch
  Print "bare arm"
End Try

' Host exceptions
Dim zero As Integer = 0
Try
  Print 1 \ zero
Catch e As DivideByZeroException
  Print "integer division by zero"
End Try
Try
  Print 5 Mod zero
Catch
  Print "modulo by zero"
End Try
Try
  Print 1 / zero
Catch
  Print "division by a zero integer"
End Try
Print 1 / 0.0
Try
  Dim nobody As Num
  Print nobody.Value()
Catch e As NilObjectException
  Print "method on Nil"
End Try
Try
  If 5 Then Print "no"
Catch e As TypeMismatchException
  Print "condition is not a Boolean"
End Try
Try
  Dim s As String = 12
Catch e As TypeMismatchException
  Print "String from Integer"
End Try

' Finally runs on every way out; an inner Try that does not match passes the exception on.
Function Guarded(fail As Boolean) As Integer
  Try
    Try
      If fail Then Dim b As Num = Boom()
      Return 1
    Catch e As DivideByZeroException
      Print "not this one"
    Finally
      Print "inner finally"
    End Try
  Catch e As NumException
    Print "outer caught"
    Return 2
  End Try
  Return 3
End Function
Print Guarded(False)
Print Guarded(True)

' A caught exception can be raised again.
Try
  Try
    Raise New NumException
  Catch e As NumException
    Print "rethrow"
    Raise e
  End Try
Catch e2 As RuntimeException
  Print "caught again: " + CStr(e2)
End Try

For i As Integer = 1 To 3
  Try
    If i = 2 Then Raise New NumException
    Print "iteration " + Str(i)
  Catch
    Print "skipped " + Str(i)
  End Try
Next

' A call that raises leaves the variable it was to set as it was.
Dim kept As Num = MakeNum(9)
Dim none As Num = MakeNum(0)
Try
  kept = kept Mod none
Catch e As NumException
  Print "kept " + CStr(kept)
End Try

Sub Fails()
  Dim v As Num = MakeNum(4)
  Print "about to fail"
  v = v Mod MakeNum(0)
End Sub
Fails
Print "not reached"
