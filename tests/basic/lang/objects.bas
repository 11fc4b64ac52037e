' Operators and calls on objects go through the registered declarations.
Dim n As New Num(5)
Dim m As Num = MakeNum(2)
Print n                    ' Str()
Print n + m                ' Operator_Add(Num)
Print n + 1                ' no Operator_Add(Integer): 1 widens to Double (adds 10 per unit)
Print 1 + n                ' Operator_AddRight(Integer): 1 + 5 + 1000
Print n - m
Print 20 - n               ' Operator_SubtractRight: argument minus receiver
Print -n                   ' Operator_Negate
Print n ^ 3                ' Operator_Power
Print n Mod MakeNum(3)     ' Operator_Modulo
Print MakeNum(12) And MakeNum(10)
Dim o As New Other
Print n + o                ' Num has no Operator_Add(Other): Other's Operator_AddRight(Num)

' Comparisons: Operator_Compare of the left object, else of the right one with the sign turned
Print n > m
Print n < 3
Print 3 < n
Print 5 = n
Print n <> MakeNum(5)
' = with Nil and Is compare identity
Dim none As Num
Print none = Nil
Print n = Nil
Print n Is n
Print n Is MakeNum(5)
Print none Is Nil
Print none
' A Nil argument goes to the object parameter; this binding then returns its receiver
Print n + Nil

' Overloads by argument type: exact first, then widening
Print n.Scale(3)           ' Integer widens to INT64 before it narrows to UINT8
Dim byte As UINT8 = 3
Print n.Scale(byte)        ' exact UINT8
Print n.Value() * 2
Print n.Value + 1          ' a method without arguments needs no parentheses

' Assignment from a host value uses the class's Operator_Convert
Dim c As Num = 7.9
Print c
c = 3
Print c

' ByRef arguments are written back
Dim k As Integer = 21
Twice k
Print k
Twice(k)
Print k
Dim filled As Num
Fill filled
Print filled

' Strings and Booleans cross the boundary
Print Echo("text")
Print Flip(False)

' Constructors by argument type
Print New Num("42")
Dim plain As New Num
Print plain
Print New Num

' variable = variable op variable writes the result into the variable's slot;
' locals are found in the frame that runs, however deep.
Function Depth(k As Integer) As Num
  Dim acc As Num = MakeNum(k)
  Dim one As Num = MakeNum(1)
  If k > 0 Then
    Dim inner As Num = Depth(k - 1)
    acc = acc + inner
  End If
  acc = acc + one
  Return acc
End Function
Print Depth(3)
Sub AddTo(ByRef t As Num, x As Num)
  t = t + x
End Sub
Dim total As Num = MakeNum(1)
AddTo total, m
AddTo total, total
Print total
Dim sum As Num = MakeNum(0)
Dim stride As Num = MakeNum(7)
Dim before As Num
For i As Integer = 1 To 3
  sum = sum + stride
  before = sum - stride
Next
Print sum, before
Dim noStride As Num
sum = sum + noStride         ' this binding returns its receiver for a Nil argument
Print sum
Dim noSum As Num
Try
  noSum = noSum + stride
Catch e As NilObjectException
  Print "Nil receiver, still Nil: "; noSum Is Nil
End Try
Sub KeepsLocal()
  Dim a As Num = MakeNum(8)
  Dim z As Num = MakeNum(0)
  Try
    a = a Mod z            ' raises: a keeps its value
  Catch e As NumException
    Print "kept "; a
  End Try
End Sub
KeepsLocal
