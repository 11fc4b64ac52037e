// What a compiled program is made of: typed expression and statement nodes
// whose names, overloads and conversions were settled at compile time, so
// running them does no lookups.
#pragma once
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Runtime.h"

namespace basic {

using host::TypeKind;
using host::TypeRef;
using host::Value;

// A host exception travelling to the nearest matching Catch.
struct Raised {
    host::ObjRef exc;
    int line = 0;
};

// The End statement.
struct StopProgram {};

// Not catchable by a program: ends it with status 1.
struct FatalError {
    std::string message;
    int line = 0;
};

// Quit(code): ends the program with that exit status.
struct QuitProgram {
    int status = 0;
};

class Machine {
public:
    explicit Machine(host::Runtime& rt, std::FILE* out) : rt(rt), out(out) {}

    host::Runtime& rt;
    std::FILE* out;
    std::FILE* err = stderr;
    std::FILE* in = stdin;
    bool inputEnded = false;
    std::vector<std::string> args;  // the program's command-line arguments
    int line = 0;              // line of the statement being run
    Value* slots = nullptr;    // locals of the running Sub or Function
    Value** refs = nullptr;    // its ByRef parameters
    Value ret;                 // set by Return
    Value scratch;             // an element of a temporary array, for ArrayIndex::ref
    int depth = 0;

    [[noreturn]] void raise(std::string_view hostClass, std::string_view message = {});
};

// Where a plain variable lives, reached without a call: a global's slot, or
// a local's index in the running frame.
struct VarPlace {
    Value* global = nullptr;  // else m.slots[local]
    int local = 0;
    Value* in(Machine& m) const { return global ? global : m.slots + local; }
};

struct Expr {
    TypeRef type;
    virtual ~Expr() = default;
    virtual Value eval(Machine& m) = 0;
    // The variable behind this expression, for assignment and ByRef; null
    // when it is not a variable.
    virtual Value* ref(Machine&) { return nullptr; }
    virtual bool isVariable() const { return false; }
    // A global's or local's place; false for anything else (ByRef parameters included).
    virtual bool place(VarPlace&) const { return false; }
    // Whether evaluating may run the program's own Subs and Functions (and so
    // reassign variables); conservative by default.
    virtual bool callsProgram() const { return true; }
};
using ExprP = std::unique_ptr<Expr>;

enum class Flow : std::uint8_t {
    Normal, ExitFor, ExitWhile, ExitDo, ExitSelect, ContinueFor, ContinueWhile, ContinueDo, Return
};

struct Stmt {
    int line = 0;
    virtual ~Stmt() = default;
    virtual Flow exec(Machine& m) = 0;
};
using StmtP = std::unique_ptr<Stmt>;

struct Block {
    std::vector<StmtP> stmts;
    Flow run(Machine& m) {
        for (auto& s : stmts) {
            m.line = s->line;
            Flow f = s->exec(m);
            if (f != Flow::Normal) return f;
        }
        return Flow::Normal;
    }
};

struct ParamDecl {
    std::string name;
    TypeRef type;
    bool byRef = false;
};

// A Sub or Function of the program.
struct Function {
    std::string name;
    int line = 0;
    bool isFunction = false;
    std::vector<ParamDecl> params;
    std::vector<int> paramSlot;  // slot, or ref index for ByRef parameters
    TypeRef result;
    int slotCount = 0;
    int refCount = 0;
    Block body;
};

// Host value helpers shared by the nodes and the compiler.
inline bool isIntegerKind(TypeKind k) {
    switch (k) {
    case TypeKind::Integer: case TypeKind::Int8: case TypeKind::UInt8: case TypeKind::Int16:
    case TypeKind::UInt16: case TypeKind::Int32: case TypeKind::UInt32: case TypeKind::Int64:
    case TypeKind::UInt64:
        return true;
    default:
        return false;
    }
}

inline bool isSignedKind(TypeKind k) {
    return k == TypeKind::Integer || k == TypeKind::Int8 || k == TypeKind::Int16 || k == TypeKind::Int32 ||
           k == TypeKind::Int64;
}

inline int bitWidth(TypeKind k) {
    switch (k) {
    case TypeKind::Int8: case TypeKind::UInt8: return 8;
    case TypeKind::Int16: case TypeKind::UInt16: return 16;
    case TypeKind::Integer: case TypeKind::Int32: case TypeKind::UInt32: return 32;
    default: return 64;
    }
}

// Wraps to the kind's width.
inline Value makeInteger(TypeKind k, std::uint64_t bits) {
    int w = bitWidth(k);
    if (w < 64) bits &= (std::uint64_t{1} << w) - 1;
    if (!isSignedKind(k)) return Value::unsignedInt(bits, k);
    if (w < 64 && (bits >> (w - 1)) & 1) bits |= ~std::uint64_t{0} << w;
    return Value::integer(static_cast<std::int64_t>(bits), k);
}

// Two's complement bits.
inline std::uint64_t integerBits(const Value& v) {
    return isSignedKind(v.kind) ? static_cast<std::uint64_t>(v.i) : v.u;
}

inline __int128 integerValue(const Value& v) {
    return isSignedKind(v.kind) ? static_cast<__int128>(v.i) : static_cast<__int128>(v.u);
}

inline double toDouble(const Value& v) {
    if (v.kind == TypeKind::Double) return v.d;
    return isSignedKind(v.kind) ? static_cast<double>(v.i) : static_cast<double>(v.u);
}

Value defaultValue(TypeRef t);
std::string formatDouble(double d);
std::string typeName(TypeRef t);

} // namespace basic
