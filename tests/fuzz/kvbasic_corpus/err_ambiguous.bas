' Integer narrows equally well to INT16 and UINT16: a name error that lists both.
Dim n As New Num(1)
Print "compiled programs report before they run"
Print n.Pick(5)
