// Tokens of a kvbasic program. Keywords and names are case-insensitive, so
// every word carries its lower-case spelling for comparisons.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace basic {

struct Pos {
    int line = 0;
    int col = 0;
};

// A syntax or name error: reported as FILE:LINE:COL and exit status 2.
struct CompileError : std::runtime_error {
    Pos pos;
    std::vector<std::string> notes;  // printed after the offending line
    bool atEnd = false;              // the text ended inside a construct (the prompt reads on)
    CompileError(Pos p, const std::string& msg, std::vector<std::string> n = {})
        : std::runtime_error(msg), pos(p), notes(std::move(n)) {}
};

enum class Tok : std::uint8_t {
    End, Newline, Word, Integer, Real, String,
    LParen, RParen, Comma, Dot,
    Eq, Ne, Lt, Gt, Le, Ge,
    Plus, Minus, Star, Slash, Backslash, Caret,
    PlusEq, MinusEq, StarEq, SlashEq,
    Amp, Semicolon, AmpEq,
};

struct Token {
    Tok kind = Tok::End;
    Pos pos;
    std::string text;     // as written (words), or the decoded string literal
    std::string lower;    // words only
    std::uint64_t ival = 0;
    double rval = 0;
};

std::vector<Token> lex(std::string_view src);
std::string toLower(std::string_view s);
const char* tokName(Tok t);

} // namespace basic
