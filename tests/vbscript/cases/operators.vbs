' Operators: comparisons of strings and numbers, precedence, the subtypes of results.

' strings against numbers
' case: LiteralComparisons
' expect: TrueTrueTrueTrueFalseTrueTrue
parts = Split("5,10", ",")
n = 10 : s = "9"
MsgBox (parts(1) > 9) & (9 < "10") & (Len("ab") > "") & (parts(0) = 5) & (n > s) & (n = "10") & ("abc" < "abd")

' case: NotAsOperand
' expect: True0
MsgBox (True <> Not True) & (1 + Not 0)

' operators and subtypes
' case: UnaryMinusBindsTighterThanPower
' expect: 9 0.5 -8
MsgBox -3 ^ 2 & " " & 2 ^ -1 & " " & -2 ^ 3

' case: LogicalSubtypes
' expect: TrueTrueTrueFalseLongByteIntegerIntegerByteTrue
MsgBox (False Imp Null) & IsNull(True Imp Null) & (Null Or True) & (Null And False) & TypeName(Empty And Empty) & TypeName(CByte(1) And CByte(3)) & TypeName(Null And 0) & TypeName(True Or 1) & TypeName(Not CByte(1)) & IsNull(Null Xor True)

' case: NumericSubtypes
' expect: ByteSingleCurrency1.2346IntegerByte 0.3333333 6174LongSingle
MsgBox TypeName(CByte(1)) & TypeName(CSng(1.5)) & TypeName(CCur(1)) & CCur(1.23456) & TypeName(CByte(200) + CByte(100)) & TypeName(CByte(2) * CByte(3)) & " " & CSng(1) / 3 & " " & VarType(CCur(1)) & VarType(CByte(1)) & VarType(CSng(1)) & TypeName(DateDiff("d", #1/1/2024#, #1/2/2024#)) & TypeName(CSng(1) + 1)
