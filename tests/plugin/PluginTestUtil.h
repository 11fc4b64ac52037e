// Loading the plugin into a stand-in host and calling it by declaration.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Runtime.h"

namespace kvtest {

inline std::unique_ptr<host::Runtime> loadPlugin(double version = 2026.0) {
    auto rt = std::make_unique<host::Runtime>(version);
    std::string error;
    EXPECT_TRUE(rt->load(KV_PLUGIN_PATH, error)) << error;
    return rt;
}

// The runtime every test of one executable shares (the plugin's settings are
// process-wide anyway).
inline host::Runtime& shared() {
    static std::unique_ptr<host::Runtime> rt = loadPlugin();
    return *rt;
}

inline const host::MethodInfo* findMethod(const host::Runtime& rt, std::string_view cls, std::string_view decl) {
    const host::ClassInfo* c = rt.findClass(cls);
    if (!c) return nullptr;
    for (const auto& m : c->methods)
        if (m.declaration == decl) return &m;
    return nullptr;
}

inline const host::MethodInfo* findGlobal(const host::Runtime& rt, std::string_view decl) {
    for (const host::MethodInfo* m : rt.globals())
        if (m->declaration == decl) return m;
    return nullptr;
}

// Calls a class method (cls non-empty) or a global method by its declaration
// text; fails the test when it is not registered.
inline host::CallResult call(host::Runtime& rt, std::string_view cls, std::string_view decl,
                             const host::ObjRef& receiver, std::vector<host::Value> args = {}) {
    const host::MethodInfo* m = cls.empty() ? findGlobal(rt, decl) : findMethod(rt, cls, decl);
    if (!m) {
        ADD_FAILURE() << "not registered: " << cls << " " << decl;
        return {};
    }
    return rt.call(*m, receiver, args);
}

inline std::string exceptionName(const host::CallResult& r) {
    return r.exception ? r.exception.cls()->name : std::string();
}

inline host::Value str(host::Runtime& rt, std::string_view s) { return host::Value::string(rt.newString(s)); }

} // namespace kvtest
