/*
 * Implements the regular-expression object a script creates. TRegExp keeps the pattern and its
 * IgnoreCase, Global and Multiline flags as plain fields, and builds a QRegularExpression afresh
 * for each Test, Execute or Replace. Execute and Replace both walk the matches through
 * forEachMatch, which stops after the first match unless Global is set. Each match becomes a
 * TMatch that copies its text, start and groups at once. Matches and sub-matches are handed out as
 * read-only TList collections, noted with the run's shared state.
 */
#include "RegExpObject.h"

#include "ScriptObjectState.h"

#include <QRegularExpression>

namespace scriptobjects {
namespace {

class TMatch : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("IMatch2"); }
    // SubMatches always gets captureCount entries. A group that took no part, or that comes after
    // the last one captured, is an empty QVariant, not an empty string. Example: with "(a)|(b)" on
    // "b", the entries are empty and "b".
    TMatch(std::shared_ptr<TScriptObjectState> state, const QRegularExpressionMatch &m) : FState(std::move(state))
    {
        FValue = m.captured(0);
        FIndex = static_cast<int>(m.capturedStart(0));
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            FSubs.push_back(m.capturedStart(i) < 0 ? QVariant() : QVariant(m.captured(i)));
        for (int i = m.lastCapturedIndex() + 1; i <= m.regularExpression().captureCount(); ++i)
            FSubs.push_back(QVariant());
    }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {
            {"Value", true}, {"FirstIndex", true}, {"Length", true}, {"SubMatches", true}};
        return m;
    }
    int DefaultMember() const override { return 0; }
    QVariant Call(int index, QVariantList &, const QVariant *) override
    {
        switch (index) {
        case 0: return FValue;
        case 1: return FIndex;
        case 2: return static_cast<int>(FValue.size());
        // Each read of SubMatches builds a new collection from the copied groups.
        default: return ref(made<TList>(*FState, FSubs, QStringLiteral("ISubMatches")));
        }
    }

private:
    std::shared_ptr<TScriptObjectState> FState;
    QString FValue;
    int FIndex = 0;
    QVariantList FSubs;
};

class TRegExp : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("IRegExp2"); }
    explicit TRegExp(std::shared_ptr<TScriptObjectState> state) : FState(std::move(state)) {}
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {{"Pattern", true},   {"IgnoreCase", true}, {"Global", true},
                                               {"Multiline", true}, {"Test", false},      {"Execute", false},
                                               {"Replace", false}};
        return m;
    }
    // Indexes follow Members(). The four properties store their value when put is set and read it
    // otherwise; the methods take the subject text as argument 0.
    QVariant Call(int index, QVariantList &a, const QVariant *put) override
    {
        switch (index) {
        case 0:
            if (put) FPattern = put->toString();
            return put ? QVariant() : QVariant(FPattern);
        case 1:
            if (put) FIgnoreCase = put->toBool();
            return put ? QVariant() : QVariant(FIgnoreCase);
        case 2:
            if (put) FGlobal = put->toBool();
            return put ? QVariant() : QVariant(FGlobal);
        case 3:
            if (put) FMultiline = put->toBool();
            return put ? QVariant() : QVariant(FMultiline);
        // Test ignores Global and tries a single match from the start.
        case 4: return regex().match(Text(a, 0)).hasMatch();
        case 5: {
            QVariantList matches;
            forEachMatch(Text(a, 0), [&](const QRegularExpressionMatch &m) {
                matches.push_back(ref(made<TMatch>(*FState, FState, m)));
            });
            return ref(made<TList>(*FState, matches, QStringLiteral("IMatchCollection2")));
        }
        // Copies the text between matches unchanged and appends the expanded replacement for each
        // match. Example: pattern "o", Global on, "foo" with "0": the pieces are "f", "0", "",
        // "0", then the empty rest, giving "f00".
        case 6: {
            const QString s = Text(a, 0);
            const QString with = Text(a, 1);
            QString out;
            qsizetype last = 0;
            forEachMatch(s, [&](const QRegularExpressionMatch &m) {
                out += s.mid(last, m.capturedStart(0) - last);
                out += expand(with, m, s);
                last = m.capturedEnd(0);
                // Checked after every match, so a growing result fails as soon as it passes the
                // scripts' length limit.
                checkLength(out.size());
            });
            return out + s.mid(last);
        }
        }
        Fail(438);
    }

private:
    // Built on each call from the current fields, so a property set between calls takes effect at
    // once. An invalid pattern fails with kErrRegExpSyntax instead of matching nothing.
    QRegularExpression regex() const
    {
        QRegularExpression::PatternOptions o;
        if (FIgnoreCase) o |= QRegularExpression::CaseInsensitiveOption;
        if (FMultiline) o |= QRegularExpression::MultilineOption;
        QRegularExpression re(FPattern, o);
        if (!re.isValid()) Fail(kErrRegExpSyntax);
        return re;
    }
    template <class F>
    void forEachMatch(const QString &s, F each) const
    {
        const QRegularExpression re = regex();
        qsizetype from = 0;
        // The position may equal the text's length so that an empty match at the very end is
        // found. Example: "x*" on "ab" matches empty at 0, 1 and 2, so Replace with "-" gives
        // "-a-b-".
        while (from <= s.size()) {
            const QRegularExpressionMatch m = re.match(s, from);
            if (!m.hasMatch()) break;
            each(m);
            if (!FGlobal) break;
            // An empty match moves on by one character, so that the search ends.
            from = m.capturedEnd(0) > m.capturedStart(0) ? m.capturedEnd(0) : m.capturedEnd(0) + 1;
        }
    }
    // $1..$99, $& (the match), $` (before), $' (after), $$ (a dollar).
    static QString expand(const QString &with, const QRegularExpressionMatch &m, const QString &subject)
    {
        QString out;
        for (qsizetype i = 0; i < with.size(); ++i) {
            const QChar c = with[i];
            if (c != QLatin1Char('$') || i + 1 >= with.size()) {
                out += c;
                continue;
            }
            const QChar n = with[i + 1];
            if (n == QLatin1Char('$')) {
                out += QLatin1Char('$');
                ++i;
            } else if (n == QLatin1Char('&')) {
                out += m.captured(0);
                ++i;
            } else if (n == QLatin1Char('`')) {
                out += subject.left(m.capturedStart(0));
                ++i;
            } else if (n == QLatin1Char('\'')) {
                out += subject.mid(m.capturedEnd(0));
                ++i;
            } else if (n.isDigit()) {
                // Takes a second digit only when the two-digit number is at most
                // lastCapturedIndex. Example: with 3 groups, "$12" is group 1 followed by "2". A
                // group of 0 or above captureCount keeps the "$" as text, and the digit is copied
                // on the next pass.
                int group = n.digitValue();
                qsizetype used = 1;
                if (i + 2 < with.size() && with[i + 2].isDigit() &&
                    group * 10 + with[i + 2].digitValue() <= m.lastCapturedIndex()) {
                    group = group * 10 + with[i + 2].digitValue();
                    used = 2;
                }
                if (group == 0 || group > m.regularExpression().captureCount()) {
                    out += c;
                    continue;
                }
                out += m.captured(group);
                i += used;
            } else {
                out += c;
            }
        }
        return out;
    }
    std::shared_ptr<TScriptObjectState> FState;
    QString FPattern;
    bool FIgnoreCase = false, FGlobal = false, FMultiline = false;
};

} // namespace

TDispatchRef CreateRegExp(const std::shared_ptr<TScriptObjectState> &state) { return made<TRegExp>(*state, state); }

} // namespace scriptobjects
