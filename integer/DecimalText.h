// Decimal number text with a point and an exponent ("-12.5e3"), as both the
// integer reader (text with an exponent) and the floating reader take it.
#pragma once
#include <cstdint>
#include <string>

#include "integer/BigInteger.h"

namespace kv {

// value = (negative ? -1 : 1) * digits * 10^exponent.
struct DecimalParts {
    bool negative = false;
    std::string digits;         // the mantissa's digits with the point taken out
    std::int64_t exponent = 0;  // written exponent minus the digits after the point
};

// The syntax: an optional sign; digits with at most one point among them and
// at least one digit; optionally 'e' or 'E', an optional sign and one or more
// digits. Nothing else, no spaces. The whole exponent is read; one beyond
// 10^15 in size is held at that bound (far outside every usable range).
bool SplitDecimalText(const char* text, DecimalParts& out);

// r := the value of such a text cut toward zero, exactly. False with r = 0
// when the syntax does not hold; SizeError when the value cannot be held.
bool ParseDecimalWithExponent(BigInteger& r, const char* text);

} // namespace kv
