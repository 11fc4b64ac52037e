// BigFraction and BigPoly objects in the stand-in host.
#pragma once
#include <string>

#include "plugin/PluginTestUtil.h"

namespace kvtest {

inline host::Runtime& rt() { return shared(); }

inline host::ObjRef fromText(const char* cls, const std::string& text) {
    host::ObjRef o = rt().newObject(rt().findClass(cls));
    auto r = call(rt(), cls, "Constructor(inputString As String)", o, {str(rt(), text)});
    EXPECT_FALSE(r.exception) << cls << " " << text;
    return o;
}
inline host::ObjRef frac(const std::string& text) { return fromText("BigFraction", text); }
inline host::ObjRef poly(const std::string& text) { return fromText("BigPoly", text); }
inline host::ObjRef bigInt(const std::string& text) { return fromText("BigInteger", text); }

// Str of an object; "<nil>" for nil.
inline std::string textOf(const host::ObjRef& o) {
    if (!o) return "<nil>";
    return std::string(call(rt(), o.cls()->name, "Str() As String", o).value.str.bytes());
}
inline std::string textOf(const host::CallResult& r) { return textOf(r.value.obj); }

// The 1×2^k matrix of ones, by column augmentation rather than a long text
// (reading a text field by field costs time quadratic in its length).
inline host::ObjRef wideRow(int k) {
    host::ObjRef m = fromText("BigMatrix", "1");
    for (int i = 0; i < k; ++i)
        m = call(rt(), "BigMatrix", "ColumnAugment(y As BigMatrix) As BigMatrix", m, {host::Value::object(m)}).value.obj;
    return m;
}

} // namespace kvtest
