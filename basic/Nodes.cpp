/*
 * Runs the compiled nodes. Each Expr::eval returns a Value, and each Stmt::exec returns a Flow
 * that tells the enclosing loop, Select or function how control leaves it. Running state lives in
 * the Machine: slots and refs point at the running frame and are swapped by FrameGuard around each
 * user call, line feeds error reports, and ret carries a Return value out to UserCall. Host
 * exceptions travel as C++ Raised exceptions until a Try arm matches them. Host calls go through
 * ArgList and MethodCall, which pass arguments as Value pointers and point straight at variables
 * where nothing can reassign them in between.
 */
#include "basic/Nodes.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace basic {

// --- host value helpers

Value defaultValue(TypeRef t) {
    // Each integer kind starts at 0 of its own kind, Object starts at Nil, and Void or any other
    // kind gets an empty Value.
    if (isIntegerKind(t.kind)) return makeInteger(t.kind, 0);
    switch (t.kind) {
    case TypeKind::Double: return Value::real(0);
    case TypeKind::Boolean: return Value::boolean(false);
    case TypeKind::String: return Value::string(host::StrRef());
    case TypeKind::Object: return Value::nil();
    default: return Value{};
    }
}

// %.15g gives up to 15 significant digits, so 0.1 prints as 0.1 and 1e20 as 1e+20.
std::string formatDouble(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

// An object type names its class, and an object type with no class is shown as Nil.
std::string typeName(TypeRef t) {
    switch (t.kind) {
    case TypeKind::Void: return "nothing";
    case TypeKind::Boolean: return "Boolean";
    case TypeKind::Integer: return "Integer";
    case TypeKind::Int8: return "INT8";
    case TypeKind::UInt8: return "UINT8";
    case TypeKind::Int16: return "INT16";
    case TypeKind::UInt16: return "UINT16";
    case TypeKind::Int32: return "INT32";
    case TypeKind::UInt32: return "UINT32";
    case TypeKind::Int64: return "INT64";
    case TypeKind::UInt64: return "UINT64";
    case TypeKind::Double: return "Double";
    case TypeKind::String: return "String";
    case TypeKind::Object: return t.cls ? t.cls->name : "Nil";
    }
    return "?";
}

// The exception records m.line, the statement running at the time, which the uncaught-error report
// prints.
void Machine::raise(std::string_view hostClass, std::string_view message) {
    host::ObjRef e = rt.newException(hostClass);
    if (!message.empty()) e.setMessage(message);
    throw Raised{std::move(e), line};
}

namespace node {

namespace {

// Is uses the same test as Eq; any operator that is not a comparison gives false.
bool relation(Op op, int c) {
    switch (op) {
    case Op::Eq: case Op::Is: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    case Op::Ge: return c >= 0;
    default: return false;
    }
}

template <class T>
int sign(T a, T b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// Compares byte by byte after tolower, so "abc" equals "ABC". When one string is a prefix of the
// other, the shorter one sorts first: "ab" < "abc".
int compareNoCase(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = std::tolower(static_cast<unsigned char>(a[i]));
        int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return sign(a.size(), b.size());
}

// Saves the caller's frame and line; the callee's exceptions unwind through it.
struct FrameGuard {
    Machine& m;
    Value* slots;
    Value** refs;
    int line;
    // The line is saved because the callee's statements overwrite m.line; once the call returns,
    // later errors report the caller's line again. depth counts nested calls for the kMaxDepth
    // check.
    FrameGuard(Machine& mc, Value* s, Value** r) : m(mc), slots(mc.slots), refs(mc.refs), line(mc.line) {
        m.slots = s;
        m.refs = r;
        ++m.depth;
    }
    ~FrameGuard() {
        m.slots = slots;
        m.refs = refs;
        m.line = line;
        --m.depth;
    }
};

// Up to this many argument pointers fit in a stack array. ArgList::call takes longer lists in a
// heap vector, and decide never marks them fully in place.
constexpr std::size_t kInlineArgs = 16;

// Deep enough for any sane recursion, shallow enough for the C++ stack
// (sanitizer frames are several times larger).
#ifdef KV_SANITIZE_BUILD
constexpr int kMaxDepth = 1000;
#else
constexpr int kMaxDepth = 5000;
#endif

} // namespace

// The value is truncated toward zero and its range checked before the cast, since casting an
// out-of-range double is undefined. The signed test spans the 64-bit signed range; the unsigned
// test rejects anything at or below -1, so -0.5 truncates to -0 and passes as 0. NaN fails both
// tests. The result then wraps to the target width, so 300.7 into an 8-bit unsigned kind gives 300
// & 255 = 44.
Value DoubleToInt::eval(Machine& m) {
    double d = std::trunc(e->eval(m).d);
    bool fits = isSignedKind(type.kind) ? d >= -9223372036854775808.0 && d < 9223372036854775808.0
                                        : d > -1.0 && d < 18446744073709551616.0;
    if (!fits) m.raise("TypeMismatchException");
    std::uint64_t bits = isSignedKind(type.kind) ? static_cast<std::uint64_t>(static_cast<std::int64_t>(d))
                                                 : static_cast<std::uint64_t>(d);
    return makeInteger(type.kind, bits);
}

// Nil passes through unchanged; only a non-Nil object whose class fails isA against the target
// raises.
Value DownCast::eval(Machine& m) {
    Value v = e->eval(m);
    if (v.obj && !v.obj.cls()->isA(type.cls)) m.raise("TypeMismatchException");
    return v;
}

Value Mismatch::eval(Machine& m) { m.raise("TypeMismatchException"); }

// inPlace 2 means every argument is a by-value variable, none is ByRef, there are at most
// kInlineArgs, and none can run program code, so each argument is passed as a pointer to its
// variable. 1 means no argument runs program code, but some are ByRef, not variables, or too many;
// variables can still go in place. 0 means some argument may run program code that reassigns
// variables, so every argument is copied first.
void ArgList::decide() {
    const std::size_t n = exprs.size();
    inPlace = 2;  // 2: every argument a variable passed by value
    for (std::size_t i = 0; i < n; ++i)
        if (byRef[i] || !exprs[i]->isVariable()) inPlace = 1;
    if (n > kInlineArgs) inPlace = 1;
    for (const auto& e : exprs)
        if (e->callsProgram()) inPlace = 0;
}

Value ArgList::call(Machine& m, const host::MethodInfo& method, host::ObjectHeader* receiver) {
    const std::size_t n = exprs.size();
    // A negative value means not yet decided, so decide runs once, on the first call.
    if (inPlace < 0) decide();
    if (inPlace == 2) {
        Value* at[kInlineArgs];
        for (std::size_t i = 0; i < n; ++i) at[i] = exprs[i]->ref(m);
        host::CallResult res = m.rt.call(method, receiver, at, n);
        if (res.exception) throw Raised{std::move(res.exception), m.line};
        return std::move(res.value);
    }
    // buf is reused between calls; a call that arrives while it is being
    // filled (an argument that recurses into this call site) gets its own.
    std::vector<Value> own;
    const bool reuse = !busy;
    std::vector<Value>& tmp = reuse ? buf : own;
    if (tmp.size() < n) tmp.resize(n);
    std::vector<Value*> many(n > kInlineArgs ? n : 0);
    Value* inline_[kInlineArgs];
    Value** at = n > kInlineArgs ? many.data() : inline_;
    // Release runs on every exit, including when an argument's evaluation throws. filled counts
    // only the entries set so far, and only entries that point into tmp are cleared, never
    // variables passed in place.
    struct Release {
        ArgList& a;
        std::vector<Value>& tmp;
        Value** at;
        std::size_t filled = 0;
        bool reuse;
        ~Release() {
            // Drop the temporaries' references now, not at the next call.
            for (std::size_t i = 0; i < filled; ++i)
                if (at[i] == &tmp[i]) tmp[i] = Value{};
            if (reuse) a.busy = false;
        }
    } release{*this, tmp, at, 0, reuse};
    busy = true;
    for (std::size_t i = 0; i < n; ++i, release.filled = i) {
        // ByRef arguments are copied into tmp and written back to their variables after the host
        // call, even when the call reports an exception, because the write-back comes before the
        // exception check.
        if (byRef[i]) {
            tmp[i] = *exprs[i]->ref(m);
            at[i] = &tmp[i];
        } else if (inPlace && exprs[i]->isVariable()) {
            at[i] = exprs[i]->ref(m);
        } else {
            tmp[i] = exprs[i]->eval(m);
            at[i] = &tmp[i];
        }
    }
    release.filled = n;
    host::CallResult res = m.rt.call(method, receiver, at, n);
    for (std::size_t i = 0; i < n; ++i)
        if (byRef[i]) *exprs[i]->ref(m) = std::move(tmp[i]);
    if (res.exception) throw Raised{std::move(res.exception), m.line};
    return std::move(res.value);
}

// With receiverInPlace the receiver is read through its variable without taking a reference.
// Otherwise it is evaluated into self, which holds the object for the whole call. With no receiver
// expression, a null receiver pointer is passed.
Value MethodCall::eval(Machine& m) {
    if (receiverInPlace) {
        // The arguments cannot reassign the receiver's variable: use it where it is.
        host::ObjectHeader* self = receiver->ref(m)->obj.get();
        if (!self) m.raise("NilObjectException", nilNote);
        if (args.allInPlace()) {  // x.f(y, z) of variables, as operators on them are
            Value* at[kInlineArgs];
            const std::size_t n = args.exprs.size();
            for (std::size_t i = 0; i < n; ++i) at[i] = args.exprs[i]->ref(m);
            host::CallResult res = m.rt.call(*method, self, at, n);
            if (res.exception) throw Raised{std::move(res.exception), m.line};
            return std::move(res.value);
        }
        return args.call(m, *method, self);
    }
    host::ObjRef self;
    if (receiver) {
        Value v = receiver->eval(m);
        if (!v.obj) m.raise("NilObjectException", nilNote);
        self = std::move(v.obj);
    }
    return args.call(m, *method, self.get());
}

// Only a call that returns an object, on a receiver read in place, with all arguments in place,
// can write its result straight into the assigned variable.
bool MethodCall::assignsInPlace() {
    return receiverInPlace && type.kind == TypeKind::Object && args.allInPlace();
}

// dest.obj is handed to callInto to receive the result, and dest is then marked as an Object
// value. A returned exception is thrown as Raised at the current line.
void MethodCall::assignTo(Machine& m, Value& dest) {
    host::ObjectHeader* self = receiver->ref(m)->obj.get();
    if (!self) m.raise("NilObjectException", nilNote);
    Value* at[kInlineArgs];
    const std::size_t n = args.exprs.size();
    for (std::size_t i = 0; i < n; ++i) at[i] = args.exprs[i]->ref(m);
    host::ObjRef e = m.rt.callInto(*method, self, at, n, dest.obj);
    if (e) throw Raised{std::move(e), m.line};
    dest.kind = TypeKind::Object;
}

// Exception classes are built by name through newException, and other classes through newObject. A
// null object raises NilObjectException. The constructor's return value is dropped, and an
// optional message expression sets the message after construction.
Value NewObject::eval(Machine& m) {
    host::ObjRef o = cls->isException ? m.rt.newException(cls->name) : m.rt.newObject(cls);
    if (!o) m.raise("NilObjectException");
    if (ctor) args.call(m, *ctor, o.get());
    if (message) o.setMessage(message->eval(m).str.bytes());
    return Value::object(std::move(o));
}

// A new object of the result class is created first and the conversion method runs on it; its
// return value is dropped, and the object itself is the result.
Value ConvertCall::eval(Machine& m) {
    host::ObjRef o = m.rt.newObject(type.cls);
    if (!o) m.raise("NilObjectException");
    args.call(m, *method, o.get());
    return Value::object(std::move(o));
}

// Arguments are evaluated in the caller's frame before FrameGuard swaps frames, since their
// expressions read the caller's slots. A ByRef parameter takes the address of the caller's
// variable; the others are copied into the new slots. The slots live in this C++ frame for exactly
// as long as the call runs.
Value UserCall::eval(Machine& m) {
    Function& f = *fn;
    std::vector<Value> slots(f.slotCount);
    std::vector<Value*> refs(f.refCount);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (f.params[i].byRef) refs[f.paramSlot[i]] = args[i]->ref(m);
        else slots[f.paramSlot[i]] = args[i]->eval(m);
    }
    // The depth check comes after the arguments, so a call inside an argument checks its own depth
    // at its own level.
    if (m.depth >= kMaxDepth) throw FatalError{"too many nested calls (" + std::to_string(kMaxDepth) + ")", m.line};
    FrameGuard guard(m, slots.data(), refs.data());
    Flow fl = f.body.run(m);
    if (!f.isFunction) return Value{};
    if (fl == Flow::Return) return std::move(m.ret);
    // A Function that ends without Return gives its result type's default, such as 0 for Integer;
    // a Sub always gives an empty Value.
    return defaultValue(f.result);
}

// Works on the two's-complement bits in unsigned 64-bit arithmetic, which wraps without undefined
// behaviour, and makeInteger then cuts the result to its kind: for an 8-bit unsigned kind, 200 +
// 100 gives 300 & 255 = 44.
Value IntBinary::eval(Machine& m) {
    Value a = l->eval(m);
    Value b = r->eval(m);
    TypeKind k = type.kind;
    std::uint64_t x = integerBits(a), y = integerBits(b);
    switch (op) {
    case Op::Add: return makeInteger(k, x + y);
    case Op::Sub: return makeInteger(k, x - y);
    case Op::Mul: return makeInteger(k, x * y);
    case Op::And: return makeInteger(k, x & y);
    case Op::Or: return makeInteger(k, x | y);
    case Op::Xor: return makeInteger(k, x ^ y);
    case Op::IntDiv:
    case Op::Mod: {
        if (y == 0) m.raise("DivideByZeroException");
        bool div = op == Op::IntDiv;
        if (!isSignedKind(k)) return makeInteger(k, div ? x / y : x % y);
        auto sx = static_cast<std::int64_t>(x), sy = static_cast<std::int64_t>(y);
        if (sy == -1) return makeInteger(k, div ? 0 - x : 0);  // INT64_MIN / -1 wraps
        return makeInteger(k, static_cast<std::uint64_t>(div ? sx / sy : sx % sy));
    }
    default: return Value{};
    }
}

// zeroCheck decides whether division by zero raises; without it, x / 0 follows IEEE rules and
// gives an infinity or NaN. Mod uses fmod, so the result takes the sign of x: -7 Mod 2 is -1.
Value DoubleBinary::eval(Machine& m) {
    double x = l->eval(m).d;
    double y = r->eval(m).d;
    switch (op) {
    case Op::Add: return Value::real(x + y);
    case Op::Sub: return Value::real(x - y);
    case Op::Mul: return Value::real(x * y);
    case Op::Div:
        if (zeroCheck && y == 0) m.raise("DivideByZeroException");
        return Value::real(x / y);
    case Op::Mod:
        if (zeroCheck && y == 0) m.raise("DivideByZeroException");
        return Value::real(std::fmod(x, y));
    case Op::Pow: return Value::real(std::pow(x, y));
    default: return Value{};
    }
}

// A Boolean type means Not, and Double means negation. For integers, Neg is 0 - x in wrapping bits
// and any other op is the bitwise complement. Negating a kind's smallest value gives it back: for
// an 8-bit signed kind, -(-128) is -128.
Value Unary::eval(Machine& m) {
    Value v = e->eval(m);
    if (type.kind == TypeKind::Boolean) return Value::boolean(!v.b);
    if (type.kind == TypeKind::Double) return Value::real(-v.d);
    std::uint64_t x = integerBits(v);
    return makeInteger(type.kind, op == Op::Neg ? 0 - x : ~x);
}

// Builds a new host string from the two byte sequences.
Value Concat::eval(Machine& m) {
    Value a = l->eval(m);
    Value b = r->eval(m);
    std::string s(a.str.bytes());
    s += b.str.bytes();
    return Value::string(m.rt.newString(s));
}

// Integers are widened to __int128, so mixed signed and unsigned operands compare by value: -1
// stays below the largest unsigned 64-bit value. Strings compare without case. With a NaN operand,
// every relation is false except <>.
Value Compare::eval(Machine& m) {
    Value a = l->eval(m);
    Value b = r->eval(m);
    switch (kind) {
    case CmpKind::Integer: return Value::boolean(relation(op, sign(integerValue(a), integerValue(b))));
    case CmpKind::Double:
        if (std::isnan(a.d) || std::isnan(b.d)) return Value::boolean(op == Op::Ne);
        return Value::boolean(relation(op, sign(a.d, b.d)));
    case CmpKind::String: return Value::boolean(relation(op, compareNoCase(a.str.bytes(), b.str.bytes())));
    case CmpKind::Boolean: return Value::boolean(relation(op, sign(int(a.b), int(b.b))));
    case CmpKind::Identity: return Value::boolean(relation(op, a.obj == b.obj ? 0 : 1));
    }
    return Value{};
}

// call returns an integer from the object's comparison, and only its sign is used. flipped negates
// that sign when the call ran with the operands the other way round.
Value ObjCompare::eval(Machine& m) {
    std::int64_t c = call->eval(m).i;
    int s = c < 0 ? -1 : c > 0 ? 1 : 0;
    return Value::boolean(relation(op, flipped ? -s : s));
}

// And and Or skip the right operand when the left already decides the result; otherwise the result
// is the right operand. Xor always evaluates both.
Value Logic::eval(Machine& m) {
    bool a = l->eval(m).b;
    if (op == Op::And && !a) return Value::boolean(false);
    if (op == Op::Or && a) return Value::boolean(true);
    bool b = r->eval(m).b;
    return Value::boolean(op == Op::Xor ? a != b : b);
}

Value Chain::eval(Machine& m) {
    // A step's right operand may evaluate this same chain again (recursion),
    // so the running value is the caller's and acc is put back afterwards.
    Value running = first->eval(m);
    // Restore puts back the caller's acc on every exit, including when a step throws.
    struct Restore {
        Chain& c;
        Value* saved;
        ~Restore() { c.acc = saved; }
    } restore{*this, acc};
    for (auto& s : steps) {
        // acc points at the value so far while each step is evaluated.
        acc = &running;
        running = s->eval(m);
    }
    return running;
}

// at holds up to kMaxRank indexes. The fast path covers only a single in-range index into an array
// variable. Everything else, including Nil and an index out of range, goes to locate, which raises
// the exact error.
Value* ArrayIndex::ref(Machine& m) {
    // The indexes first: they may run code that reassigns the array variable.
    std::int64_t at[kMaxRank];
    for (std::size_t k = 0; k < index.size(); ++k) at[k] = index[k]->eval(m).i;
    // The common case, a(i) of an array variable in range, without temporaries.
    if (index.size() == 1)
        if (Value* av = array->ref(m); av && av->obj) {
            ArrayData& d = *arrayData(av->obj);
            if (at[0] >= 0 && at[0] <= d.upper[0]) return &d.items[static_cast<std::size_t>(at[0])];
        }
    return locate(m, at);
}

// Elements are stored row by row: flat = flat * (u + 1) + i over each dimension. With upper bounds
// (2, 3), the index (1, 2) gives 1 * 4 + 2 = 6.
Value* ArrayIndex::locate(Machine& m, const std::int64_t* at) {
    // An array variable is read in place; any other array expression is
    // held in `tmp` while its element is in use.
    Value* av = array->ref(m);
    Value tmp;
    if (!av) {
        tmp = array->eval(m);
        av = &tmp;
    }
    if (!av->obj) m.raise("NilObjectException", "the array is Nil");
    ArrayData& d = *arrayData(av->obj);
    std::size_t flat = 0;
    for (std::size_t k = 0; k < index.size(); ++k) {
        std::int64_t i = at[k];
        std::int64_t u = d.upper[k];
        if (i < 0 || i > u)
            m.raise("OutOfBoundsException", "index " + std::to_string(i) + " is outside 0 to " + std::to_string(u) +
                                                (index.size() > 1 ? " in dimension " + std::to_string(k + 1) : ""));
        flat = flat * static_cast<std::size_t>(u + 1) + static_cast<std::size_t>(i);
    }
    if (!tmp.obj) return &d.items[flat];
    // A temporary array: its element is copied out before the array goes.
    m.scratch = d.items[flat];
    return &m.scratch;
}

// With no bounds, every dimension gets upper index -1, an empty array of the class's rank.
// Otherwise each bound is an upper index, not a count: a bound of 3 gives 4 elements.
Value NewArray::eval(Machine& m) {
    const auto* cls = arrayClass(type);
    std::vector<std::int64_t> upper;
    if (bounds.empty()) upper.assign(static_cast<std::size_t>(cls->rank), -1);
    for (auto& b : bounds) upper.push_back(b->eval(m).i);
    return Value::object(newArray(m, cls, upper));
}

Value ArrayLiteral::eval(Machine& m) {
    // The upper index is one less than the item count, so an empty literal gives -1, an empty
    // array.
    host::ObjRef o = newArray(m, arrayClass(type), {static_cast<std::int64_t>(items.size()) - 1});
    ArrayData& d = *arrayData(o);
    for (std::size_t i = 0; i < items.size(); ++i) d.items[i] = items[i]->eval(m);
    return Value::object(std::move(o));
}

// Dimensions are numbered from 1, and dim defaults to 1. upper chooses between the dimension's
// upper index and the lower bound, which is always 0.
Value Bound::eval(Machine& m) {
    Value a = array->eval(m);
    if (!a.obj) m.raise("NilObjectException", "the array is Nil");
    const ArrayData& d = *arrayData(a.obj);
    std::int64_t k = dim ? dim->eval(m).i : 1;
    if (k < 1 || k > static_cast<std::int64_t>(d.upper.size()))
        m.raise("OutOfBoundsException", "the array has no dimension " + std::to_string(k));
    return Value::integer(upper ? d.upper[static_cast<std::size_t>(k - 1)] : 0);
}

// The bounds are evaluated before the variable is located. A Nil variable gets a fresh array; an
// existing one is passed to redimArray with preserve.
Flow ReDim::exec(Machine& m) {
    std::vector<std::int64_t> upper;
    for (auto& b : bounds) upper.push_back(b->eval(m).i);
    Value* v = var->ref(m);
    if (!v->obj) *v = Value::object(newArray(m, cls, upper));
    else redimArray(m, v->obj, upper, preserve);
    return Flow::Normal;
}

// vals holds up to four evaluated arguments, which fn receives as an array.
Value BuiltinCall::eval(Machine& m) {
    Value vals[4];
    for (std::size_t i = 0; i < args.size(); ++i) vals[i] = args[i]->eval(m);
    return fn(m, vals);
}

// An empty separator gives a one-element array holding the whole text. Otherwise each occurrence
// of the separator ends a part and the search resumes after it, so occurrences never overlap and
// adjacent separators give empty parts: "a,,b" split on "," gives "a", "", "b". Empty text gives
// one empty part.
Value Split::eval(Machine& m) {
    Value t = text->eval(m);
    Value s = sep->eval(m);
    std::string_view str = t.str.bytes(), d = s.str.bytes();
    std::vector<std::string_view> parts;
    if (d.empty()) {
        parts.push_back(str);
    } else {
        std::size_t at = 0;
        for (;;) {
            std::size_t k = str.find(d, at);
            if (k == std::string_view::npos) break;
            parts.push_back(str.substr(at, k - at));
            at = k + d.size();
        }
        parts.push_back(str.substr(at));
    }
    host::ObjRef o = newArray(m, arrayClass(type), {static_cast<std::int64_t>(parts.size()) - 1});
    ArrayData& a = *arrayData(o);
    for (std::size_t i = 0; i < parts.size(); ++i) a.items[i] = Value::string(m.rt.newString(parts[i]));
    return Value::object(std::move(o));
}

// The separator goes only between items, and each item is formatted as Print would format it, with
// str for objects.
Value Join::eval(Machine& m) {
    Value a = array->eval(m);
    Value s = sep->eval(m);
    if (!a.obj) m.raise("NilObjectException", "the array is Nil");
    std::string out;
    const ArrayData& d = *arrayData(a.obj);
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        if (i) out += s.str.bytes();
        out += formatValue(m, d.items[i], str);
    }
    return Value::string(m.rt.newString(out));
}

Value Args::eval(Machine& m) {
    // With no arguments the upper index is -1, an empty array.
    host::ObjRef o = newArray(m, arrayClass(type), {static_cast<std::int64_t>(m.args.size()) - 1});
    ArrayData& a = *arrayData(o);
    for (std::size_t i = 0; i < m.args.size(); ++i) a.items[i] = Value::string(m.rt.newString(m.args[i]));
    return Value::object(std::move(o));
}

Value ExceptionMessage::eval(Machine& m) {
    Value v = e->eval(m);
    if (!v.obj) m.raise("NilObjectException", "the exception is Nil");
    return Value::string(m.rt.newString(v.obj.message()));
}

// Text for Print, Join and ToText: Booleans as True or False, Doubles through formatDouble, and
// integers in decimal according to their signedness. An object prints as Nil, as its class name,
// or, when str is set, as the String that str returns when called on it with no arguments; an
// exception from str is thrown as Raised.
std::string formatValue(Machine& m, const Value& v, const host::MethodInfo* str) {
    switch (v.kind) {
    case TypeKind::Void: return "";
    case TypeKind::Boolean: return v.b ? "True" : "False";
    case TypeKind::Double: return formatDouble(v.d);
    case TypeKind::String: return std::string(v.str.bytes());
    case TypeKind::Object: {
        if (!v.obj) return "Nil";
        if (!str) return v.obj.cls()->name;
        std::vector<Value> none;
        host::CallResult res = m.rt.call(*str, v.obj, none);
        if (res.exception) throw Raised{std::move(res.exception), m.line};
        return std::string(res.value.str.bytes());
    }
    default:
        return isSignedKind(v.kind) ? std::to_string(v.i) : std::to_string(v.u);
    }
}

Value ToText::eval(Machine& m) { return Value::string(m.rt.newString(formatValue(m, e->eval(m), str))); }

// Counts bytes, not characters: a UTF-8 character of two bytes counts 2.
Value Len::eval(Machine& m) {
    return Value::integer(static_cast<std::int64_t>(e->eval(m).str.bytes().size()), TypeKind::Integer);
}

// strtod reads the longest leading number after any leading whitespace, so "12abc" gives 12 and
// text with no number gives 0.
Value Val::eval(Machine& m) {
    std::string s(e->eval(m).str.bytes());
    return Value::real(std::strtod(s.c_str(), nullptr));
}

// --- statements

Flow ExprStmt::exec(Machine& m) {
    // Prints only when print is set and the value is not Void, so a Sub call prints nothing.
    Value v = e->eval(m);
    if (print && v.kind != TypeKind::Void) {
        std::string s = formatValue(m, v, str);
        s += '\n';
        std::fwrite(s.data(), 1, s.size(), m.out);
    }
    return Flow::Normal;
}

// direct is decided on the first exec. -1 means undecided; 0 means evaluate the value, then store
// it; 1 means the method call writes its result straight into the target through assignTo; 2 means
// the target, the receiver and every argument are global or local places, kept in places[0],
// places[1] and places[2] onward, so each exec only looks up slots.
Flow Assign::exec(Machine& m) {
    if (direct == 2) {
        // s = s + x on globals and locals: every place known, nothing evaluated.
        auto* call = static_cast<MethodCall*>(value.get());
        const std::size_t n = call->args.exprs.size();
        Value* at[kMaxPlaces];
        for (std::size_t i = 0; i < n; ++i) at[i] = places[2 + i].in(m);
        host::ObjectHeader* self = places[1].in(m)->obj.get();
        if (!self) m.raise("NilObjectException", call->nilNote);
        Value& dest = *places[0].in(m);
        host::ObjRef e = m.rt.callInto(*call->method, self, at, n, dest.obj);
        if (e) throw Raised{std::move(e), m.line};
        dest.kind = TypeKind::Object;
        return Flow::Normal;
    }
    if (direct < 0) {
        // A plain variable's slot has no side effects to order against the call.
        auto* call = dynamic_cast<MethodCall*>(value.get());
        direct = target->isVariable() && call && call->assignsInPlace();
        if (direct && call->args.exprs.size() + 2 <= kMaxPlaces && target->place(places[0]) &&
            call->receiver->place(places[1])) {
            bool all = true;
            for (std::size_t i = 0; i < call->args.exprs.size() && all; ++i)
                all = call->args.exprs[i]->place(places[2 + i]);
            // Re-enters with direct set to 2 to take the path above. If any place lookup fails,
            // direct stays 1.
            if (all) return direct = 2, exec(m);
        }
    }
    if (direct) {
        static_cast<MethodCall*>(value.get())->assignTo(m, *target->ref(m));
        return Flow::Normal;
    }
    // The target's address is taken only after the value is evaluated, so a value that resizes an
    // array or reassigns a variable cannot leave that address stale.
    Value v = value->eval(m);
    *target->ref(m) = std::move(v);
    return Flow::Normal;
}

// An item may have no expression and carry only a separator; a ',' adds a tab. A newline is
// written only when newline is set.
Flow Print::exec(Machine& m) {
    std::string s;
    for (auto& it : items) {
        if (it.e) s += formatValue(m, it.e->eval(m), it.str);
        if (it.sep == ',') s += '\t';
    }
    if (newline) s += '\n';
    std::FILE* f = toError ? m.err : m.out;
    if (toError) std::fflush(m.out);  // keeps the two streams in order on a terminal
    std::fwrite(s.data(), 1, s.size(), f);
    return Flow::Normal;
}

// The subject is evaluated once and stored in var before any test runs. The first arm with a true
// test runs, and an arm with no tests always matches. ExitSelect ends only this Select; any other
// flow passes up.
Flow Select::exec(Machine& m) {
    *var->ref(m) = subject->eval(m);
    for (auto& arm : arms) {
        if (!arm.tests.empty()) {
            m.line = arm.line;
            bool hit = false;
            for (auto& t : arm.tests)
                if ((hit = t->eval(m).b)) break;
            if (!hit) continue;
        }
        Flow f = arm.body.run(m);
        return f == Flow::ExitSelect ? Flow::Normal : f;
    }
    return Flow::Normal;
}

// The array is evaluated once, and a holds it for the whole loop. Each element is copied into v,
// and current points at it while item reads it. ExitFor ends the loop, ContinueFor goes on to the
// next element, and any other non-Normal flow passes up.
Flow ForEach::exec(Machine& m) {
    Value a = array->eval(m);
    if (!a.obj) m.raise("NilObjectException", "For Each over a Nil array");
    const ArrayData& d = *arrayData(a.obj);
    // By index, so that a body that resizes the array ends the loop cleanly.
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        Value v = d.items[i];
        current = &v;
        *var->ref(m) = item->eval(m);
        Flow f = body.run(m);
        if (f == Flow::ExitFor) break;
        if (f != Flow::Normal && f != Flow::ContinueFor) return f;
    }
    return Flow::Normal;
}

// Arms are tried in order, and an arm with no condition is the Else.
Flow If::exec(Machine& m) {
    for (auto& arm : arms) {
        if (!arm.cond) return arm.body.run(m);
        m.line = arm.line;
        if (arm.cond->eval(m).b) return arm.body.run(m);
    }
    return Flow::Normal;
}

// From, To and Step are evaluated once, in that order, so a body that changes the variables they
// read does not change the loop. The test runs before each pass, so For i = 5 To 1 with step 1
// runs zero times. A step of 0 or more counts up, a negative step counts down. The Double loop
// reads the variable afresh each pass, so the body's assignments to it count.
Flow For::exec(Machine& m) {
    Value start = from->eval(m);
    Value end = to->eval(m);
    Value st = step->eval(m);
    *var->ref(m) = std::move(start);
    if (isDouble) {
        double e = end.d, s = st.d;
        for (;;) {
            double v = var->ref(m)->d;
            if (s >= 0 ? v > e : v < e) break;
            Flow f = body.run(m);
            if (f == Flow::ExitFor) break;
            if (f != Flow::Normal && f != Flow::ContinueFor) return f;
            var->ref(m)->d += s;
        }
        return Flow::Normal;
    }
    __int128 e = integerValue(end), s = integerValue(st);
    TypeKind k = var->type.kind;
    if (var->isVariable() && k == TypeKind::Integer) {
        // A plain variable stays where it is while the loop runs (the body may
        // call Functions, but they return before the next step): hold it.
        Value* v = var->ref(m);
        const std::int64_t last = static_cast<std::int64_t>(e), by = static_cast<std::int64_t>(s);
        for (;;) {
            std::int64_t i = v->i;
            if (by >= 0 ? i > last : i < last) break;
            Flow f = body.run(m);
            if (f == Flow::ExitFor) break;
            if (f != Flow::Normal && f != Flow::ContinueFor) return f;
            std::int64_t next = v->i + by;  // both within 32 bits: no overflow
            // The int32 cast wraps as the 32-bit Integer kind does. The check on next, made before
            // the wrap, ends a loop that runs to 2147483647 instead of wrapping to a negative
            // value and going on.
            v->i = static_cast<std::int32_t>(next);
            if (by >= 0 ? next > last : next < last) break;
        }
        return Flow::Normal;
    }
    for (;;) {
        // __int128 holds the value plus the step without overflow for every 64-bit kind.
        __int128 v = integerValue(*var->ref(m));
        if (s >= 0 ? v > e : v < e) break;
        Flow f = body.run(m);
        if (f == Flow::ExitFor) break;
        if (f != Flow::Normal && f != Flow::ContinueFor) return f;
        __int128 next = integerValue(*var->ref(m)) + s;
        *var->ref(m) = makeInteger(k, static_cast<std::uint64_t>(next));
        // Stops a loop that runs to the largest value of its type instead of wrapping.
        if (s >= 0 ? next > e : next < e) break;
    }
    return Flow::Normal;
}

// pre is tested before each pass and post after it; the loop ends when a test's value equals its
// Until flag. m.line is set to the condition's line so that errors in it report there. exitFlow
// and continueFlow are the Exit and Continue flows that this loop consumes.
Flow Loop::exec(Machine& m) {
    for (;;) {
        if (pre) {
            m.line = line;
            if (pre->eval(m).b == preUntil) break;
        }
        Flow f = body.run(m);
        if (f == exitFlow) break;
        if (f != Flow::Normal && f != continueFlow) return f;
        if (post) {
            m.line = postLine;
            if (post->eval(m).b == postUntil) break;
        }
    }
    return Flow::Normal;
}

// m.ret is set only when there is a value; UserCall moves it out once the body ends.
Flow Return::exec(Machine& m) {
    if (value) m.ret = value->eval(m);
    return Flow::Return;
}

// In the inner try, the first arm with no class, or whose class matches, handles the exception
// with it stored in var; with no match it is rethrown. A Raised that escapes the body or a Catch
// arm runs Finally before it propagates. After a normal end or a handled exception, Finally runs
// once, and a non-Normal flow from it replaces f. Only Raised is caught, so StopProgram,
// QuitProgram and FatalError leave without running Finally.
Flow Try::exec(Machine& m) {
    Flow f = Flow::Normal;
    try {
        try {
            f = body.run(m);
        } catch (Raised& r) {
            Arm* hit = nullptr;
            for (auto& arm : arms) {
                if (!arm.cls || r.exc.cls()->isA(arm.cls)) {
                    hit = &arm;
                    break;
                }
            }
            if (!hit) throw;
            if (hit->var) *hit->var->ref(m) = Value::object(r.exc);
            f = hit->body.run(m);
        }
    } catch (Raised&) {
        if (hasFinally) {
            Flow g = finally.run(m);
            if (g != Flow::Normal) return g;  // leaving Finally by Exit or Return drops the exception
        }
        throw;
    }
    if (hasFinally) {
        Flow g = finally.run(m);
        if (g != Flow::Normal) f = g;
    }
    return f;
}

// Raising Nil raises NilObjectException instead. Either way the exception records the line of this
// statement.
Flow RaiseStmt::exec(Machine& m) {
    Value v = e->eval(m);
    if (!v.obj) m.raise("NilObjectException");
    throw Raised{std::move(v.obj), m.line};
}

} // namespace node
} // namespace basic
