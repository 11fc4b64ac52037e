Dim i As New BigInteger("12")
Dim f As BigFloat = i
