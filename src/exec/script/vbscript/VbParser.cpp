/*
 * Turns the token list from Tokenize into a TVbProgram by recursive descent, with one method per
 * statement form and per precedence level. Statements fill Blocks, and procedures are moved into
 * the program's procedure list and parsed with curProc set. Every name node is recorded together
 * with the procedure it appeared in. Only after the whole text is read does resolveAll bind those
 * names, so a procedure may be used before its definition and Option Explicit applies wherever it
 * stands. Any syntax error is thrown at once as a VbError carrying the line and column of the
 * offending token.
 */
#include "VbParser.h"

#include "VbLexer.h"

#include <algorithm>
#include <unordered_set>

namespace vbs {

namespace {

// Lower-case words that identifier() and parsePostfix refuse as names. Words such as step, error,
// resume, goto and explicit are not in the set, so they are recognised only where their statement
// expects them and otherwise stay usable as names; member names after a dot skip this check.
const std::unordered_set<QString> kReserved = {
    "and", "byref", "byval", "call", "case", "class", "const", "dim", "do", "each", "else", "elseif",
    "empty", "end", "eqv", "erase", "exit", "false", "for", "function", "if", "imp", "in", "is", "let",
    "loop", "mod", "new", "next", "not", "nothing", "null", "on", "option", "or", "preserve", "private",
    "public", "redim", "select", "set", "sub", "then", "to", "true", "until", "wend", "while", "with", "xor",
};

// Single use: Run moves the program out, so one Parser compiles exactly one token list.
class Parser {
public:
    Parser(std::vector<Token> toks, const std::vector<QString> &namedItems) : T(std::move(toks))
    {
        P = std::make_unique<TVbProgram>();
        P->namedItems = namedItems;
    }

    std::unique_ptr<TVbProgram> Run()
    {
        // The stop predicate never fires, so the script body runs until the End token.
        parseBlock(P->main, [](Parser &) { return false; });
        if (cur().kind != Tok::End) fail(1024);
        // Resolution must follow the whole parse: a call to a Sub defined further down, or a
        // global used before its Dim line, is only known once every declaration has been seen.
        resolveAll();
        return std::move(P);
    }

private:
    std::vector<Token> T;
    size_t pos = 0;
    std::unique_ptr<TVbProgram> P;
    Proc *curProc = nullptr;
    // While loops push 'w', which parseExit never searches for; only Exit Do and Exit For consult
    // this stack.
    std::vector<char> loops; // 'f' For, 'd' Do
    // Lower-case global name to its slot, which is also its index in P->globalNames; resolve adds
    // implicit globals here too.
    std::unordered_map<QString, int> globals;
    std::unordered_set<QString> globalConsts;
    // Names declared by Const, per procedure, so resolve can mark their uses as constant.
    std::unordered_map<const Proc *, std::unordered_set<QString>> localConsts;
    // Lower-case procedure name to the Proc owned by P->procs; the pointer stays valid because the
    // owning unique_ptr's target never moves.
    std::unordered_map<QString, Proc *> procs;
    // Every name node with the procedure it appeared in (null at script level), kept until
    // resolveAll; these point into the tree, so nodes destroyed during parsing must be removed
    // from here.
    std::vector<std::pair<NameExpr *, Proc *>> names;
    int depth = 0; // nesting of expressions and blocks, bounded so that parsing cannot exhaust the stack

    // Guards one level of recursion. Past the limit the constructor undoes its own increment
    // before throwing, because no destructor runs for an object whose constructor threw, which
    // keeps the count balanced.
    struct Nest {
        Parser &p;
        explicit Nest(Parser &parser) : p(parser)
        {
            if (++p.depth > 200) {
                --p.depth;
                p.fail(28);
            }
        }
        ~Nest() { --p.depth; }
    };

    // ---- tokens ----
    const Token &cur() const { return T[pos]; }
    // Clamped to the last token, so looking ahead past the end keeps returning the final token
    // instead of reading outside the vector.
    const Token &peek(size_t k = 1) const { return T[std::min(pos + k, T.size() - 1)]; }
    // Keywords are identifier tokens compared through their lower-case form, so "END IF" and "end
    // if" match alike; k selects a token ahead of the current one.
    bool isKw(const char *kw, size_t k = 0) const
    {
        const Token &t = peek(k);
        return t.kind == Tok::Ident && t.lower == QLatin1String(kw);
    }
    bool isOp(const char *op) const { return cur().kind == Tok::Op && cur().text == QLatin1String(op); }
    // Both a line break and a colon separator end a statement; a Newline token with its colon flag
    // set is the colon form.
    bool atEos() const { return cur().kind == Tok::Newline || cur().kind == Tok::End; }
    // Reports at the current token; failAt lets a caller point at an earlier token, such as the
    // name of a duplicate declaration.
    [[noreturn]] void fail(int number) const { failAt(number, cur()); }
    [[noreturn]] static void failAt(int number, const Token &t)
    {
        VbError e(number, ErrorDescription(number));
        e.line = t.line;
        e.column = t.column;
        throw e;
    }
    void expectKw(const char *kw, int err)
    {
        if (!isKw(kw)) fail(err);
        ++pos;
    }
    void expectOp(const char *op, int err)
    {
        if (!isOp(op)) fail(err);
        ++pos;
    }
    void expectEos()
    {
        if (!atEos()) fail(1025);
    }
    // Returns the spelling as written; callers lower-case it themselves where they compare.
    QString identifier()
    {
        if (cur().kind != Tok::Ident || kReserved.count(cur().lower)) fail(1010);
        return T[pos++].text;
    }
    template <class N> std::unique_ptr<N> node(const Token &at)
    {
        auto n = std::make_unique<N>();
        n->line = at.line;
        n->column = at.column;
        return n;
    }
    // The node is tied to whatever curProc is at this moment, which decides whether resolve
    // searches that procedure's locals first.
    std::unique_ptr<NameExpr> nameNode(const Token &at, const QString &name)
    {
        auto n = node<NameExpr>(at);
        n->name = name;
        n->lower = name.toLower();
        names.emplace_back(n.get(), curProc);
        return n;
    }

    // ---- blocks ----
    template <class Stop> void parseBlock(Block &out, Stop stop)
    {
        // Blank lines and colon separators are skipped before each statement; the stop predicate
        // is consulted only at a statement start, so a block ends exactly where a statement begins
        // with the closing keyword.
        for (;;) {
            while (cur().kind == Tok::Newline) ++pos;
            if (cur().kind == Tok::End || stop(*this)) return;
            StmtP s = parseStatement();
            // Procedure definitions and Option Explicit return null and leave nothing in the
            // block.
            if (s) out.push_back(std::move(s));
            // Each statement must be followed by a line end, a colon or the End token; "x = 1 y =
            // 2" fails here.
            expectEos();
        }
    }

    static bool endOf(Parser &p, const char *what) { return p.isKw("end") && p.isKw(what, 1); }

    // ---- statements ----
    StmtP parseStatement()
    {
        // Counts toward the depth limit, so deeply nested If or loop blocks are bounded as well as
        // expressions.
        Nest nest(*this);
        const Token &t = cur();
        if (t.kind != Tok::Ident) fail(1024);
        const QString &k = t.lower;
        // Allowed only at script level. Followed by Sub or Function it defines a procedure;
        // otherwise it acts as Dim, reported at the position of the Public or Private word.
        if (k == QLatin1String("public") || k == QLatin1String("private")) {
            if (curProc) fail(1024);
            ++pos;
            if (isKw("sub") || isKw("function")) {
                parseProc();
                return nullptr;
            }
            return parseDim(t, false);
        }
        if (k == QLatin1String("dim")) {
            ++pos;
            return parseDim(t, false);
        }
        if (k == QLatin1String("redim")) {
            ++pos;
            return parseDim(t, true);
        }
        if (k == QLatin1String("const")) return parseConst();
        if (k == QLatin1String("if")) return parseIf();
        if (k == QLatin1String("for")) return parseFor();
        if (k == QLatin1String("do")) return parseDo();
        if (k == QLatin1String("while")) return parseWhile();
        if (k == QLatin1String("select")) return parseSelect();
        if (k == QLatin1String("exit")) return parseExit();
        // Definitions are rejected inside a procedure or a loop body, but accepted inside a
        // script-level If or Select, because only curProc and the loop stack are checked.
        if (k == QLatin1String("sub") || k == QLatin1String("function")) {
            if (curProc || !loops.empty()) fail(1024);
            parseProc();
            return nullptr;
        }
        if (k == QLatin1String("on")) return parseOnError();
        // Only the flag is stored; resolve reads it after the whole parse, so Option Explicit
        // affects every name in the program wherever its line stands.
        if (k == QLatin1String("option")) {
            ++pos;
            expectKw("explicit", 1002);
            P->optionExplicit = true;
            return nullptr;
        }
        // Only a plain name can be erased; "Erase a(1)" leaves "(" behind and fails at the
        // statement-end check.
        if (k == QLatin1String("erase")) {
            ++pos;
            auto s = node<EraseStmt>(t);
            const Token &at = cur();
            s->target = nameNode(at, identifier());
            return s;
        }
        if (k == QLatin1String("call")) {
            ++pos;
            auto s = node<CallStmt>(t);
            s->call = parsePostfix(nullptr);
            return s;
        }
        // Let is the same as a plain assignment; Set differs only by isSet, and the target may be
        // any postfix chain such as obj.Prop or a(1).
        if (k == QLatin1String("set") || k == QLatin1String("let")) {
            ++pos;
            auto s = node<AssignStmt>(t);
            s->isSet = k == QLatin1String("set");
            s->target = parsePostfix(nullptr);
            expectOp("=", 1011);
            s->value = parseExpr();
            return s;
        }
        // These words close a block and arrive here only when no enclosing parseBlock stopped on
        // them, e.g. a stray Next or an End Sub at script level.
        if (k == QLatin1String("end") || k == QLatin1String("else") || k == QLatin1String("elseif") ||
            k == QLatin1String("next") || k == QLatin1String("loop") || k == QLatin1String("wend") ||
            k == QLatin1String("case"))
            fail(1024);
        // Any other reserved word cannot start a statement, e.g. "True = 1".
        if (kReserved.count(k)) fail(1024);
        return parseAssignOrCall();
    }

    // A statement that begins with a name: an assignment when "=" follows the postfix chain,
    // otherwise a call with or without parentheses.
    StmtP parseAssignOrCall()
    {
        const Token &start = cur();
        // Index of the final "(" group of the chain, or 0; used both to place an error and to
        // rewind.
        size_t lastParen = 0;
        ExprP lhs = parsePostfix(&lastParen);
        if (isOp("=")) {
            ++pos;
            auto s = node<AssignStmt>(start);
            s->target = std::move(lhs);
            s->value = parseExpr();
            return s;
        }
        auto s = node<CallStmt>(start);
        // Foo or Foo(a) alone is taken as the call itself, and Else is allowed to follow for a
        // one-line If; Foo(a, b) as a statement fails, reported at its "(" token.
        if (atEos() || isKw("else")) {
            if (auto *c = dynamic_cast<CallExpr *>(lhs.get()); c && c->args.size() > 1) failAt(1044, T[lastParen]);
            s->call = std::move(lhs);
            return s;
        }
        // Arguments without parentheses; a parenthesised group that began them ("Foo (a), b",
        // "MsgBox (x) & y") is the first argument, not the call's own list.
        auto call = node<CallExpr>(start);
        // The chain ended in a "(" group written after a blank, so that group starts the first
        // argument: pos goes back to it and the arguments are parsed again. For "MsgBox (x) & y"
        // parsePostfix gave MsgBox(x); rewinding makes the first argument "(x) & y". The callee
        // moves to the new call and the rest of lhs is freed on return.
        if (auto *c = dynamic_cast<CallExpr *>(lhs.get()); c && lastParen && T[lastParen].spaceBefore) {
            call->name = c->name;
            call->target = std::move(c->target);
            pos = lastParen;
            // Name nodes created while first parsing the discarded group lie at or after that "("
            // position and die with lhs, so they are dropped from names before they can dangle;
            // the reparse records fresh ones.
            names.erase(std::remove_if(names.begin(), names.end(),
                                       [&](const auto &e) {
                                           return e.first->line > T[lastParen].line ||
                                                  (e.first->line == T[lastParen].line && e.first->column >= T[lastParen].column);
                                       }),
                        names.end());
        } else {
            // No group to reuse: the whole chain is the callee, as in "obj.Show 1, 2"; name stays
            // null unless the callee is a bare name.
            call->name = dynamic_cast<NameExpr *>(lhs.get());
            call->target = std::move(lhs);
        }
        // Comma-separated arguments; there is at least one, since the end-of-statement case
        // returned above.
        for (;;) {
            call->args.push_back(parseExpr());
            if (!isOp(",")) break;
            ++pos;
        }
        s->call = std::move(call);
        return s;
    }

    // Dim declares each name in the current scope; ReDim declares nothing and leaves the name to
    // resolve to an existing or implicit variable. Bounds stay expressions for the run-time
    // statement.
    StmtP parseDim(const Token &t, bool redim)
    {
        auto s = node<DimStmt>(t);
        s->redim = redim;
        // Preserve is recognised only after ReDim.
        if (redim && isKw("preserve")) {
            s->preserve = true;
            ++pos;
        }
        for (;;) {
            const Token &at = cur();
            const QString name = identifier();
            DimStmt::Item item;
            if (!redim) declare(name, at);
            item.target = nameNode(at, name);
            // "Dim a()" makes an array item with no bounds; "Dim a(2, 3)" keeps two bound
            // expressions.
            if (isOp("(")) {
                ++pos;
                item.isArray = true;
                if (!isOp(")")) {
                    for (;;) {
                        item.bounds.push_back(parseExpr());
                        if (!isOp(",")) break;
                        ++pos;
                    }
                }
                expectOp(")", 1006);
            } else if (redim) {
                fail(1005);
            }
            s->items.push_back(std::move(item));
            if (!isOp(",")) break;
            ++pos;
        }
        return s;
    }

    // A duplicate in the same scope fails at the name's token. At script level a name already
    // taken by a procedure also fails, and parseProc checks the reverse, so a global and a
    // procedure never share a name. A new global's slot is its index in P->globalNames.
    void declare(const QString &name, const Token &at)
    {
        const QString lower = name.toLower();
        if (curProc) {
            if (curProc->locals.count(lower)) failAt(1041, at);
            curProc->Declare(lower);
        } else {
            if (globals.count(lower) || procs.count(lower)) failAt(1041, at);
            globals.emplace(lower, static_cast<int>(P->globalNames.size()));
            P->globalNames.push_back(lower);
        }
    }

    // Each constant becomes an isConst assignment to a declared name. One constant is returned
    // alone; several go into the IfStmt built here, so "Const a = 1, b = 2" gives a single
    // statement whose branch holds a = 1 then b = 2.
    StmtP parseConst()
    {
        const Token &t = cur();
        ++pos;
        auto block = std::make_unique<IfStmt>(); // a plain sequence: one always-true branch
        block->line = t.line;
        block->column = t.column;
        Block seq;
        for (;;) {
            const Token &at = cur();
            const QString name = identifier();
            declare(name, at);
            // Recorded per scope so resolve marks every use of the name as constant.
            if (curProc) localConsts[curProc].insert(name.toLower());
            else globalConsts.insert(name.toLower());
            expectOp("=", 1011);
            auto s = node<AssignStmt>(at);
            s->isConst = true;
            s->target = nameNode(at, name);
            s->value = parseExpr();
            seq.push_back(std::move(s));
            if (!isOp(",")) break;
            ++pos;
        }
        if (seq.size() == 1) return std::move(seq.front());
        auto lit = node<LiteralExpr>(t);
        lit->value = Value::Bool(true);
        block->branches.emplace_back(std::move(lit), std::move(seq));
        return block;
    }

    // The single-line form is chosen when anything but a plain line break follows Then, a colon
    // included; otherwise the block form with ElseIf, Else and End If.
    StmtP parseIf()
    {
        const Token &t = cur();
        ++pos;
        auto s = node<IfStmt>(t);
        ExprP cond = parseExpr();
        expectKw("then", 1017);
        if (cur().kind != Tok::Newline || cur().colon) {
            // Then at the very end of the text fails instead of giving an empty one-line If.
            if (cur().kind == Tok::End) fail(1024);
            // One-line If: statements up to the line end, optionally an Else part.
            Block then;
            parseLineStatements(then);
            s->branches.emplace_back(std::move(cond), std::move(then));
            if (isKw("else")) {
                ++pos;
                parseLineStatements(s->elseBlock);
            }
            if (isKw("end") && isKw("if", 1)) pos += 2; // "If a Then b End If" on one line
            return s;
        }
        Block then;
        // The Then block ends at ElseIf, Else or End If at a statement start.
        parseBlock(then, [](Parser &p) { return p.isKw("elseif") || p.isKw("else") || endOf(p, "if"); });
        s->branches.emplace_back(std::move(cond), std::move(then));
        for (;;) {
            if (isKw("elseif")) {
                ++pos;
                ExprP c = parseExpr();
                expectKw("then", 1017);
                Block b;
                // An ElseIf line may carry statements after its Then; they open the branch, and
                // its block continues on the following lines.
                if (!atEos()) {
                    parseLineStatements(b);
                }
                parseBlock(b, [](Parser &p) { return p.isKw("elseif") || p.isKw("else") || endOf(p, "if"); });
                s->branches.emplace_back(std::move(c), std::move(b));
                continue;
            }
            if (isKw("else")) {
                ++pos;
                // After Else only End If closes, so an ElseIf following Else reaches
                // parseStatement and fails there.
                parseBlock(s->elseBlock, [](Parser &p) { return endOf(p, "if"); });
            }
            break;
        }
        // Also reached when the End token arrives inside an unclosed If.
        if (!endOf(*this, "if")) failExpectedEnd("If");
        pos += 2;
        return s;
    }

    // Reports at the current token with a message naming the missing closing word, e.g. Expected
    // 'End Select'.
    [[noreturn]] void failExpectedEnd(const char *what)
    {
        VbError e(1014, QStringLiteral("Expected 'End %1'").arg(QLatin1String(what)));
        e.line = cur().line;
        e.column = cur().column;
        throw e;
    }

    // Statements of a single-line If: colon separators are stepped over, a real line break or the
    // End token stops, and Else or End If is left for parseIf. Block statements cannot appear
    // here, so "If a Then For ..." fails.
    void parseLineStatements(Block &out)
    {
        for (;;) {
            if (atEos() && !(cur().kind == Tok::Newline && cur().colon)) return;
            if (cur().kind == Tok::Newline) {
                ++pos;
                continue;
            }
            if (isKw("else") || (isKw("end") && isKw("if", 1))) return;
            if (isKw("if") || isKw("for") || isKw("do") || isKw("while") || isKw("select") || isKw("sub") ||
                isKw("function"))
                fail(1024);
            StmtP s = parseStatement();
            if (s) out.push_back(std::move(s));
            // Each statement must be followed by a separator, Else or End If: in "If a Then x = 1
            // Else y = 2" the first statement stops at Else.
            if (!atEos() && !isKw("else") && !(isKw("end") && isKw("if", 1))) fail(1025);
        }
    }

    // For Each and counted For both use loop kind 'f', so Exit For works in either; without Step,
    // s->step stays null.
    StmtP parseFor()
    {
        const Token &t = cur();
        ++pos;
        if (isKw("each")) {
            ++pos;
            auto s = node<ForEachStmt>(t);
            const Token &at = cur();
            s->var = nameNode(at, identifier());
            expectKw("in", 1046);
            s->collection = parseExpr();
            expectEos();
            loopBody(s->body, 'f');
            return s;
        }
        auto s = node<ForStmt>(t);
        const Token &at = cur();
        s->var = nameNode(at, identifier());
        expectOp("=", 1011);
        s->from = parseExpr();
        expectKw("to", 1013);
        s->to = parseExpr();
        if (isKw("step")) {
            ++pos;
            s->step = parseExpr();
        }
        expectEos();
        loopBody(s->body, 'f');
        return s;
    }

    // The loop kind is on the stack only while the body is parsed, which is what parseExit
    // consults. After Next a following identifier is read and dropped, so "Next i" passes whatever
    // the name; Else is left for a one-line If.
    void loopBody(Block &body, char kind)
    {
        loops.push_back(kind);
        parseBlock(body, [](Parser &p) { return p.isKw("next"); });
        loops.pop_back();
        if (!isKw("next")) fail(1020);
        ++pos;
        if (cur().kind == Tok::Ident && !isKw("else")) identifier(); // "Next i"
    }

    // The condition may stand after Do or after Loop, not both: "Do While a ... Loop Until b"
    // fails. A bottom condition clears testFirst so the body runs before the first test; with
    // neither, cond stays null.
    StmtP parseDo()
    {
        const Token &t = cur();
        ++pos;
        auto s = node<DoStmt>(t);
        if (isKw("while") || isKw("until")) {
            s->until = isKw("until");
            ++pos;
            s->cond = parseExpr();
        }
        expectEos();
        loops.push_back('d');
        parseBlock(s->body, [](Parser &p) { return p.isKw("loop"); });
        loops.pop_back();
        if (!isKw("loop")) fail(1019);
        ++pos;
        if (isKw("while") || isKw("until")) {
            if (s->cond) fail(1025);
            s->until = isKw("until");
            s->testFirst = false;
            ++pos;
            s->cond = parseExpr();
        }
        return s;
    }

    // While ... Wend becomes a DoStmt with the wend flag and a top condition. Its kind 'w' matches
    // neither Exit Do nor Exit For, so those are accepted inside it only when an enclosing Do or
    // For exists.
    StmtP parseWhile()
    {
        const Token &t = cur();
        ++pos;
        auto s = node<DoStmt>(t);
        s->wend = true;
        s->cond = parseExpr();
        expectEos();
        loops.push_back('w');
        parseBlock(s->body, [](Parser &p) { return p.isKw("wend"); });
        loops.pop_back();
        if (!isKw("wend")) fail(1018);
        ++pos;
        return s;
    }

    // Each Case keeps its comma-separated value expressions and a body that stops at the next Case
    // or End Select. Case Else must be last: the loop ends after it, and anything but End Select
    // then fails.
    StmtP parseSelect()
    {
        const Token &t = cur();
        ++pos;
        expectKw("case", 1021);
        auto s = node<SelectStmt>(t);
        s->subject = parseExpr();
        expectEos();
        while (cur().kind == Tok::Newline) ++pos;
        // Statements between Select Case and the first Case end the loop at once and fail at the
        // End Select check.
        while (isKw("case")) {
            ++pos;
            auto stop = [](Parser &p) { return p.isKw("case") || endOf(p, "select"); };
            if (isKw("else")) {
                ++pos;
                s->hasElse = true;
                parseBlock(s->elseBlock, stop);
                break;
            }
            SelectStmt::Case c;
            for (;;) {
                c.values.push_back(parseExpr());
                if (!isOp(",")) break;
                ++pos;
            }
            parseBlock(c.body, stop);
            s->cases.push_back(std::move(c));
        }
        if (!endOf(*this, "select")) failExpectedEnd("Select");
        pos += 2;
        return s;
    }

    // Exit Do and Exit For need an enclosing loop of that kind anywhere on the stack; Exit Sub and
    // Exit Function need the enclosing procedure to be of the matching kind, and both become
    // ExitProc.
    StmtP parseExit()
    {
        const Token &t = cur();
        ++pos;
        auto s = node<ExitStmt>(t);
        auto has = [&](char k) { return std::find(loops.begin(), loops.end(), k) != loops.end(); };
        if (isKw("do")) {
            if (!has('d')) fail(1039);
            s->flow = Flow::ExitDo;
        } else if (isKw("for")) {
            if (!has('f')) fail(1039);
            s->flow = Flow::ExitFor;
        } else if (isKw("sub")) {
            if (!curProc || curProc->isFunction) fail(1039);
            s->flow = Flow::ExitProc;
        } else if (isKw("function")) {
            if (!curProc || !curProc->isFunction) fail(1039);
            s->flow = Flow::ExitProc;
        } else {
            fail(1039);
        }
        ++pos;
        return s;
    }

    // On Error Resume Next sets resumeNext; On Error GoTo 0 is accepted only with an integer
    // literal zero and leaves it unset. Any other label fails.
    StmtP parseOnError()
    {
        const Token &t = cur();
        ++pos;
        expectKw("error", 1002);
        auto s = node<OnErrorStmt>(t);
        if (isKw("resume")) {
            ++pos;
            expectKw("next", 1002);
            s->resumeNext = true;
        } else if (isKw("goto")) {
            ++pos;
            // A Double literal is refused as well, so "GoTo 0.0" fails.
            if (cur().kind != Tok::Number || cur().value.i != 0 || cur().value.type == VT::Double) fail(1002);
            ++pos;
        } else {
            fail(1002);
        }
        return s;
    }

    // Slot 0 of every procedure is its result: the function's own lower-case name, or for a Sub a
    // name starting with a blank that no identifier can match. Parameters take the next slots in
    // written order; byVal is set only by ByVal, and "x()" after a parameter name is accepted and
    // ignored. The body is parsed with curProc set so its Dims, Consts and names bind to this
    // procedure.
    void parseProc()
    {
        const bool isFunction = isKw("function");
        const Token &t = cur();
        ++pos;
        const Token &at = cur();
        auto proc = std::make_unique<Proc>();
        proc->name = identifier();
        proc->isFunction = isFunction;
        proc->line = t.line;
        proc->column = t.column;
        const QString lower = proc->name.toLower();
        // Procedure names share one namespace with globals, checked in both directions; the error
        // points at the name.
        if (procs.count(lower) || globals.count(lower)) failAt(1041, at);
        proc->Declare(isFunction ? lower : QStringLiteral(" result")); // slot 0
        if (isOp("(")) {
            ++pos;
            if (!isOp(")")) {
                for (;;) {
                    Proc::Param prm;
                    if (isKw("byval")) {
                        prm.byVal = true;
                        ++pos;
                    } else if (isKw("byref")) {
                        ++pos;
                    }
                    const Token &pt = cur();
                    prm.name = identifier();
                    if (isOp("(")) {
                        ++pos;
                        expectOp(")", 1006);
                    }
                    // A parameter repeating another one, or a function's own name, fails.
                    if (proc->locals.count(prm.name.toLower())) failAt(1041, pt);
                    proc->Declare(prm.name.toLower());
                    proc->params.push_back(prm);
                    if (!isOp(",")) break;
                    ++pos;
                }
            }
            expectOp(")", 1006);
        }
        expectEos();
        Proc *raw = proc.get();
        // The program owns the Proc; procs and curProc hold raw pointers to it.
        procs.emplace(lower, raw);
        P->procs.push_back(std::move(proc));
        curProc = raw;
        const char *endWord = isFunction ? "function" : "sub";
        parseBlock(raw->body, [endWord](Parser &p) { return endOf(p, endWord); });
        if (!endOf(*this, endWord)) failExpectedEnd(isFunction ? "Function" : "Sub");
        pos += 2;
        // Reset so the following script-level names resolve as globals again.
        curProc = nullptr;
    }

    // ---- expressions, lowest precedence first ----
    ExprP parseExpr()
    {
        // Depth-guarded entry for a full expression, starting at the loosest precedence level.
        Nest nest(*this);
        return parseImp();
    }

    ExprP binary(Op op, const Token &at, ExprP l, ExprP r)
    {
        auto b = node<BinaryExpr>(at);
        b->op = op;
        // For comparison operators (Eq through Ge in Op's order) literalSide records literal
        // operands: bit 1 the left, bit 2 the right, so "x = 5" gets 2 and "5 = 5" gets 3.
        if (op >= Op::Eq && op <= Op::Ge) {
            if (dynamic_cast<LiteralExpr *>(l.get())) b->literalSide |= 1;
            if (dynamic_cast<LiteralExpr *>(r.get())) b->literalSide |= 2;
        }
        b->left = std::move(l);
        b->right = std::move(r);
        return b;
    }

    // One level of left-associative binary operators: the tighter level given by next is parsed,
    // then each matching operator folds the result leftward, so "a - b - c" gives (a - b) - c.
    // words selects keyword operators, matched case-insensitively as identifiers, instead of
    // operator tokens.
    template <class Next> ExprP leftAssoc(Next next, std::initializer_list<std::pair<const char *, Op>> ops, bool words)
    {
        ExprP l = (this->*next)();
        for (;;) {
            bool found = false;
            for (const auto &[text, op] : ops) {
                if (words ? isKw(text) : isOp(text)) {
                    const Token &at = cur();
                    ++pos;
                    l = binary(op, at, std::move(l), (this->*next)());
                    found = true;
                    break;
                }
            }
            if (!found) return l;
        }
    }

    // Precedence from loosest to tightest: Imp, Eqv, Xor, Or, And, Not, comparisons, &, + and -,
    // Mod, \, * and /, unary sign, ^.
    ExprP parseImp() { return leftAssoc(&Parser::parseEqv, {{"imp", Op::Imp}}, true); }
    ExprP parseEqv() { return leftAssoc(&Parser::parseXor, {{"eqv", Op::Eqv}}, true); }
    ExprP parseXor() { return leftAssoc(&Parser::parseOr, {{"xor", Op::Xor}}, true); }
    ExprP parseOr() { return leftAssoc(&Parser::parseAnd, {{"or", Op::Or}}, true); }
    ExprP parseAnd() { return leftAssoc(&Parser::parseNot, {{"and", Op::And}}, true); }
    // Not takes a whole comparison as its operand and may repeat, so "Not a = b" is Not (a = b)
    // and "Not Not x" nests.
    ExprP parseNot()
    {
        Nest nest(*this);
        if (isKw("not")) {
            const Token &at = cur();
            ++pos;
            auto u = node<UnaryExpr>(at);
            u->op = Op::Not;
            u->operand = parseNot();
            return u;
        }
        return parseCompare();
    }
    // Comparisons, Is among them, chain left to right on concatenation operands: "a < b = c"
    // compares (a < b) with c.
    ExprP parseCompare()
    {
        ExprP l = parseConcat();
        for (;;) {
            Op op;
            if (isOp("=")) op = Op::Eq;
            else if (isOp("<>")) op = Op::Ne;
            else if (isOp("<")) op = Op::Lt;
            else if (isOp(">")) op = Op::Gt;
            else if (isOp("<=")) op = Op::Le;
            else if (isOp(">=")) op = Op::Ge;
            else if (isKw("is")) op = Op::Is;
            else return l;
            const Token &at = cur();
            ++pos;
            l = binary(op, at, std::move(l), parseConcat());
        }
    }
    ExprP parseConcat() { return leftAssoc(&Parser::parseAdd, {{"&", Op::Concat}}, false); }
    ExprP parseAdd() { return leftAssoc(&Parser::parseMod, {{"+", Op::Add}, {"-", Op::Sub}}, false); }
    ExprP parseMod() { return leftAssoc(&Parser::parseIntDiv, {{"mod", Op::Mod}}, true); }
    ExprP parseIntDiv() { return leftAssoc(&Parser::parseMul, {{"\\", Op::IntDiv}}, false); }
    ExprP parseMul() { return leftAssoc(&Parser::parseUnary, {{"*", Op::Mul}, {"/", Op::Div}}, false); }
    // A leading sign binds looser than ^ but tighter than *: "-2 ^ 2" is -(2 ^ 2) and "-a * b" is
    // (-a) * b. A plus sign is dropped without making a node.
    ExprP parseUnary()
    {
        Nest nest(*this);
        if (isOp("-") || isOp("+")) {
            const bool neg = isOp("-");
            const Token &at = cur();
            ++pos;
            ExprP operand = parseUnary();
            if (!neg) return operand;
            auto u = node<UnaryExpr>(at);
            u->op = Op::Neg;
            u->operand = std::move(operand);
            return u;
        }
        return parsePow();
    }
    // The right operand of ^ may carry its own signs, so "2 ^ -1" is 2 ^ (-1); the left operand
    // cannot, since parsePow starts at parsePostfix.
    ExprP parsePowOperand()
    {
        Nest nest(*this);
        if (isOp("-") || isOp("+")) {
            const bool neg = isOp("-");
            const Token &at = cur();
            ++pos;
            ExprP operand = parsePowOperand();
            if (!neg) return operand;
            auto u = node<UnaryExpr>(at);
            u->op = Op::Neg;
            u->operand = std::move(operand);
            return u;
        }
        return parsePostfix(nullptr);
    }
    // ^ folds left: "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2.
    ExprP parsePow()
    {
        ExprP l = parsePostfix(nullptr);
        while (isOp("^")) {
            const Token &at = cur();
            ++pos;
            l = binary(Op::Pow, at, std::move(l), parsePowOperand());
        }
        return l;
    }

    // A primary with its member accesses and argument lists. `lastParen` receives the
    // token index of the last "(" group when the chain ends with one, else 0.
    ExprP parsePostfix(size_t *lastParen)
    {
        // Cleared up front so every early return, such as a literal, reports no group.
        if (lastParen) *lastParen = 0;
        const Token &t = cur();
        ExprP e;
        switch (t.kind) {
        // Literals return at once without the postfix loop, so "5(1)" leaves "(" for the caller to
        // reject.
        case Tok::Number:
        case Tok::String:
        case Tok::Date: {
            auto lit = node<LiteralExpr>(t);
            lit->value = t.value;
            ++pos;
            return lit;
        }
        case Tok::Op:
            // A parenthesised expression can still take calls and members after it, as in
            // "(obj).Name".
            if (t.text == QLatin1String("(")) {
                ++pos;
                auto p = node<ParenExpr>(t);
                p->inner = parseExpr();
                expectOp(")", 1006);
                e = std::move(p);
                break;
            }
            // fail does not return, so there is no fall-through into the identifier case.
            fail(1023);
        case Tok::Ident: {
            const QString &k = t.lower;
            // Word literals; Empty keeps the node's default-constructed value.
            if (k == QLatin1String("true") || k == QLatin1String("false") || k == QLatin1String("empty") ||
                k == QLatin1String("null") || k == QLatin1String("nothing")) {
                auto lit = node<LiteralExpr>(t);
                if (k == QLatin1String("true")) lit->value = Value::Bool(true);
                else if (k == QLatin1String("false")) lit->value = Value::Bool(false);
                else if (k == QLatin1String("null")) lit->value = Value::NullV();
                else if (k == QLatin1String("nothing")) lit->value = Value::Obj(nullptr);
                ++pos;
                return lit;
            }
            // The remaining reserved words cannot start an operand.
            if (kReserved.count(k)) fail(1023);
            ++pos;
            e = nameNode(t, t.text);
            break;
        }
        default: fail(1023);
        }
        for (;;) {
            // Every "(" group becomes a CallExpr, whether its target is a procedure, an array or a
            // member; name is set only when the target is a bare name, and "a(1)(2)" nests two
            // CallExprs.
            if (isOp("(")) {
                const size_t open = pos;
                const Token &at = cur();
                ++pos;
                auto c = node<CallExpr>(at);
                c->name = dynamic_cast<NameExpr *>(e.get());
                c->target = std::move(e);
                if (!isOp(")")) {
                    for (;;) {
                        c->args.push_back(parseExpr());
                        if (!isOp(",")) break;
                        ++pos;
                    }
                }
                expectOp(")", 1006);
                e = std::move(c);
                // Tracks only the most recent group; a member access after it resets this to 0, so
                // "a(1).b" does not count as ending in parentheses.
                if (lastParen) *lastParen = open;
                continue;
            }
            // A dot after a blank does not continue the chain.
            if (isOp(".") && !cur().spaceBefore) {
                const Token &at = cur();
                ++pos;
                if (cur().kind != Tok::Ident) fail(1010);
                auto m = node<MemberExpr>(at);
                m->object = std::move(e);
                m->name = T[pos++].text; // member names may be keywords (Err.Raise, x.Step)
                e = std::move(m);
                if (lastParen) *lastParen = 0;
                continue;
            }
            return e;
        }
    }

    // ---- name resolution ----
    void resolveAll()
    {
        // Script-level names first, so that implicit globals exist before procedures look.
        std::stable_partition(names.begin(), names.end(), [](const auto &e) { return e.second == nullptr; });
        // Within each group source order is kept, so an implicit global is created by its first
        // script-level use, while a name appearing only inside procedures becomes an implicit
        // local of each procedure instead.
        for (auto &[n, proc] : names) resolve(*n, proc);
    }

    // Lookup order: the procedure's locals, globals, procedures, host named items
    // (case-insensitive against their given spelling), Err, built-in constants, built-in
    // functions. A declaration therefore hides a named item or built-in of the same name. Without
    // a match the name is Undefined under Option Explicit, otherwise implicitly declared in the
    // scope where it was used.
    void resolve(NameExpr &n, Proc *proc)
    {
        if (proc) {
            auto it = proc->locals.find(n.lower);
            if (it != proc->locals.end()) {
                n.kind = NameKind::Local;
                n.slot = it->second;
                if (proc->isFunction && it->second == 0) n.proc = proc; // its own name: value or recursion
                auto c = localConsts.find(proc);
                // isConst only when this procedure declared the name with Const.
                n.isConst = c != localConsts.end() && c->second.count(n.lower);
                return;
            }
        }
        if (auto it = globals.find(n.lower); it != globals.end()) {
            n.kind = NameKind::Global;
            n.slot = it->second;
            n.isConst = globalConsts.count(n.lower) != 0;
            return;
        }
        if (auto it = procs.find(n.lower); it != procs.end()) {
            n.kind = NameKind::ProcRef;
            n.proc = it->second;
            return;
        }
        for (size_t i = 0; i < P->namedItems.size(); ++i) {
            if (P->namedItems[i].compare(n.name, Qt::CaseInsensitive) == 0) {
                n.kind = NameKind::NamedItem;
                n.slot = static_cast<int>(i);
                return;
            }
        }
        // Err is reached only when no declaration, procedure or named item uses that name.
        if (n.lower == QLatin1String("err")) {
            n.kind = NameKind::ErrObject;
            return;
        }
        if (FindConstant(n.lower, n.constant)) {
            n.kind = NameKind::Constant;
            return;
        }
        if ((n.builtin = FindBuiltin(n.lower))) {
            n.kind = NameKind::BuiltinFn;
            return;
        }
        if (P->optionExplicit) {
            n.kind = NameKind::Undefined;
            return;
        }
        // The slot comes from Proc::Declare or the next free global index, the same an explicit
        // Dim would give.
        if (proc) {
            n.kind = NameKind::Local;
            n.slot = proc->Declare(n.lower);
        } else {
            n.kind = NameKind::Global;
            n.slot = static_cast<int>(P->globalNames.size());
            globals.emplace(n.lower, n.slot);
            P->globalNames.push_back(n.lower);
        }
    }
};

} // namespace

// Tokenizes the whole source before parsing starts; each named item is bound to its index in
// namedItems.
std::unique_ptr<TVbProgram> Compile(const QString &source, const std::vector<QString> &namedItems)
{
    Parser p(Tokenize(source), namedItems);
    return p.Run();
}

} // namespace vbs
