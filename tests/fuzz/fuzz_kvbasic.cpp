// kvbasic's front end on arbitrary text: lexing, parsing and compiling must
// end in a program or a CompileError, never a crash, a sanitizer report or a
// hang. Programs are compiled, not run (a loop may legitimately never end).
// The plugin to compile against comes from KV_PLUGIN.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "basic/Compiler.h"
#include "basic/Parser.h"

namespace {

host::Runtime& runtime() {
    static host::Runtime* rt = [] {
        auto* r = new host::Runtime();
        const char* path = std::getenv("KV_PLUGIN");
        std::string why;
        if (!path || !r->load(path, why)) {
            std::fprintf(stderr, "fuzz_kvbasic: set KV_PLUGIN to a plugin to load (%s)\n", why.c_str());
            std::abort();
        }
        return r;
    }();
    return *rt;
}

void compile(std::string_view text, bool prompt) {
    basic::Session session(runtime());
    try {
        basic::ast::Program prog = basic::parseProgram(text);
        basic::compileProgram(session, prog, basic::CompileOptions{prompt});
    } catch (const basic::CompileError&) {
        if (!prompt) return;
        // The prompt's second reading: a bare expression.
        basic::ast::ExprP x = basic::parseExpressionOnly(text);
        (void)x;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    compile(text, false);
    // The prompt reads what a person types: a line or a few. Longer texts
    // there only repeat what the file reading already covered, at twice the cost.
    if (size <= 256) compile(text, true);
    return 0;
}
