' Host values: integers of every width, doubles, strings, Booleans.
Print 7 + 3 * 2 - 1
Print -2 ^ 2
Print 2 ^ -1
Print 7 \ 2 * 2
Print -7 \ 2
Print -7 Mod 3
Print 7 / 2
Print 1 / 3
Print 1e300 * 1e10
Print 0.1 + 0.2
Print 5.5 Mod 2

// Integer is 32-bit and wraps; wider types keep going
Dim big As Integer = 2147483647
Print big + 1
Dim wide As INT64 = big
Print wide + 1
Print 3000000000
Print 18446744073709551615
Dim u8 As UINT8 = 250
Print u8 + 10
u8 = u8 + 10
Print u8
Dim i8 As INT8 = -128
Print -i8
Dim u32 As UINT32 = 0
u32 = u32 - 1
Print u32
Print &hFF + &b101 + &o17
Print Not 0
Print 12 And 10
Print 12 Or 10 Xor 3
Print 2.5 * 4
Dim d As Double = 7
Print d / 2
Dim t As Integer = 9.99
Print t
Print -9.99 \ 2

' Strings: "" is a quote, + joins, comparisons ignore case
Dim s As String = "say ""hi"""
Print s
Print s + "!" + " (" + Str(Len(s)) + ")"
Print "abc" = "ABC"
Print "abc" < "abd"
Print Val("  42.5xyz") + 1
Print Val("nothing")
Print CStr(True) + CStr(3) + CStr(0.25)
Print Str(-17)

' Booleans: And/Or stop early
Function Noisy(b As Boolean) As Boolean
  Print "noisy"
  Return b
End Function
Print False And Noisy(True)
Print True Or Noisy(True)
Print True Xor Noisy(True)
Print Not (1 < 2)
Print 1 < 2 = True
