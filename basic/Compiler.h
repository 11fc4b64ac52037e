// Turns a parse tree into runnable nodes: resolves names, types and
// overloads once, so each call site costs no lookup when it runs.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "basic/Array.h"
#include "basic/Ast.h"
#include "basic/Exec.h"

namespace basic {

struct VarInfo {
    TypeRef type;
    enum Where : std::uint8_t { Global, Local, Ref } where = Global;
    int index = 0;          // Local slot or Ref index
    Value* addr = nullptr;  // Global
    bool isConst = false;
    int line = 0;           // where it was declared
    std::string name;       // as declared
    bool startsNil = false; // an object variable declared without New or a value
};

// What outlives one compilation: at the prompt every input adds to it.
struct Session {
    explicit Session(host::Runtime& r) : rt(r) {}
    // First, so it goes last: every array object refers to its class.
    std::deque<ArrayClass> arrayClasses;
    host::Runtime& rt;
    std::deque<Value> globals;  // stable addresses
    std::unordered_map<std::string, VarInfo> globalNames;  // lower-case name
    std::unordered_map<std::string, std::vector<Function*>> functions;
    std::vector<std::unique_ptr<Function>> ownedFunctions;
};

struct CompileOptions {
    bool prompt = false;  // bare expressions print their value; names may be declared again
};

// Throws CompileError. Functions of the program join the session; the
// returned block is the main program.
std::unique_ptr<Block> compileProgram(Session& s, ast::Program& prog, CompileOptions opt = {});

} // namespace basic
