/*
 * Turns source text into a flat vector of tokens that always ends in Newline and then End.
 * Lexer::run looks at the current character and hands over to word, number, radixNumber, string or
 * symbol; each consumes its characters, advances i_ and appends one token. Whitespace, comments
 * (', // and Rem) and line continuations give no token. line_ and lineStart_ track the current
 * line, so here() gives a 1-based line and column for every token and error. A colon also becomes
 * a Newline, so statements split by colons reach the parser as if on separate lines.
 */
#include "basic/Lexer.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace basic {

// Each byte goes through std::tolower as an unsigned char, since passing a negative char would be
// undefined; bytes above 127 are passed through that call like any other.
std::string toLower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// These are the names error messages use for token kinds; "?" is returned only for a value outside
// the enum.
const char* tokName(Tok t) {
    switch (t) {
    case Tok::End: return "end of text";
    case Tok::Newline: return "end of line";
    case Tok::Word: return "name";
    case Tok::Integer: return "integer";
    case Tok::Real: return "number";
    case Tok::String: return "string";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::Comma: return "','";
    case Tok::Dot: return "'.'";
    case Tok::Eq: return "'='";
    case Tok::Ne: return "'<>'";
    case Tok::Lt: return "'<'";
    case Tok::Gt: return "'>'";
    case Tok::Le: return "'<='";
    case Tok::Ge: return "'>='";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Backslash: return "'\\'";
    case Tok::Caret: return "'^'";
    case Tok::PlusEq: return "'+='";
    case Tok::MinusEq: return "'-='";
    case Tok::StarEq: return "'*='";
    case Tok::SlashEq: return "'/='";
    case Tok::Amp: return "'&'";
    case Tok::Semicolon: return "';'";
    case Tok::AmpEq: return "'&='";
    }
    return "?";
}

namespace {

bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Lexer {
public:
    explicit Lexer(std::string_view s) : src_(s) {}

    // The reserve guesses about one token per three characters, capped at 65536. Order matters in
    // the loop: comments are tested before symbol so that "//" is never two Slash tokens, and a
    // lone '_' is tried as a continuation before word.
    std::vector<Token> run() {
        out_.reserve(std::min<std::size_t>(src_.size() / 3 + 8, 1 << 16));
        while (i_ < src_.size()) {
            char c = src_[i_];
            if (c == ' ' || c == '\t' || c == '\r') { ++i_; continue; }
            if (c == '\n') { newline(); continue; }
            if (c == '\'' || (c == '/' && peek(1) == '/')) { skipComment(); continue; }
            // If continuation() refuses, the '_' falls through to word, which reads it as a
            // one-character name.
            if (c == '_' && !isWordChar(peek(1)) && continuation()) continue;
            Pos p = here();
            if (isWordStart(c)) { word(p); continue; }
            if (std::isdigit(static_cast<unsigned char>(c)) ||
                (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1))))) { number(p); continue; }
            // peek(1) must be non-zero because strchr also finds the string's terminating '\0'.
            // Any '&' without h, b or o after it is concatenation or &=.
            if (c == '&' && peek(1) && std::strchr("hHbBoO", peek(1))) { radixNumber(p); continue; }
            if (c == '"') { string(p); continue; }
            symbol(p);
        }
        Token t;
        t.kind = Tok::Newline;
        t.pos = here();
        // A final Newline is added only when the text did not already end with one, so the last
        // statement is always closed exactly once.
        if (out_.empty() || out_.back().kind != Tok::Newline) out_.push_back(t);
        t.kind = Tok::End;
        out_.push_back(t);
        // out_ is moved out, so run can be called only once per Lexer.
        return std::move(out_);
    }

private:
    char peek(std::size_t k) const { return i_ + k < src_.size() ? src_[i_ + k] : '\0'; }
    // Columns count from 1 at lineStart_.
    Pos here() const { return {line_, static_cast<int>(i_ - lineStart_) + 1}; }

    // The Newline token gets the position of the line it ends; line_ moves on afterwards.
    void newline() {
        Token t;
        t.kind = Tok::Newline;
        t.pos = here();
        out_.push_back(t);
        ++i_;
        ++line_;
        lineStart_ = i_;
    }

    void skipComment() {
        while (i_ < src_.size() && src_[i_] != '\n') ++i_;
    }

    // " _" at the end of a line (a comment may follow) joins the next line.
    bool continuation() {
        // Only a '_' at the start of a line or after whitespace qualifies; after ')' or another
        // symbol it is not a continuation.
        if (i_ > lineStart_ && !std::isspace(static_cast<unsigned char>(src_[i_ - 1]))) return false;
        std::size_t j = i_ + 1;
        while (j < src_.size() && (src_[j] == ' ' || src_[j] == '\t' || src_[j] == '\r')) ++j;
        bool comment = j < src_.size() && (src_[j] == '\'' || (src_[j] == '/' && j + 1 < src_.size() && src_[j + 1] == '/'));
        if (comment) while (j < src_.size() && src_[j] != '\n') ++j;
        // Only blanks and an optional comment may follow the '_'. On success i_ moves past the
        // newline without emitting a Newline token, which joins the two lines.
        if (j < src_.size() && src_[j] != '\n') return false;
        // At the end of the text there is no newline to skip, so i_ stops at the end.
        i_ = j < src_.size() ? j + 1 : j;
        ++line_;
        lineStart_ = i_;
        return true;
    }

    void word(Pos p) {
        std::size_t b = i_;
        while (i_ < src_.size() && isWordChar(src_[i_])) ++i_;
        Token t;
        t.kind = Tok::Word;
        t.pos = p;
        t.text = std::string(src_.substr(b, i_ - b));
        t.lower = toLower(t.text);
        // The whole word is read first, so Rem starts a comment only as a word of its own; Remark
        // stays a name.
        if (t.lower == "rem") { skipComment(); return; }
        out_.push_back(std::move(t));
    }

    // A number is read as digits, an optional fraction, and an exponent only when a digit follows
    // e, e+ or e-. Any word character directly after it throws, as in 12ab or 1e. Integers are
    // unsigned 64-bit with no sign, because a minus sign is its own token.
    void number(Pos p) {
        std::size_t b = i_;
        bool real = false;
        while (std::isdigit(static_cast<unsigned char>(peek(0)))) ++i_;
        if (peek(0) == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
            real = true;
            ++i_;
            while (std::isdigit(static_cast<unsigned char>(peek(0)))) ++i_;
        } else if (peek(0) == '.' && !isWordStart(peek(1))) {
            real = true;  // "1." is a real; "x.Method" is not ours to take
            ++i_;
        }
        if ((peek(0) == 'e' || peek(0) == 'E') &&
            (std::isdigit(static_cast<unsigned char>(peek(1))) ||
             ((peek(1) == '+' || peek(1) == '-') && std::isdigit(static_cast<unsigned char>(peek(2)))))) {
            real = true;
            // Skips the e and either the sign or the first exponent digit.
            i_ += 2;
            while (std::isdigit(static_cast<unsigned char>(peek(0)))) ++i_;
        }
        if (isWordChar(peek(0))) throw CompileError(here(), "malformed number");
        std::string text(src_.substr(b, i_ - b));
        Token t;
        t.pos = p;
        t.text = text;
        if (!real) {
            errno = 0;
            unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
            // ERANGE means the value is above the largest unsigned 64-bit integer, and the message
            // points to BigInteger instead.
            if (errno == ERANGE)
                throw CompileError(p, "the number " + text + " does not fit a 64-bit integer: write New BigInteger(\"" +
                                          text + "\")");
            t.ival = v;
        }
        t.kind = real ? Tok::Real : Tok::Integer;
        if (real) t.rval = std::strtod(text.c_str(), nullptr);
        out_.push_back(std::move(t));
    }

    // &hFF, &b101, &o17
    void radixNumber(Pos p) {
        // Digits are collected with isxdigit for every base and then checked by strtoull. For
        // &b102 the digits read are 102, strtoull stops at the 2, *end is non-zero, and malformed
        // number is thrown. &h with no digits also throws.
        char r = static_cast<char>(std::tolower(static_cast<unsigned char>(peek(1))));
        int base = r == 'h' ? 16 : r == 'b' ? 2 : 8;
        std::size_t start = i_;
        i_ += 2;
        std::size_t b = i_;
        while (std::isxdigit(static_cast<unsigned char>(peek(0)))) ++i_;
        std::string digits(src_.substr(b, i_ - b));
        char* end = nullptr;
        errno = 0;
        unsigned long long v = std::strtoull(digits.c_str(), &end, base);
        if (digits.empty() || *end || errno == ERANGE || isWordChar(peek(0)))
            throw CompileError(p, "malformed number");
        Token t;
        t.kind = Tok::Integer;
        t.pos = p;
        // The token text keeps the prefix as written, such as &hFF.
        t.text = std::string(src_.substr(start, i_ - start));
        t.ival = v;
        out_.push_back(std::move(t));
    }

    // A string must close on its own line. A doubled quote stands for one quote character, and no
    // other escape exists, so text holds the decoded bytes.
    void string(Pos p) {
        ++i_;
        std::string s;
        for (;;) {
            if (i_ >= src_.size() || src_[i_] == '\n') throw CompileError(p, "string not closed on its line");
            char c = src_[i_++];
            if (c == '"') {
                if (peek(0) == '"') { s += '"'; ++i_; continue; }
                break;
            }
            s += c;
        }
        Token t;
        t.kind = Tok::String;
        t.pos = p;
        t.text = std::move(s);
        out_.push_back(std::move(t));
    }

    // Two-character operators are chosen by looking one character ahead. For '<' followed by '>'
    // the token is Ne, followed by '=' it is Le, and otherwise Lt. len says how many characters
    // the token takes, and text keeps them as written.
    void symbol(Pos p) {
        char c = src_[i_];
        char n = peek(1);
        Tok k;
        int len = 1;
        switch (c) {
        case '(': k = Tok::LParen; break;
        case ')': k = Tok::RParen; break;
        case ',': k = Tok::Comma; break;
        case '.': k = Tok::Dot; break;
        case ':': k = Tok::Newline; break;  // a statement separator, like a line end
        case '=': k = Tok::Eq; break;
        case '<':
            k = n == '>' ? Tok::Ne : n == '=' ? Tok::Le : Tok::Lt;
            len = k == Tok::Lt ? 1 : 2;
            break;
        case '>':
            k = n == '=' ? Tok::Ge : Tok::Gt;
            len = k == Tok::Ge ? 2 : 1;
            break;
        case '+': k = n == '=' ? Tok::PlusEq : Tok::Plus; len = n == '=' ? 2 : 1; break;
        case '-': k = n == '=' ? Tok::MinusEq : Tok::Minus; len = n == '=' ? 2 : 1; break;
        case '*': k = n == '=' ? Tok::StarEq : Tok::Star; len = n == '=' ? 2 : 1; break;
        case '/': k = n == '=' ? Tok::SlashEq : Tok::Slash; len = n == '=' ? 2 : 1; break;
        case '\\': k = Tok::Backslash; break;
        case '^': k = Tok::Caret; break;
        case '&': k = n == '=' ? Tok::AmpEq : Tok::Amp; len = n == '=' ? 2 : 1; break;
        case ';': k = Tok::Semicolon; break;
        default: {
            // A byte that is not printable is shown as \x with two hex digits so the message stays
            // readable.
            std::string shown = std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "\\x" + hex(c);
            throw CompileError(p, "unexpected character '" + shown + "'");
        }
        }
        Token t;
        t.kind = k;
        t.pos = p;
        t.text = std::string(src_.substr(i_, len));
        i_ += len;
        out_.push_back(std::move(t));
    }

    // Splits the byte into its high and low four bits; the byte 0x1b gives "1b".
    static std::string hex(char c) {
        static const char* d = "0123456789abcdef";
        unsigned char u = static_cast<unsigned char>(c);
        return {d[u >> 4], d[u & 15]};
    }

    // Only a view is held, so the source text must outlive the Lexer; lex finishes with it before
    // returning.
    std::string_view src_;
    std::size_t i_ = 0;
    // The offset of the first character of the current line.
    std::size_t lineStart_ = 0;
    int line_ = 1;
    std::vector<Token> out_;
};

} // namespace

std::vector<Token> lex(std::string_view src) { return Lexer(src).run(); }

} // namespace basic
