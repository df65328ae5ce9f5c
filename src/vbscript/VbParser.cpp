#include "VbParser.h"

#include "VbLexer.h"
#include "VbNameResolution.h"
#include "VbOperators.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_set>

namespace vbs {

namespace {

const std::unordered_set<QString> kReserved = {
    "and",     "byref",  "byval", "call",   "case", "class",    "const",   "dim",    "do",    "each",
    "else",    "elseif", "empty", "end",    "eqv",  "erase",    "exit",    "false",  "for",   "function",
    "if",      "imp",    "in",    "is",     "let",  "loop",     "mod",     "new",    "next",  "not",
    "nothing", "null",   "on",    "option", "or",   "preserve", "private", "public", "redim", "select",
    "set",     "sub",    "then",  "to",     "true", "until",    "wend",    "while",  "with",  "xor",
};

constexpr int kMaxNesting = 200;

class Parser {
public:
    Parser(std::vector<Token> toks, TVbProgram &program, Proc *proc, TVbClass *cls)
        : T(std::move(toks)),
          P(program),
          curProc(proc),
          curClass(cls),
          topClass(cls)
    {}

    void Statements(Block &out)
    {
        parseBlock(out, [](Parser &) { return false; });
        if (cur().kind != Tok::End) fail(1024);
        prependHoisted(curProc, out);
        CommitParsedText(P, parsed);
    }

    ExprP Expression()
    {
        while (cur().kind == Tok::Newline) ++pos;
        ExprP e = parseExpr();
        while (cur().kind == Tok::Newline) ++pos;
        if (cur().kind != Tok::End) fail(1025);
        CommitParsedText(P, parsed);
        return e;
    }

private:
    std::vector<Token> T;
    size_t pos = 0;
    TVbProgram &P;
    Proc *curProc;
    TVbClass *curClass;
    TVbClass *topClass;
    std::vector<char> loops;          // 'f' For, 'd' Do, 'w' While
    TVbParsedText parsed;             // what the text defines and the names it uses, until it all parsed
    std::vector<QString> withHolders; // hidden variables of the open With blocks
    int depth = 0;  // nesting of expressions and blocks, bounded so that parsing cannot exhaust the stack
    int lineIf = 0; // inside a one-line If
    std::map<const Proc *, Block> hoistedConsts; // by scope (null: the script's); see hoistConst

    struct Nest {
        Parser &p;
        explicit Nest(Parser &parser) : p(parser)
        {
            if (++p.depth > kMaxNesting) {
                --p.depth;
                p.fail(28);
            }
        }
        ~Nest() { --p.depth; }
    };

    // ---- tokens ----
    const Token &cur() const { return T[pos]; }
    const Token &peek(size_t k = 1) const { return T[std::min(pos + k, T.size() - 1)]; }
    bool isKw(const char *kw, size_t k = 0) const
    {
        const Token &t = peek(k);
        return t.kind == Tok::Ident && !t.bracketed && t.lower == QLatin1String(kw);
    }
    bool isOp(const char *op) const { return cur().kind == Tok::Op && cur().text == QLatin1String(op); }
    bool atEos() const { return cur().kind == Tok::Newline || cur().kind == Tok::End; }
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
    QString identifier()
    {
        if (cur().kind != Tok::Ident || (!cur().bracketed && kReserved.count(cur().lower))) fail(1010);
        if (cur().text.size() > 255) fail(1030);
        return T[pos++].text;
    }
    template <class N>
    std::unique_ptr<N> node(const Token &at)
    {
        auto n = std::make_unique<N>();
        n->line = at.line;
        n->column = at.column;
        return n;
    }
    std::unique_ptr<NameExpr> nameNode(const Token &at, const QString &name)
    {
        auto n = node<NameExpr>(at);
        n->name = name;
        n->lower = name.toLower();
        parsed.names.emplace_back(n.get(), curProc, curClass);
        return n;
    }

    // ---- blocks ----
    template <class Stop>
    void parseBlock(Block &out, Stop stop)
    {
        Nest nest(*this);
        for (;;) {
            while (cur().kind == Tok::Newline) ++pos;
            if (cur().kind == Tok::End || stop(*this)) return;
            StmtP s = parseStatement();
            if (s) out.push_back(std::move(s));
            if (stop(*this)) return; // "Else x = 3 End If"
            expectEos();
        }
    }

    static bool endOf(Parser &p, const char *what) { return p.isKw("end") && p.isKw(what, 1); }

    // ---- statements ----
    StmtP parseStatement()
    {
        Nest nest(*this);
        const Token &t = cur();
        if (t.kind == Tok::Op && t.text == QLatin1String(".") && !withHolders.empty()) return parseAssignOrCall();
        if (t.kind != Tok::Ident) fail(1024);
        if (t.bracketed) return parseAssignOrCall();
        const QString &k = t.lower;
        if (k == QLatin1String("public") || k == QLatin1String("private")) {
            if (curProc) fail(1024);
            ++pos;
            if (isKw("default")) fail(1048);
            if (isKw("sub") || isKw("function")) {
                parseProc(nullptr, true, false);
                return nullptr;
            }
            if (isKw("property")) fail(1048);
            if (isKw("const")) return parseConst();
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
        if (lineIf == 0) {
            if (k == QLatin1String("for")) return parseFor();
            if (k == QLatin1String("do")) return parseDo();
            if (k == QLatin1String("while")) return parseWhile();
            if (k == QLatin1String("select")) return parseSelect();
            if (k == QLatin1String("with")) return parseWith();
            if (k == QLatin1String("class")) {
                parseClass();
                return nullptr;
            }
            if (k == QLatin1String("sub") || k == QLatin1String("function")) {
                if (curProc || !loops.empty() || !withHolders.empty()) fail(1024);
                parseProc(nullptr, true, false);
                return nullptr;
            }
            if (k == QLatin1String("property")) fail(1048);
        } else if (k == QLatin1String("for") || k == QLatin1String("do") || k == QLatin1String("while") ||
                   k == QLatin1String("select") || k == QLatin1String("with") || k == QLatin1String("class") ||
                   k == QLatin1String("sub") || k == QLatin1String("function")) {
            fail(1024);
        }
        if (k == QLatin1String("exit")) return parseExit();
        if (k == QLatin1String("stop")) {
            // A breakpoint for a debugger; without one it does nothing.
            ++pos;
            return nullptr;
        }
        if (k == QLatin1String("on")) return parseOnError();
        if (k == QLatin1String("option")) {
            ++pos;
            expectKw("explicit", 1002);
            P.optionExplicit = true;
            return nullptr;
        }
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
        if (k == QLatin1String("set") || k == QLatin1String("let")) {
            ++pos;
            auto s = node<AssignStmt>(t);
            s->isSet = k == QLatin1String("set");
            s->target = parsePostfix(nullptr);
            s->targetName = dynamic_cast<NameExpr *>(s->target.get());
            expectOp("=", 1011);
            s->value = parseExpr();
            return s;
        }
        if (kReserved.count(k)) fail(1024);
        return parseAssignOrCall();
    }

    // The token after a callee "name" or "a.b.c" that starts at `p`.
    size_t calleeEnd(size_t p) const
    {
        if (T[p].kind == Tok::Op && T[p].text == QLatin1String(".")) ++p; // ".member" in With
        if (T[p].kind != Tok::Ident) return p;
        ++p;
        while (p + 1 < T.size() && T[p].kind == Tok::Op && T[p].text == QLatin1String(".") && !T[p].spaceBefore &&
               T[p + 1].kind == Tok::Ident)
            p += 2;
        return p;
    }

    // A callee "name" or "a.b.c" (or ".b" inside With), without argument lists.
    ExprP parseCallee()
    {
        const Token &t = cur();
        ExprP e;
        if (t.kind == Tok::Op && t.text == QLatin1String(".") && !withHolders.empty()) {
            ++pos;
            auto m = node<MemberExpr>(t);
            m->object = nameNode(t, withHolders.back());
            m->name = T[pos++].text;
            e = std::move(m);
        } else {
            e = nameNode(t, T[pos++].text);
        }
        while (isOp(".") && !cur().spaceBefore && peek().kind == Tok::Ident) {
            const Token &at = cur();
            ++pos;
            auto m = node<MemberExpr>(at);
            m->object = std::move(e);
            m->name = T[pos++].text;
            e = std::move(m);
        }
        return e;
    }

    StmtP parseAssignOrCall()
    {
        const size_t startPos = pos;
        const Token &start = cur();
        size_t lastParen = 0;
        ExprP lhs = parsePostfix(&lastParen);
        if (isOp("=")) {
            ++pos;
            auto s = node<AssignStmt>(start);
            s->target = std::move(lhs);
            s->targetName = dynamic_cast<NameExpr *>(s->target.get());
            s->value = parseExpr();
            return s;
        }
        auto s = node<CallStmt>(start);
        const size_t open = calleeEnd(startPos);
        const bool groupAfterBlank =
            open > startPos && T[open].kind == Tok::Op && T[open].text == QLatin1String("(") && T[open].spaceBefore;
        // "MsgBox (a)(1)": more than the group follows the callee, so the group starts the
        // argument, as it does before other arguments.
        const auto *outer = dynamic_cast<CallExpr *>(lhs.get());
        const bool groupStartsArgument = groupAfterBlank && outer && !outer->name && !outer->member;
        if ((atEos() || isKw("else") || (isKw("end") && isKw("if", 1))) && !groupStartsArgument) {
            if (auto *c = dynamic_cast<CallExpr *>(lhs.get())) {
                if (c->args.size() > 1 && (c->name || c->member)) failAt(1044, T[lastParen]);
                // "Foo(x)" as a statement: the parentheses belong to the argument, which is
                // passed as a copy.
                if (c->args.size() == 1 && (c->name || c->member) && !dynamic_cast<ParenExpr *>(c->args[0].get())) {
                    auto p = node<ParenExpr>(*&T[lastParen]);
                    p->inner = std::move(c->args[0]);
                    c->args[0] = std::move(p);
                }
            }
            s->call = std::move(lhs);
            return s;
        }
        // Arguments without parentheses; a parenthesised group that began them ("Foo (a), b",
        // "MsgBox (x) & y") is the first argument, not the call's own list.
        auto call = node<CallExpr>(start);
        if (dynamic_cast<CallExpr *>(lhs.get()) && groupAfterBlank) {
            // Parse the callee again, without the group, which now starts the arguments.
            const Token &first = T[startPos];
            parsed.names.erase(std::remove_if(parsed.names.begin(), parsed.names.end(),
                                              [&](const auto &e) {
                                                  const NameExpr *n = std::get<0>(e);
                                                  return n->line > first.line ||
                                                         (n->line == first.line && n->column >= first.column);
                                              }),
                               parsed.names.end());
            pos = startPos;
            ExprP callee = parseCallee();
            call->name = dynamic_cast<NameExpr *>(callee.get());
            call->member = dynamic_cast<MemberExpr *>(callee.get());
            call->target = std::move(callee);
        } else {
            call->name = dynamic_cast<NameExpr *>(lhs.get());
            call->member = dynamic_cast<MemberExpr *>(lhs.get());
            call->target = std::move(lhs);
        }
        parseArguments(call->args, false);
        s->call = std::move(call);
        return s;
    }

    // Arguments up to ")" (inParens) or the end of the statement; an empty one is left out.
    void parseArguments(std::vector<ExprP> &args, bool inParens)
    {
        auto atEnd = [&] { return inParens ? isOp(")") : (atEos() || isKw("else") || (isKw("end") && isKw("if", 1))); };
        for (;;) {
            if (isOp(",") || atEnd()) args.push_back(node<MissingExpr>(cur()));
            else args.push_back(parseExpr());
            if (!isOp(",")) break;
            ++pos;
        }
    }

    bool declaredHere(const QString &lower) const
    {
        if (curProc) return curProc->locals.count(lower) != 0;
        if (curClass) return curClass->fieldSlots.count(lower) != 0;
        return P.globals.count(lower) != 0;
    }

    StmtP parseDim(const Token &t, bool redim)
    {
        auto s = node<DimStmt>(t);
        s->redim = redim;
        if (redim && isKw("preserve")) {
            s->preserve = true;
            ++pos;
        }
        for (;;) {
            const Token &at = cur();
            const QString name = identifier();
            DimStmt::Item item;
            const QString lower = name.toLower();
            if (!redim) declare(name, at);
            // ReDim of a name not declared anywhere declares it under Option Explicit (without
            // it the name becomes a variable as any other name does).
            else if (P.optionExplicit && !declaredHere(lower) && !P.globals.count(lower) &&
                     !(curClass && curClass->fieldSlots.count(lower)))
                declare(name, at);
            item.target = nameNode(at, name);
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

    void declare(const QString &name, const Token &at)
    {
        const QString lower = name.toLower();
        if (curProc) {
            if (curProc->locals.count(lower)) failAt(1041, at);
            curProc->Declare(lower);
        } else {
            if (P.dimmed.count(lower) || P.procMap.count(lower) || parsed.procMap.count(lower)) failAt(1041, at);
            P.dimmed.insert(lower);
            DeclareGlobal(P, lower);
        }
    }

    // A variable of the current scope that the script cannot name (With's object).
    QString declareHidden()
    {
        const QString name = QStringLiteral(" with%1").arg(++P.hidden);
        if (curProc) curProc->Declare(name);
        else DeclareGlobal(P, name);
        return name;
    }

    // A constant is defined for its whole scope, even where its Const statement never
    // runs ("If False Then Const s = ..."): a literal one is also set when the scope starts.
    static bool literalValue(const Expr &e, Value &out)
    {
        if (auto *l = dynamic_cast<const LiteralExpr *>(&e)) {
            out = l->value;
            return true;
        }
        if (auto *p = dynamic_cast<const ParenExpr *>(&e)) return literalValue(*p->inner, out);
        if (auto *u = dynamic_cast<const UnaryExpr *>(&e); u && u->op == Op::Neg) {
            Value v;
            if (!literalValue(*u->operand, v) || !v.IsNumericType()) return false;
            try {
                out = Arith(Op::Sub, Value::Int(0), v);
            } catch (const VbError &) {
                return false;
            }
            return true;
        }
        return false;
    }
    void hoistConst(const Token &at, const QString &name, const Expr &valueExpr)
    {
        if (curClass && !curProc) return; // a class's own constants belong to its objects
        Value v;
        if (!literalValue(valueExpr, v)) return;
        auto s = node<AssignStmt>(at);
        s->isConst = true;
        s->target = nameNode(at, name);
        s->targetName = static_cast<NameExpr *>(s->target.get());
        auto lit = node<LiteralExpr>(at);
        lit->value = v;
        s->value = std::move(lit);
        hoistedConsts[curProc].push_back(std::move(s));
    }
    void prependHoisted(const Proc *scope, Block &body)
    {
        auto it = hoistedConsts.find(scope);
        if (it == hoistedConsts.end()) return;
        body.insert(body.begin(), std::make_move_iterator(it->second.begin()),
                    std::make_move_iterator(it->second.end()));
        hoistedConsts.erase(it);
    }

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
            if (curProc) curProc->consts.insert(name.toLower());
            else P.globalConsts.insert(name.toLower());
            expectOp("=", 1011);
            auto s = node<AssignStmt>(at);
            s->isConst = true;
            s->target = nameNode(at, name);
            s->targetName = static_cast<NameExpr *>(s->target.get());
            s->value = parseExpr();
            hoistConst(at, name, *s->value);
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

    StmtP parseIf()
    {
        const Token &t = cur();
        ++pos;
        auto s = node<IfStmt>(t);
        ExprP cond = parseExpr();
        expectKw("then", 1017);
        if (cur().kind != Tok::Newline || cur().colon) {
            if (cur().kind == Tok::End) fail(1024);
            // One-line If: statements up to the line end, optionally an Else part.
            ++lineIf;
            Block then;
            parseLineStatements(then);
            s->branches.emplace_back(std::move(cond), std::move(then));
            if (isKw("else")) {
                ++pos;
                parseLineStatements(s->elseBlock);
            }
            --lineIf;
            if (lineIf == 0 && isKw("end") && isKw("if", 1)) pos += 2; // "If a Then b End If" on one line
            return s;
        }
        if (lineIf) fail(1024);
        auto stopBranch = [](Parser &p) { return p.isKw("elseif") || p.isKw("else") || endOf(p, "if"); };
        Block then;
        parseBlock(then, stopBranch);
        s->branches.emplace_back(std::move(cond), std::move(then));
        for (;;) {
            if (isKw("elseif")) {
                ++pos;
                ExprP c = parseExpr();
                expectKw("then", 1017);
                Block b;
                parseBlock(b, stopBranch);
                s->branches.emplace_back(std::move(c), std::move(b));
                continue;
            }
            if (isKw("else")) {
                ++pos;
                parseBlock(s->elseBlock, [](Parser &p) { return endOf(p, "if"); });
            }
            break;
        }
        if (!endOf(*this, "if")) failExpectedEnd("If");
        pos += 2;
        return s;
    }

    [[noreturn]] void failExpectedEnd(const char *what)
    {
        VbError e(1014, QStringLiteral("Expected 'End %1'").arg(QLatin1String(what)));
        e.line = cur().line;
        e.column = cur().column;
        throw e;
    }

    void parseLineStatements(Block &out)
    {
        for (;;) {
            if (atEos() && !(cur().kind == Tok::Newline && cur().colon)) return;
            if (cur().kind == Tok::Newline) {
                ++pos;
                continue;
            }
            if (isKw("else") || (isKw("end") && isKw("if", 1))) return;
            StmtP s = parseStatement();
            if (s) out.push_back(std::move(s));
            if (!atEos() && !isKw("else") && !(isKw("end") && isKw("if", 1))) fail(1025);
        }
    }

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

    void loopBody(Block &body, char kind)
    {
        loops.push_back(kind);
        parseBlock(body, [](Parser &p) { return p.isKw("next"); });
        loops.pop_back();
        if (!isKw("next")) fail(1020);
        ++pos;
        if (cur().kind == Tok::Ident && !isKw("else")) identifier(); // "Next i"
    }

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

    StmtP parseSelect()
    {
        const Token &t = cur();
        ++pos;
        expectKw("case", 1021);
        auto s = node<SelectStmt>(t);
        s->subject = parseExpr();
        expectEos();
        while (cur().kind == Tok::Newline) ++pos;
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

    StmtP parseWith()
    {
        const Token &t = cur();
        ++pos;
        auto s = node<WithStmt>(t);
        s->object = parseExpr();
        expectEos();
        const QString holder = declareHidden();
        s->holder = nameNode(t, holder);
        withHolders.push_back(holder);
        parseBlock(s->body, [](Parser &p) { return endOf(p, "with"); });
        withHolders.pop_back();
        if (!endOf(*this, "with")) failExpectedEnd("With");
        pos += 2;
        return s;
    }

    StmtP parseExit()
    {
        const Token &t = cur();
        ++pos;
        auto s = node<ExitStmt>(t);
        auto has = [&](char k) { return std::find(loops.begin(), loops.end(), k) != loops.end(); };
        const ProcKind kind = curProc ? curProc->kind : ProcKind::Sub;
        if (isKw("do")) {
            if (!has('d')) fail(1039);
            s->flow = Flow::ExitDo;
        } else if (isKw("for")) {
            if (!has('f')) fail(1039);
            s->flow = Flow::ExitFor;
        } else if (isKw("sub")) {
            if (!curProc || kind != ProcKind::Sub) fail(1039);
            s->flow = Flow::ExitProc;
        } else if (isKw("function")) {
            if (!curProc || kind != ProcKind::Function) fail(1039);
            s->flow = Flow::ExitProc;
        } else if (isKw("property")) {
            if (!curProc ||
                (kind != ProcKind::PropertyGet && kind != ProcKind::PropertyLet && kind != ProcKind::PropertySet))
                fail(1039);
            s->flow = Flow::ExitProc;
        } else {
            fail(1039);
        }
        ++pos;
        return s;
    }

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
            if (cur().kind != Tok::Number || cur().value.type == VT::Double || cur().value.i != 0) fail(1002);
            ++pos;
        } else {
            fail(1002);
        }
        return s;
    }

    void parseClass()
    {
        if (curProc || curClass || !loops.empty() || !withHolders.empty()) fail(1024);
        ++pos;
        auto cls = std::make_unique<TVbClass>();
        cls->name = identifier();
        expectEos();
        curClass = cls.get();
        parsed.classes.push_back(std::move(cls));
        TVbClass *c = curClass;
        for (;;) {
            while (cur().kind == Tok::Newline) ++pos;
            if (endOf(*this, "class")) break;
            if (cur().kind == Tok::End || isKw("end")) failExpectedEnd("Class");
            bool isPublic = true, isDefault = false, hadVisibility = false;
            if (isKw("public") || isKw("private")) {
                isPublic = isKw("public");
                hadVisibility = true;
                ++pos;
                if (isKw("default")) {
                    if (!isPublic) fail(1057);
                    isDefault = true;
                    ++pos;
                }
            }
            if (isKw("sub") || isKw("function") || isKw("property")) {
                parseProc(c, isPublic, isDefault);
                expectEos();
                continue;
            }
            if (isDefault) fail(1058);
            if (isKw("dim")) {
                ++pos;
            } else if (!hadVisibility) {
                fail(1024);
            }
            for (;;) {
                const Token &ft = cur();
                TVbClass::Field field;
                field.name = identifier();
                field.isPublic = isPublic;
                const QString lower = field.name.toLower();
                if (c->fieldSlots.count(lower) || c->members.count(lower)) failAt(1041, ft);
                if (isOp("(")) {
                    ++pos;
                    field.isArray = true;
                    if (!isOp(")")) {
                        for (;;) {
                            field.bounds.push_back(parseExpr());
                            if (!isOp(",")) break;
                            ++pos;
                        }
                    }
                    expectOp(")", 1006);
                }
                c->fieldSlots.emplace(lower, static_cast<int>(c->fields.size()));
                c->fields.push_back(std::move(field));
                if (!isOp(",")) break;
                ++pos;
            }
            expectEos();
        }
        pos += 2;
        curClass = topClass;
    }

    void parseProc(TVbClass *cls, bool isPublic, bool isDefault)
    {
        const Token &t = cur();
        auto proc = std::make_unique<Proc>();
        const char *endWord = "sub";
        const char *endName = "Sub";
        if (isKw("function")) {
            proc->kind = ProcKind::Function;
            endWord = "function";
            endName = "Function";
        } else if (isKw("property")) {
            if (!cls) fail(1048);
            ++pos;
            if (isKw("get")) proc->kind = ProcKind::PropertyGet;
            else if (isKw("let")) proc->kind = ProcKind::PropertyLet;
            else if (isKw("set")) proc->kind = ProcKind::PropertySet;
            else fail(1049);
            endWord = "property";
            endName = "Property";
        }
        if (isDefault && proc->kind != ProcKind::PropertyGet && proc->kind != ProcKind::Function &&
            proc->kind != ProcKind::Sub)
            fail(1058);
        ++pos;
        const Token &at = cur();
        proc->name = identifier();
        proc->isFunction = proc->kind == ProcKind::Function || proc->kind == ProcKind::PropertyGet;
        proc->isPublic = isPublic;
        proc->cls = cls;
        proc->line = t.line;
        proc->column = t.column;
        const QString lower = proc->name.toLower();
        if (!cls && P.dimmed.count(lower)) failAt(1041, at);
        proc->Declare(proc->isFunction ? lower : QStringLiteral(" result")); // slot 0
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
                    if (proc->locals.count(prm.name.toLower())) failAt(1041, pt);
                    proc->Declare(prm.name.toLower());
                    proc->params.push_back(prm);
                    if (!isOp(",")) break;
                    ++pos;
                }
            }
            expectOp(")", 1006);
        }
        if ((proc->kind == ProcKind::PropertyLet || proc->kind == ProcKind::PropertySet) && proc->params.empty())
            failAt(1054, at);
        Proc *raw = proc.get();
        if (cls) {
            if (cls->fieldSlots.count(lower)) failAt(1041, at);
            ClassMember &m = cls->members[lower];
            m.name = proc->name;
            switch (proc->kind) {
            case ProcKind::Sub:
            case ProcKind::Function:
                if (m.method || m.get || m.let || m.set) failAt(1041, at);
                m.method = raw;
                break;
            case ProcKind::PropertyGet: m.get = raw; break;
            case ProcKind::PropertyLet: m.let = raw; break;
            case ProcKind::PropertySet: m.set = raw; break;
            }
            if (isDefault) {
                if (!cls->defaultMember.isEmpty()) failAt(1052, at);
                cls->defaultMember = lower;
            }
            if (lower == QLatin1String("class_initialize") || lower == QLatin1String("class_terminate")) {
                if (!raw->params.empty()) failAt(1053, at);
                if (proc->kind == ProcKind::Sub) {
                    if (lower == QLatin1String("class_initialize")) cls->initialize = raw;
                    else cls->terminate = raw;
                }
            }
        } else {
            // A later definition of the same name replaces the earlier one.
            if (auto it = parsed.procMap.find(lower); it != parsed.procMap.end()) it->second->replacedBy = raw;
            parsed.procMap[lower] = raw;
        }
        parsed.procs.push_back(std::move(proc));
        Proc *outer = curProc;
        curProc = raw;
        parseBlock(raw->body, [endWord](Parser &p) { return endOf(p, endWord); });
        if (!endOf(*this, endWord)) failExpectedEnd(endName);
        prependHoisted(raw, raw->body);
        pos += 2;
        curProc = outer;
    }

    // ---- expressions, lowest precedence first ----
    ExprP parseExpr()
    {
        Nest nest(*this);
        return parseImp();
    }

    static bool isLiteral(const Expr *e)
    {
        if (dynamic_cast<const LiteralExpr *>(e)) return true;
        if (auto *u = dynamic_cast<const UnaryExpr *>(e); u && u->op == Op::Neg) return isLiteral(u->operand.get());
        if (auto *p = dynamic_cast<const ParenExpr *>(e)) return isLiteral(p->inner.get());
        return false;
    }

    ExprP binary(Op op, const Token &at, ExprP l, ExprP r)
    {
        auto b = node<BinaryExpr>(at);
        b->op = op;
        if (op >= Op::Eq && op <= Op::Ge) {
            if (isLiteral(l.get())) b->literalSide |= 1;
            if (isLiteral(r.get())) b->literalSide |= 2;
        }
        b->left = std::move(l);
        b->right = std::move(r);
        return b;
    }

    template <class Next>
    ExprP leftAssoc(Next next, std::initializer_list<std::pair<const char *, Op>> ops, bool words)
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

    ExprP parseImp() { return leftAssoc(&Parser::parseEqv, {{"imp", Op::Imp}}, true); }
    ExprP parseEqv() { return leftAssoc(&Parser::parseXor, {{"eqv", Op::Eqv}}, true); }
    ExprP parseXor() { return leftAssoc(&Parser::parseOr, {{"xor", Op::Xor}}, true); }
    ExprP parseOr() { return leftAssoc(&Parser::parseAnd, {{"or", Op::Or}}, true); }
    ExprP parseAnd() { return leftAssoc(&Parser::parseNot, {{"and", Op::And}}, true); }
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
    ExprP parseMul() { return leftAssoc(&Parser::parsePow, {{"*", Op::Mul}, {"/", Op::Div}}, false); }
    // "^" binds more loosely than a sign: -3^2 is 9, 2^-1 is 0.5.
    ExprP parsePow()
    {
        ExprP l = parseUnary();
        while (isOp("^")) {
            const Token &at = cur();
            ++pos;
            l = binary(Op::Pow, at, std::move(l), parseUnary());
        }
        return l;
    }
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
        if (isKw("not")) { // "a <> Not b"
            const Token &at = cur();
            ++pos;
            auto u = node<UnaryExpr>(at);
            u->op = Op::Not;
            u->operand = parseNot();
            return u;
        }
        return parsePostfix(nullptr);
    }

    // A primary with its member accesses and argument lists. `lastParen` receives the
    // token index of the last "(" group when the chain ends with one, else 0.
    ExprP parsePostfix(size_t *lastParen)
    {
        Nest nest(*this);
        if (lastParen) *lastParen = 0;
        const Token &t = cur();
        ExprP e;
        switch (t.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Date: {
            auto lit = node<LiteralExpr>(t);
            lit->value = t.value;
            ++pos;
            return lit;
        }
        case Tok::Op:
            if (t.text == QLatin1String("(")) {
                ++pos;
                auto p = node<ParenExpr>(t);
                p->inner = parseExpr();
                expectOp(")", 1006);
                e = std::move(p);
                break;
            }
            if (t.text == QLatin1String(".") && !withHolders.empty()) {
                // ".member" inside With: a member of the With object.
                ++pos;
                if (cur().kind != Tok::Ident) fail(1010);
                auto m = node<MemberExpr>(t);
                m->object = nameNode(t, withHolders.back());
                m->name = T[pos++].text;
                e = std::move(m);
                break;
            }
            fail(1023);
        case Tok::Ident: {
            const QString &k = t.lower;
            if (!t.bracketed) {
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
                if (k == QLatin1String("new")) {
                    ++pos;
                    auto n = node<NewExpr>(t);
                    n->className = identifier();
                    n->lower = n->className.toLower();
                    return n;
                }
                if (kReserved.count(k)) fail(1023);
            }
            ++pos;
            e = nameNode(t, t.text);
            break;
        }
        default: fail(1023);
        }
        for (;;) {
            if (isOp("(")) {
                const size_t open = pos;
                const Token &at = cur();
                ++pos;
                // "(f)(x)", "Call (((f))) (x)": a name in parentheses, called, is the name called.
                while (auto *paren = dynamic_cast<ParenExpr *>(e.get())) {
                    Expr *inner = paren->inner.get();
                    while (auto *deeper = dynamic_cast<ParenExpr *>(inner)) inner = deeper->inner.get();
                    if (!dynamic_cast<NameExpr *>(inner)) break;
                    ExprP unwrapped = std::move(paren->inner);
                    e = std::move(unwrapped);
                }
                auto c = node<CallExpr>(at);
                c->name = dynamic_cast<NameExpr *>(e.get());
                c->member = dynamic_cast<MemberExpr *>(e.get());
                c->target = std::move(e);
                if (!isOp(")")) parseArguments(c->args, true);
                expectOp(")", 1006);
                e = std::move(c);
                if (lastParen) *lastParen = open;
                continue;
            }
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
};

} // namespace

std::unique_ptr<TVbProgram> Compile(const QString &source, const std::vector<QString> &namedItems)
{
    auto program = std::make_unique<TVbProgram>();
    program->namedItems = namedItems;
    Parser p(Tokenize(source), *program, nullptr, nullptr);
    p.Statements(program->main);
    return program;
}

Block CompileStatements(TVbProgram &program, const QString &source, Proc *proc, TVbClass *cls)
{
    Block out;
    Parser p(Tokenize(source), program, proc, cls);
    p.Statements(out);
    return out;
}

ExprP CompileExpression(TVbProgram &program, const QString &source, Proc *proc, TVbClass *cls)
{
    Parser p(Tokenize(source), program, proc, cls);
    return p.Expression();
}

} // namespace vbs
