// The number texts of radix conversion that need floating arithmetic: the
// exponent forms ("1.01b^11", "1.5e3"), ratios ("1/3") and Gray code (base 1).
// Same conventions as integer/Radix.h: malloc'ed result, empty means failure.
#pragma once
#include <cstdint>

namespace kv {

// Any number text: a ratio, an exponent form or a plain number.
char* ConvertBase(const char* text, std::int32_t baseTo, std::int32_t baseFrom,
                  std::int32_t numPlaces, bool toUpperCase);
// "p/q" as a number in baseTo with numPlaces places.
char* ConvertRatioText(const char* text, std::int32_t baseTo, std::int32_t baseFrom,
                       std::int32_t numPlaces, bool toUpperCase);
// ConvertBase with base 1 meaning reflected binary Gray code (non-negative
// integers only).
char* ConvertWithGray(const char* text, std::int32_t baseTo, std::int32_t baseFrom,
                      std::int32_t numPlaces, bool toUpperCase);

} // namespace kv
