// Number texts between bases 2 to 65536. Integer digits of more than a few
// places go through a BigInteger (linear for the powers of two, a few full
// products and quotients for other bases); short ones and the digits after a
// point are worked digit by digit on the text. A digit is '0'-'9', a letter
// for 10 to 35, or its decimal value in angle brackets ("<36>", up to
// "<65535>").
// Every function returns a malloc'ed NUL-terminated text the caller frees;
// the empty text means failure. The forms that need floating arithmetic
// (exponents, ratios, Gray code) live in floating/Radix.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

constexpr std::int32_t kMinRadix = 2;
constexpr std::int32_t kMaxRadix = 65536;

// Plain number text: optional '-', digits, optional '.' and fraction digits.
// numPlaces fraction digits in baseTo, rounded; letters lower-cased unless
// toUpperCase. Equal bases give the text back unchanged.
char* ConvertNumberText(const char* text, std::int32_t baseTo, std::int32_t baseFrom,
                        std::int32_t numPlaces, bool toUpperCase);
// An unsigned digit string; carry 1 adds one unit before converting.
char* ConvertIntegerDigits(const char* digits, std::int32_t baseTo, std::int32_t baseFrom,
                           int carry);
// The digits after a '.': gives "." and at most numPlaces digits (trailing
// zeros dropped); carry is 1 when the rounding reached the integer part.
char* ConvertFractionDigits(const char* digits, std::int32_t baseTo, std::int32_t baseFrom,
                            std::int32_t numPlaces, int& carry);

// Shared pieces for the floating forms.
namespace radix {
bool ValidBase(std::int32_t b);
// Reads n characters of digits, each below base; false on anything else.
bool ReadDigits(const char* s, std::size_t n, std::uint32_t base, std::vector<std::uint16_t>& out);
void AppendDigit(std::string& out, std::uint32_t value, std::uint32_t base);
std::string StripWhiteSpace(const char* text);
void LowerCase(std::string& s);
char* ToBuffer(const std::string& s);  // malloc'ed copy
char* Failure();                         // malloc'ed ""
} // namespace radix

} // namespace kv
