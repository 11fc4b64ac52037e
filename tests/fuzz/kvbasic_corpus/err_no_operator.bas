Dim n As New Num(1)
Print 2.5 + n   ' neither Num.Operator_Add nor Num.Operator_AddRight takes this Double
