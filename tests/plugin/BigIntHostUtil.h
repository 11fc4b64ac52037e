// BigInteger objects in the stand-in host, for through-host tests.
#pragma once
#include <random>
#include <string>

#include "PluginTestUtil.h"

namespace kvtest {

inline host::Runtime& rt() { return shared(); }

// A BigInteger read from decimal text; the test fails when the text is refused.
inline host::ObjRef big(const std::string& text) {
    host::ObjRef o = rt().newObject(rt().findClass("BigInteger"));
    auto r = call(rt(), "BigInteger", "Constructor(inputString As String)", o, {str(rt(), text)});
    EXPECT_FALSE(r.exception) << text;
    return o;
}

// Decimal text of a BigInteger object; "<nil>" for nil.
inline std::string textOf(const host::ObjRef& o) {
    if (!o) return "<nil>";
    return std::string(call(rt(), "BigInteger", "Str() As String", o).value.str.bytes());
}

// A random signed decimal of exactly `digits` digits.
inline std::string randomDecimal(std::mt19937_64& rng, int digits) {
    std::string s = rng() % 2 ? "-" : "";
    s += char('1' + rng() % 9);
    for (int i = 1; i < digits; ++i) s += char('0' + rng() % 10);
    return s;
}

} // namespace kvtest
