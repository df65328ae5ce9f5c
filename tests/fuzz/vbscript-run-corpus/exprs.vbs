s = "say ""hi""" & _
    vbCrLf ' comment
Rem other
x = -2 ^ 2 * 3 \ 2 Mod 5 + 1 - 2 & "z" = "a" Or Not b And c Xor d Eqv e Imp f
If a Then b = 1 Else b = 2
