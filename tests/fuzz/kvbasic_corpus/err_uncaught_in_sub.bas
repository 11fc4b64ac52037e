Sub Inner()
  Print "inner"
  Dim n As Num = Boom()
End Sub
Sub Outer()
  Inner
End Sub
Print "start"
Outer
