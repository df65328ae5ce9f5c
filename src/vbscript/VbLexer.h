#pragma once
// Splits VBScript source text into tokens with their zero-based line and column.
// Comments and line continuations are dropped; ":" and line ends are separators.
#include "VbValue.h"

#include <QString>

#include <vector>

namespace vbs {

enum class Tok : std::uint8_t {
    Ident,   // text: as written; lower: lower-cased
    Number,  // value: Integer, Long or Double
    String,  // value: the string
    Date,    // value: the date
    Op,      // text: one of + - * / \ ^ & = <> < > <= >= ( ) , .
    Newline, // a line end or ":"
    End,
};

struct Token {
    Tok kind = Tok::End;
    QString text;
    QString lower;
    Value value;
    int line = 0;
    int column = 0;
    bool spaceBefore = false; // white space directly before the token
    bool colon = false;       // a Newline that was written as ":"
    bool bracketed = false;   // an Ident written as [name]: never a keyword
};

// Throws VbError (with line and column) for an invalid character, an unterminated
// string or date, or a malformed number.
std::vector<Token> Tokenize(const QString &source);

} // namespace vbs
