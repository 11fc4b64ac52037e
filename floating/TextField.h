// Scanning of plain texts for the text readers of polynomials, matrices and
// complex values: numbered fields at a delimiter, syntax tests for integer,
// decimal, real and fraction texts, and the splitting of fraction and complex
// texts. Syntax only; the number classes read the pieces.
//
// Texts end at their first NUL (or at the end of the view). Positions count
// from 0, field numbers from 1. Blank means the space character only.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// First position >= start holding c; false for an empty text or c = NUL.
bool findChar(std::string_view text, char c, std::size_t start, std::size_t& pos);
// First position >= start where the whole delimiter occurs.
bool findText(std::string_view text, std::string_view delim, std::size_t start, std::size_t& pos);

// Number of fields, at least 1. An occurrence of the delimiter counts only
// when the search for it starts before length - delimiter length, so
// '1,2,' has 3 fields (the last empty), 'a,,' has 2 and "," has 1.
int countFields(std::string_view text, std::string_view delim);
// The n-th field; empty when it does not exist or n < 1. A text with one
// field gives the whole text for every n >= 1.
std::string getField(std::string_view text, std::string_view delim, int n);

// Non-empty, first character a sign or a digit, the rest digits ("-" passes).
bool isIntegerText(std::string_view text);
// Blanks dropped: integer part and fraction part around at most one ".",
// either may be empty but not both ("5.", ".5", "-." pass; "." fails).
bool isDecimalText(std::string_view text);
// Case-insensitive, blanks dropped: a decimal text, optionally "e" and an
// integer exponent ('1.5E-3' passes; "e5", "1e" fail).
bool isRealText(std::string_view text);
// Blanks dropped: a real text, optionally "/" and a real text.
bool isFractionText(std::string_view text);

// Numerator and denominator texts (defaults "0" and "1"), blanks dropped.
// On failure the outputs hold what was assigned before the failing test.
bool splitFractionText(std::string_view text, std::string& num, std::string& den);
// Real and imaginary texts (defaults '0/1') of "re, im" after dropping
// blanks, "(", ")" and "+"; each part must be a fraction text.
bool splitComplexText(std::string_view text, std::string& re, std::string& im);

} // namespace kv
