/*
 * Builds a syntax tree from the tokens that lex produces: either a Program of Sub/Function
 * definitions plus top-level statements, or one standalone expression. Parser is a
 * recursive-descent reader over a token vector, with a cursor that only moves forward. statement()
 * dispatches on the leading keyword to one method per construct. Those methods call block() to
 * gather body statements until a closing word, and expr() descends a precedence table down to
 * postfix() and primary(). Any syntax error throws CompileError at the current token, and Nest
 * guards share one depth counter across blocks and expressions.
 */
#include "basic/Parser.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace basic {

using namespace ast;

// The array is indexed by the integer value of op, so its strings must stay in the same order as
// Op's enumerators and cover every one of them.
const char* ast::opText(Op op) {
    static const char* names[] = {"+", "-", "*", "/", "\\", "Mod", "^", "=", "<>", "<", ">", "<=", ">=", "Is",
                                  "And", "Or", "Xor", "-", "Not", "&"};
    return names[static_cast<int>(op)];
}

// Deletes the subtree iteratively rather than recursively, so destroying a long chain such as a +
// a + a + ... uses heap space in pending instead of one stack frame per level.
ast::Expr::~Expr() {
    // Leaves return at once; this is also the path every node popped in the loop below takes, once
    // take has emptied it.
    if (!lhs && !rhs && args.empty()) return;
    std::vector<ExprP> pending;
    // Moves each child pointer out of e; args is cleared afterwards because the moved-from entries
    // would otherwise stay behind as null pointers.
    auto take = [&](Expr& e) {
        if (e.lhs) pending.push_back(std::move(e.lhs));
        if (e.rhs) pending.push_back(std::move(e.rhs));
        for (auto& a : e.args) pending.push_back(std::move(a));
        e.args.clear();
    };
    take(*this);
    while (!pending.empty()) {
        // When e goes out of scope at the end of this iteration its children are already in
        // pending, so its destructor takes the early return above.
        ExprP e = std::move(pending.back());
        pending.pop_back();
        take(*e);  // e goes childless, so its own destructor returns at once
    }
}

// A linear search over lowercase spellings, so callers pass the lowered token text. Words such as
// each, in, preserve and printerror are missing from the list, so they stay usable as names and
// are recognised only where the parser looks for them.
bool isReservedWord(std::string_view w) {
    static constexpr std::array<std::string_view, 48> words = {
        "select", "case", "redim", "continue",
        "and", "as", "byref", "byval", "catch", "const", "dim", "do", "downto", "else", "elseif", "end",
        "exit", "false", "finally", "for", "function", "if", "is", "loop", "mod", "new", "next", "nil",
        "not", "or", "print", "private", "public", "raise", "return", "step", "sub", "then", "to", "true",
        "try", "until", "var", "wend", "while", "xor", "rem", "static"};
    return std::find(words.begin(), words.end(), w) != words.end();
}

namespace {

// Relies on the token vector ending with a Tok::End token: every loop stops there, and ahead()
// clamps to the last element.
class Parser {
public:
    explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

    // A leading Public or Private is skipped before anything, whether a Sub or a plain statement
    // follows. Statements that come back null (empty lines) are dropped.
    Program program() {
        Program prog;
        skipNewlines();
        while (!at(Tok::End)) {
            if (isWord("public") || isWord("private")) ++i_;
            if (isWord("sub") || isWord("function")) {
                prog.functions.push_back(function());
            } else {
                StmtP s = statement();
                if (s) prog.main.push_back(std::move(s));
            }
            skipNewlines();
        }
        return prog;
    }

    // Returns null for empty input or when tokens remain after one expression. For example, "1 2"
    // parses 1 and then finds an Integer instead of End.
    ExprP onlyExpression() {
        skipNewlines();
        if (at(Tok::End)) return nullptr;
        ExprP e = expr();
        skipNewlines();
        return at(Tok::End) ? std::move(e) : nullptr;
    }

private:
    // Nesting costs stack in every phase (parse, compile, run, destruction),
    // so it is bounded here, where the text is still only text.
    static constexpr int kMaxNesting = 200;
    // Counts one nesting level for as long as it lives. On overflow it undoes its own increment
    // before throwing, because a constructor that throws never runs its destructor.
    struct Nest {
        Parser& p;
        Nest(Parser& pp, const char* what) : p(pp) {
            if (++p.depth_ > kMaxNesting) {
                --p.depth_;
                p.fail(std::string(what) + " nested too deeply (more than " + std::to_string(kMaxNesting) + " levels)");
            }
        }
        ~Nest() { --p.depth_; }
    };

    // --- token helpers
    const Token& cur() const { return t_[i_]; }
    // Indexes past the end are clamped to the final token (End), so lookahead near the end of
    // input never reads out of range.
    const Token& ahead(std::size_t k) const { return t_[std::min(i_ + k, t_.size() - 1)]; }
    bool at(Tok k) const { return cur().kind == k; }
    bool isWord(std::string_view w) const { return at(Tok::Word) && cur().lower == w; }
    bool isWordAhead(std::size_t k, std::string_view w) const {
        return ahead(k).kind == Tok::Word && ahead(k).lower == w;
    }
    bool accept(Tok k) {
        if (!at(k)) return false;
        ++i_;
        return true;
    }
    bool acceptWord(std::string_view w) {
        if (!isWord(w)) return false;
        ++i_;
        return true;
    }

    // atEnd records whether the error happened at the end of input rather than on a concrete
    // token.
    [[noreturn]] void fail(const std::string& msg) const { failAt(cur().pos, msg); }
    [[noreturn]] void failAt(Pos p, const std::string& msg) const {
        CompileError e(p, msg);
        e.atEnd = at(Tok::End);
        throw e;
    }
    // Words and numbers are quoted with their source text, string literals are shown generically,
    // and other kinds use tokName.
    std::string shown() const {
        if (at(Tok::Word)) return "'" + cur().text + "'";
        if (at(Tok::Integer) || at(Tok::Real)) return "'" + cur().text + "'";
        if (at(Tok::String)) return "a string";
        return tokName(cur().kind);
    }
    void expect(Tok k, const char* what) {
        if (!accept(k)) fail(std::string("expected ") + what + ", found " + shown());
    }
    void expectWord(std::string_view w) {
        if (!acceptWord(w)) fail("expected '" + std::string(w) + "', found " + shown());
    }
    // Rejects reserved words, so "Dim next As Integer" fails here. It returns the text as written,
    // while matching elsewhere uses the lowercased form.
    std::string name(const char* what, Pos* pos = nullptr) {
        if (!at(Tok::Word) || isReservedWord(cur().lower))
            fail(std::string("expected ") + what + ", found " + shown());
        if (pos) *pos = cur().pos;
        return t_[i_++].text;
    }
    void skipNewlines() {
        while (at(Tok::Newline)) ++i_;
    }
    // End of input counts as the end of a line, so the last line needs no trailing newline.
    void endOfStatement() {
        if (at(Tok::End)) return;
        if (!accept(Tok::Newline)) fail("expected end of line, found " + shown());
    }
    bool atStatementEnd() const { return at(Tok::Newline) || at(Tok::End); }

    // "Integer()" and "Integer(,)" name arrays, unless the parentheses hold
    // a constructor's arguments (As New T(...)).
    TypeName typeName(bool arrayOk = true) {
        // arrayOk is false after As New, so that "(...)" after the type stays in place as
        // constructor arguments.
        TypeName t;
        t.pos = cur().pos;
        t.name = name("a type name");
        if (arrayOk) t.rank = arrayRank();
        return t;
    }
    // "()" or "(,)" ...: the rank of an array without bounds; 0 when absent.
    int arrayRank() {
        // Only "(" followed directly by ")" or "," counts as an array suffix, so "Integer(,,)"
        // gives 3, while "(5" returns 0 and leaves the cursor where it was.
        if (!at(Tok::LParen) || (ahead(1).kind != Tok::RParen && ahead(1).kind != Tok::Comma)) return 0;
        ++i_;
        int rank = 1;
        while (accept(Tok::Comma)) ++rank;
        expect(Tok::RParen, "')'");
        return rank;
    }

    // --- functions
    std::unique_ptr<Function> function() {
        // The parameter list may be empty or omitted. Each parameter may mark its array rank after
        // the name (a() As Integer) or after the type (a As Integer()), but not both.
        auto f = std::make_unique<Function>();
        f->isFunction = isWord("function");
        const char* closer = f->isFunction ? "function" : "sub";
        // Steps over the Sub or Function keyword that program() found.
        ++i_;
        f->name = name(f->isFunction ? "a function name" : "a sub name", &f->pos);
        if (accept(Tok::LParen)) {
            if (!accept(Tok::RParen)) {
                do {
                    Param p;
                    if (acceptWord("byref")) p.byRef = true;
                    else acceptWord("byval");
                    p.name = name("a parameter name", &p.pos);
                    int rank = arrayRank();
                    expectWord("as");
                    p.type = typeName();
                    // A rank on both the name and the type would mean an array of arrays, which is
                    // rejected here.
                    if (rank && p.type.rank) failAt(p.type.pos, "arrays of arrays are not supported");
                    if (rank) p.type.rank = rank;
                    f->params.push_back(std::move(p));
                } while (accept(Tok::Comma));
                expect(Tok::RParen, "')'");
            }
        }
        if (f->isFunction) {
            expectWord("as");
            f->result = typeName();
        }
        endOfStatement();
        // block stops before "End Sub"/"End Function" without consuming it, and the two expectWord
        // calls below take both words. A mismatched "End Function" inside a Sub is not a closer,
        // so statement() reports it.
        f->body = block({f->isFunction ? "end function" : "end sub"},
                        {f->isFunction ? "Function" : "Sub", f->pos, f->isFunction ? "End Function" : "End Sub"});
        expectWord("end");
        expectWord(closer);
        endOfStatement();
        return f;
    }

    // Statements until a line that starts with one of the closers: a word
    // ("next") or "end <word>".
    struct Opener {
        const char* what;  // "If", "For", ...
        Pos pos;
        const char* closer;  // as the user writes it
    };
    // Closers are lowercase; an "end X" closer matches the word End followed by X. The closing
    // tokens are left in place for the caller, which often needs to tell which closer ended the
    // block (ElseIf, Else or End If).
    Block block(std::initializer_list<std::string_view> closers, const Opener& open) {
        Nest nest(*this, "blocks");
        Block b;
        for (;;) {
            skipNewlines();
            // Reaching the end of input inside a block means the opener was never closed, and the
            // error names the opener's line.
            if (at(Tok::End))
                fail(std::string("the ") + open.what + " at line " + std::to_string(open.pos.line) +
                     " is not closed: '" + open.closer + "' is missing");
            if (at(Tok::Word)) {
                const std::string& w = cur().lower;
                for (std::string_view c : closers) {
                    if (c.starts_with("end ")) {
                        if (w == "end" && isWordAhead(1, c.substr(4))) return b;
                    } else if (w == c) {
                        return b;
                    }
                }
                // A Sub or Function here means the enclosing block lacks its End, so the error
                // hints at that rather than failing later.
                if (w == "sub" || w == "function")
                    fail("'" + cur().text + "' inside a block (is an 'End' missing?)");
            }
            StmtP s = statement();
            if (s) b.push_back(std::move(s));
        }
    }

    // --- statements
    StmtP statement() {
        // Non-word starts such as "(" go straight to simpleStatement; a blank line is consumed and
        // yields null.
        if (!at(Tok::Word)) {
            if (at(Tok::Newline)) { ++i_; return nullptr; }
            return simpleStatement();
        }
        const std::string& w = cur().lower;
        if (w == "if") return ifStatement();
        // Checked before the plain For test, because both start with the word for.
        if (w == "for" && isWordAhead(1, "each")) return forEachStatement();
        if (w == "for") return forStatement();
        if (w == "select") return selectStatement();
        if (w == "while") return whileStatement();
        if (w == "do") return doStatement();
        if (w == "try") return tryStatement();
        if (w == "sub" || w == "function") fail("'" + cur().text + "' inside a block or a Sub");
        // Closing words reach here only when no open block claims them. A bare End (not followed
        // by a word) is not listed, because simpleStatement reads it as a Stop statement.
        if (w == "next" || w == "wend" || w == "loop" || w == "else" || w == "elseif" || w == "catch" || w == "case" ||
            w == "finally" || (w == "end" && ahead(1).kind == Tok::Word))
            fail("'" + cur().text + "' without a matching opening statement");
        // simpleStatement does not consume the line end, so that one-line If arms can share a
        // line; only here is the end of line required.
        StmtP s = simpleStatement();
        endOfStatement();
        return s;
    }

    // A statement that fits on one line (also the arms of a one-line If).
    StmtP simpleStatement() {
        // Starts with keyword statements; anything else is parsed as an assignment or a call on a
        // postfix expression.
        Pos p = cur().pos;
        if (at(Tok::Word)) {
            const std::string& w = cur().lower;
            if (w == "dim" || w == "var" || w == "const" || w == "static") return dimStatement();
            if (w == "print" || w == "printerror") {
                ++i_;
                auto s = std::make_unique<Stmt>(StmtKind::Print, p);
                // The loop stops at Else so that a Print inside a one-line If leaves its Else arm
                // alone. A separator with no expression before it adds a null item. Traced: "Print
                // a, b;" gives items [a, b] and seps [',', ';'], "Print a" gives [a] and [0], and
                // "Print , x" gives [null, x] and [',', 0].
                s->toError = w == "printerror";
                // Items separated by ',' (a tab) or ';' (nothing); one at the end keeps the line open.
                while (!atStatementEnd() && !isWord("else")) {
                    if (at(Tok::Comma) || at(Tok::Semicolon)) {
                        s->items.push_back(nullptr);
                    } else {
                        s->items.push_back(expr());
                        if (!at(Tok::Comma) && !at(Tok::Semicolon)) {
                            s->seps.push_back(0);
                            break;
                        }
                    }
                    s->seps.push_back(at(Tok::Comma) ? ',' : ';');
                    ++i_;
                }
                return s;
            }
            if (w == "redim") {
                ++i_;
                auto s = std::make_unique<Stmt>(StmtKind::ReDim, p);
                // Preserve is not a reserved word, so it is recognised only in this position.
                s->preserve = acceptWord("preserve");
                Pos np;
                std::string n = name("an array name", &np);
                s->target = std::make_unique<Expr>(ExprKind::Name, np);
                s->target->text = n;
                expect(Tok::LParen, "'(' and the new bounds");
                s->bounds = argList();
                // "ReDim a()" reaches here with an empty list and is rejected.
                if (s->bounds.empty()) failAt(np, "ReDim needs the new upper bounds");
                return s;
            }
            if (w == "continue") {
                ++i_;
                auto s = std::make_unique<Stmt>(StmtKind::Continue, p);
                if (acceptWord("for")) s->exit = ExitKind::For;
                else if (acceptWord("while")) s->exit = ExitKind::While;
                else if (acceptWord("do")) s->exit = ExitKind::Do;
                else fail("expected For, While or Do after Continue");
                return s;
            }
            if (w == "return") {
                ++i_;
                auto s = std::make_unique<Stmt>(StmtKind::Return, p);
                // The value is optional; stopping at Else keeps "If c Then Return Else ..."
                // working.
                if (!atStatementEnd() && !isWord("else")) s->value = expr();
                return s;
            }
            if (w == "raise") {
                ++i_;
                auto s = std::make_unique<Stmt>(StmtKind::Raise, p);
                s->value = expr();
                return s;
            }
            if (w == "exit") {
                ++i_;
                auto s = std::make_unique<Stmt>(StmtKind::Exit, p);
                if (acceptWord("for")) s->exit = ExitKind::For;
                else if (acceptWord("while")) s->exit = ExitKind::While;
                else if (acceptWord("do")) s->exit = ExitKind::Do;
                else if (acceptWord("select")) s->exit = ExitKind::Select;
                else if (acceptWord("sub")) s->exit = ExitKind::Sub;
                else if (acceptWord("function")) s->exit = ExitKind::Function;
                else fail("expected For, While, Do, Select, Sub or Function after Exit");
                return s;
            }
            // A lone End on its line stops the program; "End If" and similar forms were already
            // rejected in statement().
            if (w == "end" && (ahead(1).kind == Tok::Newline || ahead(1).kind == Tok::End)) {
                ++i_;
                return std::make_unique<Stmt>(StmtKind::Stop, p);
            }
            // statement() handles If before it ever calls this method, so this path is reached
            // only inside the arm of a one-line If. The nested If must be one-line as well, and it
            // leaves the line end to the outer If.
            if (w == "if") {
                StmtP s = ifStatement(true);
                return s;
            }
            // New is let through because primary() parses it as an expression.
            if (isReservedWord(w) && w != "new") fail("unexpected '" + cur().text + "'");
        }
        ExprP target = postfix();
        // The target is any postfix expression, so "a(i) = 1", "obj.Value = 1" and calls all begin
        // the same way.
        if (at(Tok::Eq) || at(Tok::PlusEq) || at(Tok::MinusEq) || at(Tok::StarEq) || at(Tok::SlashEq) ||
            at(Tok::AmpEq)) {
            Tok k = cur().kind;
            Pos opPos = cur().pos;
            ++i_;
            auto s = std::make_unique<Stmt>(StmtKind::Assign, target->pos);
            ExprP v = expr();
            // Compound forms are rewritten here. Traced: "a(i) += 2" becomes Assign(a(i),
            // Binary(Add, copy of a(i), 2)).
            if (k != Tok::Eq) {
                // x += e is x = x + e; the target is a plain name, so reading it twice is harmless.
                auto b = std::make_unique<Expr>(ExprKind::Binary, opPos);
                b->op = k == Tok::PlusEq    ? Op::Add
                        : k == Tok::MinusEq ? Op::Sub
                        : k == Tok::StarEq  ? Op::Mul
                        : k == Tok::AmpEq   ? Op::Concat
                                            : Op::Div;
                // A separate copy is needed because the target and the left operand must each own
                // their own tree.
                b->lhs = cloneName(*target);
                b->rhs = std::move(v);
                v = std::move(b);
            }
            s->target = std::move(target);
            s->value = std::move(v);
            return s;
        }
        // Anything that is not an assignment is a call statement. "Foo(1)" has already become a
        // Call inside postfix and needs nothing more here.
        auto s = std::make_unique<Stmt>(StmtKind::Call, target->pos);
        if (!atStatementEnd() && !isWord("else")) {
            // A call without parentheses: "Foo 1, 2" or "obj.Method x". An
            // operator here ("a + 1") is an expression, not an argument.
            bool argStart = at(Tok::Integer) || at(Tok::Real) || at(Tok::String) ||
                            (at(Tok::Word) && (!isReservedWord(cur().lower) || isWord("not") || isWord("new") ||
                                               isWord("nil") || isWord("true") || isWord("false")));
            // Only a bare name or member can take arguments without parentheses, and the next
            // token must be able to start an argument. So "x + 1" or "Foo -1" fails here, while
            // "Foo 1, 2" becomes Call(Foo, [1, 2]).
            if ((target->kind != ExprKind::Name && target->kind != ExprKind::Member) || !argStart)
                fail("expected end of line, found " + shown());
            auto call = std::make_unique<Expr>(ExprKind::Call, target->pos);
            call->lhs = std::move(target);
            do call->args.push_back(expr());
            while (accept(Tok::Comma));
            target = std::move(call);
        }
        s->value = std::move(target);
        return s;
    }

    // The target of x op= e read as a value: a variable or an element a(i, j).
    ExprP cloneName(const Expr& e) {
        // Accepts a variable or an element such as a(i, j) (a Call whose callee is a Name). A
        // member target such as obj.x, or f(1)(2), is rejected. Plain "=" assignment never comes
        // here.
        bool element = e.kind == ExprKind::Call && e.lhs->kind == ExprKind::Name;
        if (e.kind != ExprKind::Name && !element) failAt(e.pos, "only a variable can be the target of an assignment");
        return clone(e);
    }
    // A deep copy of every field and child, so the copy shares nothing with e.
    static ExprP clone(const Expr& e) {
        auto c = std::make_unique<Expr>(e.kind, e.pos);
        c->ival = e.ival;
        c->rval = e.rval;
        c->bval = e.bval;
        c->text = e.text;
        c->op = e.op;
        c->parens = e.parens;
        if (e.lhs) c->lhs = clone(*e.lhs);
        if (e.rhs) c->rhs = clone(*e.rhs);
        for (auto& a : e.args) c->args.push_back(clone(*a));
        return c;
    }

    StmtP dimStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::Dim, cur().pos);
        bool isConst = cur().lower == "const";
        ++i_;
        // "Dim a, b As Integer" leaves a and b pending until As, then gives both the type. An
        // initial value is allowed only when exactly one name is pending.
        std::size_t pending = 0;  // names waiting for the type that follows them
        do {
            DimVar v;
            v.name = name("a variable name", &v.pos);
            v.isConst = isConst;
            // "Dim m(3, 4)" gives rank 2 with bounds [3, 4]. "Dim s()" gives rank 1 with no
            // bounds, and "Dim s(,)" gives rank 2 with no bounds.
            if (at(Tok::LParen)) {
                // Dim a(10), m(3, 4), s(): upper bounds, or none for an empty array
                ++i_;
                v.rank = 1;
                if (!accept(Tok::RParen)) {
                    bool bare = at(Tok::Comma);
                    if (!bare) v.bounds.push_back(expr());
                    while (accept(Tok::Comma)) {
                        ++v.rank;
                        if (!bare) v.bounds.push_back(expr());
                    }
                    expect(Tok::RParen, "')' or ','");
                }
            }
            s->vars.push_back(std::move(v));
            ++pending;
            if (acceptWord("as")) {
                bool isNew = acceptWord("new");
                // After New, a "(" is read as constructor arguments rather than an array suffix.
                TypeName t = typeName(!isNew);
                // Applies the type to the names declared since the last As, counted back from the
                // end of vars.
                for (std::size_t k = s->vars.size() - pending; k < s->vars.size(); ++k) {
                    s->vars[k].type = t;
                    s->vars[k].isNew = isNew;
                }
                if (isNew) {
                    if (pending > 1) failAt(t.pos, "'As New' gives one variable its own object: declare them one by one");
                    if (accept(Tok::LParen)) s->vars.back().newArgs = argList();
                }
                if (at(Tok::Eq)) {
                    if (pending > 1) fail("an initial value needs a Dim of its own");
                    if (isNew) fail("a variable declared 'As New' takes no initial value");
                    ++i_;
                    s->vars.back().init = expr();
                }
                pending = 0;
            } else if (at(Tok::Eq)) {
                if (pending > 1) fail("an initial value needs a Dim of its own");
                ++i_;
                s->vars.back().init = expr();
                pending = 0;
            }
        } while (accept(Tok::Comma));
        // Names left pending at the end have neither a type nor a value, as in "Dim a, b" or the b
        // in "Dim a As Integer, b".
        if (pending) failAt(s->vars.back().pos, "'" + s->vars.back().name + "' needs a type ('As Type') or an initial value");
        // Checked after the whole list, so every name in a Const needs its own value.
        if (isConst)
            for (auto& v : s->vars)
                if (!v.init) failAt(v.pos, "a Const needs a value");
        return s;
    }

    // Each If, including each one-line If, counts one nesting level.
    StmtP ifStatement(bool oneLineOnly = false) {
        Nest nest(*this, "blocks");
        Pos p = cur().pos;
        ++i_;
        auto s = std::make_unique<Stmt>(StmtKind::If, p);
        ExprP cond = expr();
        expectWord("then");
        // Tokens after Then mean the one-line form. Each arm is a single statement, and an Else
        // arm has no cond. In "If a Then If b Then x = 1 Else y = 2" the inner If takes the Else,
        // because it checks for Else first.
        if (!atStatementEnd()) {
            // One-line If: If c Then stmt [Else stmt]
            IfArm arm;
            arm.cond = std::move(cond);
            arm.body.push_back(simpleStatement());
            s->arms.push_back(std::move(arm));
            if (acceptWord("else")) {
                IfArm e;
                e.body.push_back(simpleStatement());
                s->arms.push_back(std::move(e));
            }
            if (!oneLineOnly) endOfStatement();
            return s;
        }
        // A nested If inside a one-line If must itself be one-line.
        if (oneLineOnly) fail("a block If cannot follow 'Then' on the same line");
        endOfStatement();
        IfArm first;
        first.cond = std::move(cond);
        // Each arm's block stops at ElseIf, Else or End If, leaving that word for the loop below
        // to read.
        first.body = block({"elseif", "else", "end if"}, {"If", p, "End If"});
        s->arms.push_back(std::move(first));
        for (;;) {
            if (acceptWord("elseif")) {
                IfArm arm;
                arm.cond = expr();
                expectWord("then");
                endOfStatement();
                arm.body = block({"elseif", "else", "end if"}, {"If", p, "End If"});
                s->arms.push_back(std::move(arm));
                continue;
            }
            if (acceptWord("else")) {
                // "Else If" on one line would otherwise open a one-line If inside the Else arm.
                if (isWord("if")) fail("write 'ElseIf' as one word");
                endOfStatement();
                IfArm arm;
                arm.body = block({"end if"}, {"If", p, "End If"});
                s->arms.push_back(std::move(arm));
            }
            break;
        }
        expectWord("end");
        expectWord("if");
        endOfStatement();
        return s;
    }

    // The loop may count down with DownTo instead of To; Step is optional and stays null when it
    // is absent.
    StmtP forStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::For, cur().pos);
        ++i_;
        Pos vp;
        std::string v = name("a loop variable", &vp);
        s->target = std::make_unique<Expr>(ExprKind::Name, vp);
        s->target->text = v;
        if (acceptWord("as")) s->varType = typeName();
        expect(Tok::Eq, "'='");
        s->from = expr();
        if (acceptWord("downto")) s->downTo = true;
        else expectWord("to");
        s->to = expr();
        if (acceptWord("step")) s->step = expr();
        endOfStatement();
        s->body = block({"next"}, {"For", s->pos, "Next"});
        expectWord("next");
        // The variable after Next is optional; when present it must match the For variable,
        // ignoring case.
        if (at(Tok::Word)) {
            Pos np = cur().pos;
            std::string n = name("the loop variable");
            if (toLower(n) != toLower(v)) failAt(np, "'Next " + n + "' does not match 'For " + v + "'");
        }
        endOfStatement();
        return s;
    }

    StmtP whileStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::While, cur().pos);
        ++i_;
        s->value = expr();
        endOfStatement();
        s->body = block({"wend", "end while"}, {"While", s->pos, "Wend"});
        // The loop closes with either Wend or End While.
        if (!acceptWord("wend")) {
            expectWord("end");
            expectWord("while");
        }
        endOfStatement();
        return s;
    }

    StmtP doStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::Do, cur().pos);
        ++i_;
        // The condition may follow Do or Loop; each is optional, but both at once are rejected
        // below.
        if (acceptWord("while")) { s->pre = LoopCond::While; s->value = expr(); }
        else if (acceptWord("until")) { s->pre = LoopCond::Until; s->value = expr(); }
        endOfStatement();
        s->body = block({"loop"}, {"Do", s->pos, "Loop"});
        expectWord("loop");
        if (acceptWord("while")) { s->post = LoopCond::While; s->postCond = expr(); }
        else if (acceptWord("until")) { s->post = LoopCond::Until; s->postCond = expr(); }
        if (s->pre != LoopCond::None && s->post != LoopCond::None)
            failAt(s->postCond->pos, "a Do loop takes a condition at its start or at its end, not both");
        endOfStatement();
        return s;
    }

    // For Each x [As T] In expr ... Next
    StmtP forEachStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::ForEach, cur().pos);
        // Skips both For and Each, which statement() has already matched.
        i_ += 2;
        Pos vp;
        std::string v = name("a loop variable", &vp);
        s->target = std::make_unique<Expr>(ExprKind::Name, vp);
        s->target->text = v;
        if (acceptWord("as")) s->varType = typeName();
        expectWord("in");
        s->value = expr();
        endOfStatement();
        s->body = block({"next"}, {"For Each", s->pos, "Next"});
        expectWord("next");
        if (at(Tok::Word)) {
            Pos np = cur().pos;
            std::string n = name("the loop variable");
            if (toLower(n) != toLower(v)) failAt(np, "'Next " + n + "' does not match 'For Each " + v + "'");
        }
        endOfStatement();
        return s;
    }

    StmtP selectStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::Select, cur().pos);
        ++i_;
        expectWord("case");
        s->value = expr();
        endOfStatement();
        Opener open{"Select Case", s->pos, "End Select"};
        skipNewlines();
        // Each arm starts with Case; a statement before the first Case ends the loop and is
        // reported below.
        while (isWord("case")) {
            CaseArm arm;
            arm.pos = cur().pos;
            ++i_;
            if (acceptWord("else")) {
                // An arm with no tests is Case Else, so an empty back() means a Case Else came
                // earlier.
                if (!s->cases.empty() && s->cases.back().tests.empty()) failAt(arm.pos, "a second 'Case Else'");
            } else {
                if (!s->cases.empty() && s->cases.back().tests.empty()) failAt(arm.pos, "'Case' after 'Case Else'");
                do {
                    CaseTest t;
                    t.pos = cur().pos;
                    if (acceptWord("is")) {
                        // The first relational token that matches is taken; "Case Is" without one
                        // is an error.
                        static const std::pair<Tok, Op> rel[] = {{Tok::Eq, Op::Eq}, {Tok::Ne, Op::Ne}, {Tok::Lt, Op::Lt},
                                                                 {Tok::Gt, Op::Gt}, {Tok::Le, Op::Le}, {Tok::Ge, Op::Ge}};
                        bool found = false;
                        for (auto& [tok, op] : rel)
                            if (!found && accept(tok)) {
                                t.op = op;
                                found = true;
                            }
                        if (!found) fail("expected a comparison after 'Case Is', found " + shown());
                        t.kind = CaseTest::Is;
                        t.a = expr();
                    } else {
                        t.a = expr();
                        // "Case 1 To 5" gives a Range test with both bounds; a single value leaves
                        // b empty.
                        if (acceptWord("to")) {
                            t.kind = CaseTest::Range;
                            t.b = expr();
                        }
                    }
                    arm.tests.push_back(std::move(t));
                } while (accept(Tok::Comma));
            }
            endOfStatement();
            // Each arm runs until the next Case or End Select, and the while loop reads that word.
            arm.body = block({"case", "end select"}, open);
            s->cases.push_back(std::move(arm));
        }
        if (!isWord("end")) {
            if (at(Tok::End)) fail("the Select Case at line " + std::to_string(s->pos.line) + " is not closed: 'End Select' is missing");
            fail("expected 'Case' or 'End Select', found " + shown());
        }
        expectWord("end");
        expectWord("select");
        endOfStatement();
        return s;
    }

    StmtP tryStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::Try, cur().pos);
        ++i_;
        endOfStatement();
        // Catch arms are optional and may repeat; "Try ... End Try" with neither Catch nor Finally
        // is accepted.
        s->body = block({"catch", "finally", "end try"}, {"Try", s->pos, "End Try"});
        while (isWord("catch")) {
            CatchArm c;
            c.pos = cur().pos;
            ++i_;
            if (!atStatementEnd()) {
                // The exception variable and its type are both optional; a bare Catch leaves var
                // empty.
                c.var = name("an exception variable", &c.varPos);
                if (acceptWord("as")) c.type = typeName();
            }
            endOfStatement();
            c.body = block({"catch", "finally", "end try"}, {"Try", s->pos, "End Try"});
            s->catches.push_back(std::move(c));
        }
        if (acceptWord("finally")) {
            endOfStatement();
            // hasFinally is set separately because an empty Finally block still counts as present.
            s->hasFinally = true;
            s->finally = block({"end try"}, {"Try", s->pos, "End Try"});
        }
        expectWord("end");
        expectWord("try");
        endOfStatement();
        return s;
    }

    // --- expressions, loosest first
    ExprP expr() {
        // Counted here as well, so parentheses, which come back through expr() from primary(),
        // also use up nesting depth.
        Nest n(*this, "expressions");
        return level(0);
    }

    ExprP binary(Op op, Pos p, ExprP l, ExprP r) {
        auto e = std::make_unique<Expr>(ExprKind::Binary, p);
        e->op = op;
        e->lhs = std::move(l);
        e->rhs = std::move(r);
        return e;
    }

    // Binary operators by level, loosest first; "Not" sits between And and
    // the comparisons, unary minus and ^ below the last level.
    struct Spelling {
        Tok tok;
        const char* word;  // for Tok::Word
        Op op;
    };
    static const std::vector<std::vector<Spelling>>& levels() {
        static const std::vector<std::vector<Spelling>> table = {
            {{Tok::Word, "or", Op::Or}, {Tok::Word, "xor", Op::Xor}},
            {{Tok::Word, "and", Op::And}},
            {},  // Not
            {{Tok::Eq, nullptr, Op::Eq}, {Tok::Ne, nullptr, Op::Ne}, {Tok::Lt, nullptr, Op::Lt},
             {Tok::Gt, nullptr, Op::Gt}, {Tok::Le, nullptr, Op::Le}, {Tok::Ge, nullptr, Op::Ge},
             {Tok::Word, "is", Op::Is}},
            {{Tok::Amp, nullptr, Op::Concat}},
            {{Tok::Plus, nullptr, Op::Add}, {Tok::Minus, nullptr, Op::Sub}},
            {{Tok::Word, "mod", Op::Mod}},
            {{Tok::Backslash, nullptr, Op::IntDiv}},
            {{Tok::Star, nullptr, Op::Mul}, {Tok::Slash, nullptr, Op::Div}},
        };
        return table;
    }
    static constexpr std::size_t kNotLevel = 2;

    // Each level parses the tighter level for its operands, then loops, which makes the operators
    // left-associative: "a - b - c" gives Sub(Sub(a, b), c).
    ExprP level(std::size_t n) {
        if (n == levels().size()) return negExpr();
        if (n == kNotLevel) {
            Pos p = cur().pos;
            // Not recurses at its own level, so "Not Not x" nests. Its operand covers the
            // comparisons but not And, so "Not a = b" is Not(a = b), and "Not a And b" is And(Not
            // a, b).
            if (!acceptWord("not")) return level(n + 1);
            Nest nest(*this, "expressions");
            auto e = std::make_unique<Expr>(ExprKind::Unary, p);
            e->op = Op::Not;
            e->lhs = level(n);
            return e;
        }
        ExprP l = level(n + 1);
        for (;;) {
            const Spelling* hit = nullptr;
            for (const Spelling& s : levels()[n])
                if (at(s.tok) && (!s.word || cur().lower == s.word)) hit = &s;
            if (!hit) return l;
            Pos p = cur().pos;
            ++i_;
            l = binary(hit->op, p, std::move(l), level(n + 1));
        }
    }

    // Unary minus binds looser than ^: -2 ^ 2 is -4.
    ExprP negExpr() {
        // Each leading sign counts one nesting level. A unary plus builds no node and simply
        // parses what follows.
        Pos p = cur().pos;
        if (at(Tok::Minus) || at(Tok::Plus)) {
            Nest nest(*this, "expressions");
            if (accept(Tok::Minus)) return negate(p, negExpr());
            ++i_;
            return negExpr();
        }
        return powExpr();
    }
    ExprP negate(Pos p, ExprP x) {
        auto e = std::make_unique<Expr>(ExprKind::Unary, p);
        e->op = Op::Neg;
        e->lhs = std::move(x);
        return e;
    }
    // The loop makes ^ left-associative: "2 ^ 3 ^ 2" gives Pow(Pow(2, 3), 2).
    ExprP powExpr() {
        ExprP l = postfix();
        for (;;) {
            Pos p = cur().pos;
            if (!accept(Tok::Caret)) return l;
            // The right operand may carry its own sign: "2 ^ -1" gives Pow(2, Neg(1)).
            l = binary(Op::Pow, p, std::move(l), powOperand());
        }
    }
    ExprP powOperand() {
        Pos p = cur().pos;
        if (at(Tok::Minus) || at(Tok::Plus)) {
            Nest nest(*this, "expressions");
            if (accept(Tok::Minus)) return negate(p, powOperand());
            ++i_;
            return powOperand();
        }
        return postfix();
    }

    // "()" gives an empty list; otherwise the list holds comma-separated expressions up to the
    // closing parenthesis.
    std::vector<ExprP> argList() {  // after '('
        std::vector<ExprP> args;
        if (accept(Tok::RParen)) return args;
        do args.push_back(expr());
        while (accept(Tok::Comma));
        expect(Tok::RParen, "')' or ','");
        return args;
    }

    ExprP postfix() {
        ExprP e = primary();
        for (;;) {
            if (at(Tok::Dot)) {
                ++i_;
                Pos p = cur().pos;
                // Any word, reserved or not, is accepted as the member name after the dot.
                if (!at(Tok::Word)) fail("expected a method name after '.', found " + shown());
                auto m = std::make_unique<Expr>(ExprKind::Member, p);
                m->text = t_[i_++].text;
                m->lhs = std::move(e);
                e = std::move(m);
            } else if (at(Tok::LParen) && (e->kind == ExprKind::Name || e->kind == ExprKind::Member ||
                                           (e->kind == ExprKind::Call && e->parens))) {
                ++i_;
                auto c = std::make_unique<Expr>(ExprKind::Call, e->pos);
                c->parens = true;
                c->args = argList();
                c->lhs = std::move(e);
                e = std::move(c);
            } else {
                return e;
            }
        }
    }

    ExprP primary() {
        const Token& t = cur();
        Pos p = t.pos;
        switch (t.kind) {
        case Tok::Integer:
        case Tok::Real:
        case Tok::String: {
            // All three value fields are copied whatever the kind; only the field that matches the
            // kind is meaningful.
            auto e = std::make_unique<Expr>(
                t.kind == Tok::Integer ? ExprKind::Integer : t.kind == Tok::Real ? ExprKind::Real : ExprKind::String, p);
            e->ival = t.ival;
            e->rval = t.rval;
            e->text = t.text;
            ++i_;
            return e;
        }
        case Tok::LParen: {
            ++i_;
            // Returns the inner expression itself; this branch adds no node for the parentheses.
            ExprP e = expr();
            expect(Tok::RParen, "')'");
            return e;
        }
        case Tok::Word: {
            const std::string& w = t.lower;
            if (w == "true" || w == "false") {
                auto e = std::make_unique<Expr>(ExprKind::Boolean, p);
                e->bval = w == "true";
                ++i_;
                return e;
            }
            if (w == "nil") {
                ++i_;
                return std::make_unique<Expr>(ExprKind::Nil, p);
            }
            if (w == "new") {
                ++i_;
                // The New node takes its position from the class name, which follows the New
                // keyword.
                auto e = std::make_unique<Expr>(ExprKind::New, cur().pos);
                e->text = name("a class name");
                if (accept(Tok::LParen)) {
                    e->parens = true;
                    e->args = argList();
                }
                return e;
            }
            // Reserved words other than True, False, Nil and New cannot be operands, so "x = Mod"
            // fails here.
            if (isReservedWord(w)) fail("expected an expression, found '" + t.text + "'");
            auto e = std::make_unique<Expr>(ExprKind::Name, p);
            e->text = t.text;
            ++i_;
            return e;
        }
        default:
            fail("expected an expression, found " + shown());
        }
    }

    // The tokens being parsed, the cursor into them, and the current nesting depth that every Nest
    // shares.
    std::vector<Token> t_;
    std::size_t i_ = 0;
    int depth_ = 0;
};

} // namespace

// Any CompileError reaches the caller.
Program parseProgram(std::string_view src) { return Parser(lex(src)).program(); }

// Returns null when the text is not exactly one expression, or when lexing or parsing throws a
// CompileError.
ExprP parseExpressionOnly(std::string_view src) {
    try {
        return Parser(lex(src)).onlyExpression();
    } catch (const CompileError&) {
        return nullptr;
    }
}

} // namespace basic
