#include "JsCallAssignment.h"

#include <QStringList>

#include <vector>

namespace {

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Which characters are code: not inside a string, template text, comment or regular
// expression literal.
std::vector<bool> CodeMask(const QString &s)
{
    std::vector<bool> code(static_cast<size_t>(s.size()), true);
    const qsizetype n = s.size();
    QChar lastSignificant; // the last code character that is not blank
    qsizetype i = 0;
    auto mark = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k) code[static_cast<size_t>(k)] = false;
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            qsizetype k = i + 1;
            while (k < n && s[k] != c) {
                if (s[k] == QLatin1Char('\\')) ++k;
                else if (c != QLatin1Char('`') && s[k] == QLatin1Char('\n')) break;
                ++k;
            }
            mark(i, k + 1);
            i = k + 1;
            lastSignificant = c;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            qsizetype k = i;
            while (k < n && s[k] != QLatin1Char('\n')) ++k;
            mark(i, k);
            i = k;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype k = end < 0 ? n : end + 2;
            mark(i, k);
            i = k;
            continue;
        }
        if (c == QLatin1Char('/') &&
            (lastSignificant.isNull() || QStringLiteral("(,=:[!&|?{};+-*%<>~^").contains(lastSignificant))) {
            // A regular expression literal: up to the "/" that is not escaped or in a class.
            qsizetype k = i + 1;
            bool inClass = false;
            while (k < n && s[k] != QLatin1Char('\n') && (inClass || s[k] != QLatin1Char('/'))) {
                if (s[k] == QLatin1Char('\\')) ++k;
                else if (s[k] == QLatin1Char('[')) inClass = true;
                else if (s[k] == QLatin1Char(']')) inClass = false;
                ++k;
            }
            mark(i, k + 1);
            i = k + 1;
            lastSignificant = QLatin1Char('/');
            continue;
        }
        if (!c.isSpace()) lastSignificant = c;
        ++i;
    }
    return code;
}

struct TRewrite {
    qsizetype calleeStart, open, close, valueStart, valueEnd;
};

} // namespace

QString RewriteCallAssignments(const QString &s, int *count)
{
    const std::vector<bool> code = CodeMask(s);
    const qsizetype n = s.size();
    auto isCode = [&](qsizetype k) { return k >= 0 && k < n && code[static_cast<size_t>(k)]; };
    auto skipBlanksForward = [&](qsizetype k) {
        while (k < n && (!isCode(k) || s[k].isSpace())) ++k;
        return k;
    };
    auto skipBlanksBack = [&](qsizetype k) {
        while (k >= 0 && s[k].isSpace() && isCode(k)) --k;
        return k;
    };

    std::vector<TRewrite> found;
    std::vector<qsizetype> opens;
    for (qsizetype i = 0; i < n; ++i) {
        if (!isCode(i)) continue;
        if (s[i] == QLatin1Char('(')) opens.push_back(i);
        if (s[i] != QLatin1Char(')') || opens.empty()) continue;
        const qsizetype open = opens.back();
        opens.pop_back();
        // `) =`, not `) ==` or `) =>`
        const qsizetype eq = skipBlanksForward(i + 1);
        if (eq >= n || s[eq] != QLatin1Char('=') || !isCode(eq)) continue;
        if (eq + 1 < n && (s[eq + 1] == QLatin1Char('=') || s[eq + 1] == QLatin1Char('>'))) continue;
        // The callee: names joined by dots, right before the "(".
        qsizetype k = skipBlanksBack(open - 1);
        if (k < 0 || !IsNameChar(s[k])) continue;
        qsizetype start = k;
        for (;;) {
            while (start > 0 && IsNameChar(s[start - 1]) && isCode(start - 1)) --start;
            const qsizetype dot = skipBlanksBack(start - 1);
            if (dot < 0 || s[dot] != QLatin1Char('.') || !isCode(dot)) break;
            const qsizetype before = skipBlanksBack(dot - 1);
            if (before < 0 || !IsNameChar(s[before])) break;
            start = before;
        }
        if (s[start].isDigit()) continue;
        const QString callee = s.mid(start, k + 1 - start);
        static const QStringList keywords = {"if",   "while",    "for",    "switch", "catch",
                                             "with", "function", "return", "typeof"};
        if (keywords.contains(callee)) continue;
        // Only at the start of a statement: not `new X()`, `a[b].c()`, `a + b()`...
        const qsizetype before = skipBlanksBack(start - 1);
        if (before >= 0 && s[before] == QLatin1Char('.')) continue;
        if (before >= 0 && IsNameChar(s[before])) {
            qsizetype wordStart = before;
            while (wordStart > 0 && IsNameChar(s[wordStart - 1])) --wordStart;
            const QString word = s.mid(wordStart, before + 1 - wordStart);
            if (word != QLatin1String("else") && word != QLatin1String("do")) continue;
        }
        // The value: to the end of the statement at this depth.
        qsizetype v = eq + 1;
        int depth = 0;
        QChar last = QLatin1Char('=');
        for (; v < n; ++v) {
            if (!isCode(v)) {
                last = QLatin1Char('a');
                continue;
            }
            const QChar c = s[v];
            if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) ++depth;
            else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
                if (depth == 0) break;
                --depth;
            } else if (depth == 0 && (c == QLatin1Char(';') || c == QLatin1Char(','))) break;
            else if (depth == 0 && c == QLatin1Char('\n') && !QStringLiteral("=+-*/%&|^!<>?:,.").contains(last)) break;
            if (!c.isSpace()) last = c;
        }
        qsizetype valueEnd = v;
        while (valueEnd > eq + 1 && s[valueEnd - 1].isSpace()) --valueEnd;
        if (valueEnd <= eq + 1) continue;
        // Inner assignments inside this one's arguments give way to it; one inside the
        // value of an earlier one (a = b(1) = 2, chained) is left for the engine to refuse.
        if (!found.empty() && start > found.back().calleeStart && start < found.back().valueEnd) continue;
        while (!found.empty() && found.back().calleeStart >= start) found.pop_back();
        qsizetype valueStart = eq + 1;
        while (s[valueStart] == QLatin1Char(' ') || s[valueStart] == QLatin1Char('\t')) ++valueStart;
        found.push_back({start, open, i, valueStart, valueEnd});
    }

    QString out = s;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const QString callee = s.mid(it->calleeStart, it->open - it->calleeStart).trimmed();
        const qsizetype dot = callee.lastIndexOf(QLatin1Char('.'));
        const QString object = dot < 0 ? callee : callee.left(dot).trimmed();
        const QString member = dot < 0 ? QString() : callee.mid(dot + 1).trimmed();
        const QString args = s.mid(it->open + 1, it->close - it->open - 1);
        const QString value = s.mid(it->valueStart, it->valueEnd - it->valueStart);
        out.replace(it->calleeStart, it->valueEnd - it->calleeStart,
                    QStringLiteral("__qvPutCall(%1, \"%2\", [%3], (%4))").arg(object, member, args, value));
    }
    if (count) *count = static_cast<int>(found.size());
    return out;
}
