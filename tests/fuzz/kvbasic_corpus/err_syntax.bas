Dim x As Integer = 3
If x > 2 Then
	Print "tab-indented"
	x = (x + 1
End If
