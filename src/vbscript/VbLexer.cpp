#include "VbLexer.h"

namespace vbs {

namespace {

[[noreturn]] void fail(int number, int line, int column)
{
    VbError e(number, ErrorDescription(number));
    e.line = line;
    e.column = column;
    throw e;
}

bool isIdentStart(QChar c) { return c.isLetter(); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

} // namespace

std::vector<Token> Tokenize(const QString &src)
{
    std::vector<Token> out;
    const qsizetype n = src.size();
    qsizetype i = 0;
    int line = 0;
    qsizetype lineStart = 0;
    bool space = false;
    auto push = [&](Tok kind, qsizetype start) -> Token & {
        Token t;
        t.kind = kind;
        t.line = line;
        t.column = static_cast<int>(start - lineStart);
        t.spaceBefore = space;
        space = false;
        out.push_back(std::move(t));
        return out.back();
    };
    auto newline = [&](qsizetype start, bool colon) {
        // Runs of separators collapse into one.
        if (out.empty() || out.back().kind != Tok::Newline) push(Tok::Newline, start).colon = colon;
    };
    while (i < n) {
        const QChar c = src[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            newline(i, false);
            if (c == QLatin1Char('\r') && i + 1 < n && src[i + 1] == QLatin1Char('\n')) ++i;
            ++i;
            ++line;
            lineStart = i;
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0xA0)) {
            ++i;
            space = true;
            continue;
        }
        if (c == QLatin1Char(':')) {
            newline(i, true);
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            while (i < n && src[i] != QLatin1Char('\r') && src[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('_')) {
            // A line continuation: "_" then only blanks up to the line end.
            qsizetype j = i + 1;
            while (j < n && (src[j] == QLatin1Char(' ') || src[j] == QLatin1Char('\t'))) ++j;
            if (j >= n || src[j] == QLatin1Char('\r') || src[j] == QLatin1Char('\n')) {
                if (j < n && src[j] == QLatin1Char('\r') && j + 1 < n && src[j + 1] == QLatin1Char('\n')) ++j;
                i = j < n ? j + 1 : j;
                ++line;
                lineStart = i;
                space = true;
                continue;
            }
            fail(1032, line, static_cast<int>(i - lineStart));
        }
        const qsizetype start = i;
        if (c == QLatin1Char('"')) {
            QString s;
            ++i;
            for (;;) {
                if (i >= n || src[i] == QLatin1Char('\r') || src[i] == QLatin1Char('\n'))
                    fail(1033, line, static_cast<int>(start - lineStart));
                if (src[i] == QLatin1Char('"')) {
                    if (i + 1 < n && src[i + 1] == QLatin1Char('"')) {
                        s += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += src[i++];
            }
            push(Tok::String, start).value = Value::Str(std::move(s));
            continue;
        }
        if (c == QLatin1Char('#')) {
            qsizetype j = i + 1;
            while (j < n && src[j] != QLatin1Char('#') && src[j] != QLatin1Char('\r') && src[j] != QLatin1Char('\n'))
                ++j;
            if (j >= n || src[j] != QLatin1Char('#')) fail(1033, line, static_cast<int>(start - lineStart));
            double d;
            // A date literal is month first whatever the locale.
            if (!ParseDate(src.mid(i + 1, j - i - 1), d, DateOrder::MonthDayYear))
                fail(1002, line, static_cast<int>(start - lineStart));
            i = j + 1;
            push(Tok::Date, start).value = Value::DateV(d);
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && src[i + 1].isDigit() &&
                            !(out.size() && !space &&
                              (out.back().kind == Tok::Ident ||
                               (out.back().kind == Tok::Op && out.back().text == QLatin1String(")")))))) {
            qsizetype j = i;
            while (j < n && src[j].isDigit()) ++j;
            bool isFloat = false;
            if (j < n && src[j] == QLatin1Char('.')) {
                isFloat = true;
                ++j;
                while (j < n && src[j].isDigit()) ++j;
            }
            if (j < n && (src[j] == QLatin1Char('e') || src[j] == QLatin1Char('E'))) {
                qsizetype k = j + 1;
                if (k < n && (src[k] == QLatin1Char('+') || src[k] == QLatin1Char('-'))) ++k;
                if (k < n && src[k].isDigit()) {
                    isFloat = true;
                    j = k;
                    while (j < n && src[j].isDigit()) ++j;
                }
            }
            if (j < n && isIdentChar(src[j])) fail(1025, line, static_cast<int>(j - lineStart));
            const QString text = src.mid(i, j - i);
            const double d = text.toDouble();
            Value v = Value::Dbl(d);
            if (!isFloat && d <= 2147483647.0) v = Value::Number(static_cast<std::int64_t>(d));
            i = j;
            push(Tok::Number, start).value = v;
            continue;
        }
        auto isDigitOf = [&](qsizetype k, bool hex) {
            return k < n && (hex ? isxdigit(src[k].toLatin1()) != 0 && src[k].unicode() < 128
                                 : (src[k] >= QLatin1Char('0') && src[k] <= QLatin1Char('7')));
        };
        // "&H1F", "&O17", "&17"; "&h" not followed by a digit is the operator and a name ("x" &hi).
        const bool hexStart = c == QLatin1Char('&') && i + 2 < n + 1 && i + 1 < n &&
                              (src[i + 1] == QLatin1Char('h') || src[i + 1] == QLatin1Char('H')) &&
                              isDigitOf(i + 2, true);
        const bool octStart =
            c == QLatin1Char('&') && i + 1 < n &&
            (((src[i + 1] == QLatin1Char('o') || src[i + 1] == QLatin1Char('O')) && isDigitOf(i + 2, false)) ||
             isDigitOf(i + 1, false));
        if (hexStart || octStart) {
            const bool hex = hexStart;
            qsizetype j = i + (src[i + 1].isDigit() ? 1 : 2);
            while (j < n && src[j] == QLatin1Char('0') && isDigitOf(j + 1, hex)) ++j; // leading zeros
            const qsizetype digits = j;
            while (isDigitOf(j, hex)) ++j;
            if (j - digits > (hex ? 8 : 11)) fail(1002, line, static_cast<int>(start - lineStart));
            const qulonglong raw = src.mid(digits, j - digits).toULongLong(nullptr, hex ? 16 : 8);
            if (raw > 0xFFFFFFFFull) fail(1002, line, static_cast<int>(start - lineStart));
            // Up to four hexadecimal digits are a 16-bit number (&HFFFF is -1); with the "&"
            // suffix, or more digits, a 32-bit one. Either takes the smallest subtype that
            // holds its value: &H8000& is the Long 32768, &HFFFFFFFF& and &H10& Integers.
            const bool longSuffix = j < n && src[j] == QLatin1Char('&');
            if (longSuffix) ++j;
            const auto value = !longSuffix && raw <= 0xFFFF
                                   ? static_cast<std::int16_t>(raw)
                                   : static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
            const Value v = Value::Number(value);
            i = j;
            push(Tok::Number, start).value = v;
            continue;
        }
        if (isIdentStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(src[j])) ++j;
            QString text = src.mid(i, j - i);
            QString lower = text.toLower();
            if (lower == QLatin1String("rem") &&
                (j >= n || src[j] == QLatin1Char(' ') || src[j] == QLatin1Char('\t') || src[j] == QLatin1Char('\r') ||
                 src[j] == QLatin1Char('\n') || src[j] == QLatin1Char(':'))) {
                while (j < n && src[j] != QLatin1Char('\r') && src[j] != QLatin1Char('\n')) ++j;
                i = j;
                continue;
            }
            Token &t = push(Tok::Ident, start);
            t.text = std::move(text);
            t.lower = std::move(lower);
            i = j;
            continue;
        }
        if (c == QLatin1Char('[')) {
            // A bracketed name may hold any characters but "]" and line ends.
            qsizetype j = i + 1;
            while (j < n && src[j] != QLatin1Char(']') && src[j] != QLatin1Char('\r') && src[j] != QLatin1Char('\n'))
                ++j;
            if (j >= n || src[j] != QLatin1Char(']')) fail(1010, line, static_cast<int>(start - lineStart));
            Token &t = push(Tok::Ident, start);
            t.text = src.mid(i + 1, j - i - 1);
            t.lower = t.text.toLower();
            t.bracketed = true;
            i = j + 1;
            continue;
        }
        static const QString two[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                      QStringLiteral("=<"), QStringLiteral("=>"), QStringLiteral("><")};
        bool matched = false;
        for (const QString &op : two) {
            if (src.mid(i, 2) == op) {
                QString norm = op;
                if (op == QLatin1String("=<")) norm = QStringLiteral("<=");
                else if (op == QLatin1String("=>")) norm = QStringLiteral(">=");
                else if (op == QLatin1String("><")) norm = QStringLiteral("<>");
                push(Tok::Op, start).text = norm;
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (QStringLiteral("+-*/\\^&=<>(),.").contains(c)) {
            push(Tok::Op, start).text = QString(c);
            ++i;
            continue;
        }
        fail(1032, line, static_cast<int>(i - lineStart));
    }
    newline(n, false);
    Token end;
    end.kind = Tok::End;
    end.line = line;
    end.column = static_cast<int>(n - lineStart);
    out.push_back(end);
    return out;
}

} // namespace vbs
