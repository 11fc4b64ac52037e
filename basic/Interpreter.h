// Runs programs on the stand-in host: compiles a text, runs it, reports
// errors the way the command line promises (status 0, 1 or 2).
#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "basic/Compiler.h"

namespace basic {

enum ExitStatus { kOk = 0, kUncaught = 1, kCompileError = 2 };

inline constexpr const char* kVersion = "kvbasic 0.2";

// Reads one line for the prompt (without or with its newline); false at the end.
using LineReader = std::function<bool(const char* prompt, std::string& line)>;

class Interpreter {
public:
    Interpreter(std::FILE* out, std::FILE* err);
    ~Interpreter();

    bool loadPlugin(const std::string& path, std::string& error);
    host::Runtime& runtime() { return *rt_; }
    // What Args() gives the program.
    void setArgs(std::vector<std::string> args) { machine_->args = std::move(args); }
    void setInput(std::FILE* in) { machine_->in = in; }

    // fileName appears in error reports.
    int run(std::string_view source, const std::string& fileName);

    // The interactive prompt: reads until end of input or Exit. help and
    // help NAME show the reference; errors do not end it.
    int prompt(std::FILE* in);
    int prompt(const LineReader& read);

    // Registered classes and declarations whose line contains filter (any case).
    void list(std::string_view filter);

private:
    int execute(Block& main, const std::string& fileName);
    void reportCompileError(const CompileError& e, std::string_view source, const std::string& fileName);

    std::FILE* out_;
    std::FILE* err_;
    std::unique_ptr<host::Runtime> rt_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<Machine> machine_;
};

} // namespace basic
