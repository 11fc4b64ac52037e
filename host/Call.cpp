// Calling a binding with the C calling convention its declaration implies.
#include <algorithm>
#include <cstring>
#include <utility>

#include "host/RuntimeImpl.h"

namespace host {
namespace {

// Maps each parameter kind to the libffi type that prepare() uses to build the call interface;
// Integer and Int32 both map to sint32, and String and Object both go as pointers; a kind not
// listed falls through to void.
ffi_type* ffiType(TypeKind k) {
    switch (k) {
    case TypeKind::Void: return &ffi_type_void;
    case TypeKind::Boolean: return &ffi_type_uint8;
    case TypeKind::Integer: return &ffi_type_sint32;
    case TypeKind::Int8: return &ffi_type_sint8;
    case TypeKind::UInt8: return &ffi_type_uint8;
    case TypeKind::Int16: return &ffi_type_sint16;
    case TypeKind::UInt16: return &ffi_type_uint16;
    case TypeKind::Int32: return &ffi_type_sint32;
    case TypeKind::UInt32: return &ffi_type_uint32;
    case TypeKind::Int64: return &ffi_type_sint64;
    case TypeKind::UInt64: return &ffi_type_uint64;
    case TypeKind::Double: return &ffi_type_double;
    case TypeKind::String:
    case TypeKind::Object: return &ffi_type_pointer;
    }
    return &ffi_type_void;
}

// Picks which field of a Value holds the number for toSlot: the signed kinds read v.i, Boolean
// reads v.b, Double reads v.d, and every other kind reads v.u.
bool isSigned(TypeKind k) {
    return k == TypeKind::Integer || k == TypeKind::Int8 || k == TypeKind::Int16 || k == TypeKind::Int32 ||
           k == TypeKind::Int64;
}

// One argument or result in its machine form.
union Slot {
    // Each argument or result lives in a Slot so that libffi and by-reference bindings get the
    // address of a value at its own width. The widened member holds libffi integer results, which
    // arrive in a full ffi_arg even when the declared type is narrower.
    std::uint8_t u8;
    std::int8_t i8;
    std::uint16_t u16;
    std::int16_t i16;
    std::uint32_t u32;
    std::int32_t i32;
    std::uint64_t u64;
    std::int64_t i64;
    double d;
    void* p;
    ffi_arg widened;
};

// The value as the parameter type, whichever kind the caller filled in.
Slot toSlot(const Value& v, TypeKind k) {
    // Brings any numeric kind to one int64 first, so a single switch can narrow it to the
    // parameter type. For example, Double 3.7 passed to an Integer parameter gives i = 3, and
    // s.i32 = 3.
    std::int64_t i = v.kind == TypeKind::Double ? static_cast<std::int64_t>(v.d)
                   : v.kind == TypeKind::Boolean ? v.b
                   : isSigned(v.kind)            ? v.i
                                                 : static_cast<std::int64_t>(v.u);
    Slot s{};
    switch (k) {
    // A Boolean passed through stays as it is; any other value becomes 1 exactly when its integer
    // form is nonzero.
    case TypeKind::Boolean: s.u8 = v.kind == TypeKind::Boolean ? v.b : i != 0; break;
    case TypeKind::Integer:
    case TypeKind::Int32: s.i32 = static_cast<std::int32_t>(i); break;
    case TypeKind::Int8: s.i8 = static_cast<std::int8_t>(i); break;
    case TypeKind::UInt8: s.u8 = static_cast<std::uint8_t>(i); break;
    case TypeKind::Int16: s.i16 = static_cast<std::int16_t>(i); break;
    case TypeKind::UInt16: s.u16 = static_cast<std::uint16_t>(i); break;
    case TypeKind::UInt32: s.u32 = static_cast<std::uint32_t>(i); break;
    case TypeKind::Int64: s.i64 = i; break;
    // UInt64 and Double read the source field directly rather than through i, so the full 64-bit
    // unsigned range and fractional values are kept.
    case TypeKind::UInt64: s.u64 = v.kind == TypeKind::Double ? static_cast<std::uint64_t>(v.d)
                                   : isSigned(v.kind)         ? static_cast<std::uint64_t>(v.i)
                                                              : v.u;
        break;
    case TypeKind::Double: s.d = v.kind == TypeKind::Double ? v.d
                               : isSigned(v.kind)         ? static_cast<double>(v.i)
                                                          : static_cast<double>(v.u);
        break;
    case TypeKind::String: s.p = v.str.get(); break;
    case TypeKind::Object: s.p = v.obj.get(); break;
    case TypeKind::Void: break;
    }
    return s;
}

// A machine value read back from a slot; small results arrive widened.
Value fromSlot(const Slot& s, TypeKind k, bool widened) {
    // When widened is true, the ffi_arg is cast back to the declared width, which keeps the sign
    // for signed kinds. For example, an Int8 result of -1 comes back as -1, not 255. By-reference
    // slots are read with widened false because the binding wrote them at their own width.
    switch (k) {
    case TypeKind::Boolean: return Value::boolean((widened ? static_cast<std::uint8_t>(s.widened) : s.u8) != 0);
    case TypeKind::Integer:
    case TypeKind::Int32: return Value::integer(widened ? static_cast<std::int32_t>(s.widened) : s.i32, k);
    case TypeKind::Int8: return Value::integer(widened ? static_cast<std::int8_t>(s.widened) : s.i8, k);
    case TypeKind::Int16: return Value::integer(widened ? static_cast<std::int16_t>(s.widened) : s.i16, k);
    case TypeKind::Int64: return Value::integer(s.i64, k);
    case TypeKind::UInt8: return Value::unsignedInt(widened ? static_cast<std::uint8_t>(s.widened) : s.u8, k);
    case TypeKind::UInt16: return Value::unsignedInt(widened ? static_cast<std::uint16_t>(s.widened) : s.u16, k);
    case TypeKind::UInt32: return Value::unsignedInt(widened ? static_cast<std::uint32_t>(s.widened) : s.u32, k);
    case TypeKind::UInt64: return Value::unsignedInt(s.u64, k);
    case TypeKind::Double: return Value::real(s.d);
    default: return {};
    }
}

// This bounds the argument arrays on the stack. Callers check n + 2 against it to leave room for
// the receiver and a conversion's destination.
constexpr std::size_t kMaxArgs = 32;

// The register conventions of x86-64 (System V) and AArch64 give integer and
// floating-point arguments separate sequences of registers (6 and 8 on x86-64,
// 8 and 8 on AArch64), filled in order. A callee that takes fewer ignores the
// rest, so one function type with six words and eight doubles calls every
// binding whose arguments fit in registers. Narrow integers are passed widened
// to 64 bits, which satisfies callees that assume either extension.
#if (defined(__x86_64__) || defined(__aarch64__)) && !defined(_WIN32)
constexpr bool kDirectCalls = true;
#else
// Other targets never take the direct register paths; every call goes through libffi.
constexpr bool kDirectCalls = false;
#endif
// These are the register counts the direct function types below fill: six integer words and eight
// doubles. prepare() sends bindings that need more through libffi.
constexpr std::size_t kDirectWords = 6, kDirectDoubles = 8;
using Word = std::uint64_t;
using WordFn = Word (*)(Word, Word, Word, Word, Word, Word, double, double, double, double, double, double, double,
                        double);
using DoubleFn = double (*)(Word, Word, Word, Word, Word, Word, double, double, double, double, double, double,
                            double, double);

// The binding's own type differs from these on purpose; the calling
// convention makes the call well defined, so the sanitizer's check of
// function types is off here.
#if defined(__clang__)
#define KV_DIRECT_CALL __attribute__((no_sanitize("function")))
#else
#define KV_DIRECT_CALL
#endif
// Passes all six words and all eight doubles, whatever the binding declares. The unused doubles
// are zero because both callers zero-initialize d.
KV_DIRECT_CALL Word callWord(void* fn, const Word* w, const double* d) {
    return reinterpret_cast<WordFn>(fn)(w[0], w[1], w[2], w[3], w[4], w[5], d[0], d[1], d[2], d[3], d[4], d[5], d[6],
                                        d[7]);
}
// Without Double arguments the floating-point registers need no filling.
using WordsFn = Word (*)(Word, Word, Word, Word, Word, Word);
using WordsDoubleFn = double (*)(Word, Word, Word, Word, Word, Word);
// Used when the plan has no Double parameter, so no floating-point register needs loading.
KV_DIRECT_CALL Word callWords(void* fn, const Word* w) {
    return reinterpret_cast<WordsFn>(fn)(w[0], w[1], w[2], w[3], w[4], w[5]);
}
KV_DIRECT_CALL double callWordsDouble(void* fn, const Word* w) {
    return reinterpret_cast<WordsDoubleFn>(fn)(w[0], w[1], w[2], w[3], w[4], w[5]);
}
// Same register filling as callWord, but the result is read from the floating-point return
// register.
KV_DIRECT_CALL double callDouble(void* fn, const Word* w, const double* d) {
    return reinterpret_cast<DoubleFn>(fn)(w[0], w[1], w[2], w[3], w[4], w[5], d[0], d[1], d[2], d[3], d[4], d[5], d[6],
                                          d[7]);
}

// Words only, exactly as many as the binding takes (1 to 6).
KV_DIRECT_CALL Word callExactWords(void* fn, const Word* w, std::size_t count) {
    // The objects shape takes a receiver plus at most five arguments, so count runs from 1 to 6; a
    // count of 6 falls to the six-word call.
    switch (count) {
    case 1: return reinterpret_cast<Word (*)(Word)>(fn)(w[0]);
    case 2: return reinterpret_cast<Word (*)(Word, Word)>(fn)(w[0], w[1]);
    case 3: return reinterpret_cast<Word (*)(Word, Word, Word)>(fn)(w[0], w[1], w[2]);
    case 4: return reinterpret_cast<Word (*)(Word, Word, Word, Word)>(fn)(w[0], w[1], w[2], w[3]);
    case 5: return reinterpret_cast<Word (*)(Word, Word, Word, Word, Word)>(fn)(w[0], w[1], w[2], w[3], w[4]);
    default: return reinterpret_cast<WordsFn>(fn)(w[0], w[1], w[2], w[3], w[4], w[5]);
    }
}

// A slot's value as a full register word, extended by the parameter's type.
Word registerWord(const Slot& s, TypeKind k, bool byRef, const void* pointer) {
    // A by-reference parameter is passed as the address of its slot, not its value.
    if (byRef) return reinterpret_cast<std::uintptr_t>(pointer);
    switch (k) {
    case TypeKind::Boolean: return s.u8;
    case TypeKind::Integer:
    // Signed kinds are sign-extended to 64 bits and unsigned kinds zero-extended. For example,
    // Int8 -1 becomes 0xFFFFFFFFFFFFFFFF, while UInt8 255 becomes 0xFF.
    case TypeKind::Int32: return static_cast<Word>(static_cast<std::int64_t>(s.i32));
    case TypeKind::Int8: return static_cast<Word>(static_cast<std::int64_t>(s.i8));
    case TypeKind::UInt8: return s.u8;
    case TypeKind::Int16: return static_cast<Word>(static_cast<std::int64_t>(s.i16));
    case TypeKind::UInt16: return s.u16;
    case TypeKind::UInt32: return s.u32;
    case TypeKind::Int64:
    case TypeKind::UInt64: return s.u64;
    case TypeKind::String:
    case TypeKind::Object: return reinterpret_cast<std::uintptr_t>(s.p);
    default: return 0;
    }
}

// Matches a parameterless Operator_Convert on BigFloat or BigComplex that returns its own class.
// For such a method the host allocates the destination object and passes it before the receiver,
// and the binding returns void.
bool isTwoObjectConvert(const MethodInfo& m) {
    return m.owner && m.sig.name == "Operator_Convert" && m.sig.params.empty() &&
           m.sig.result.kind == TypeKind::Object && m.sig.result.cls == m.owner &&
           (m.owner->name == "BigFloat" || m.owner->name == "BigComplex");
}

// After a binding returns, on both call paths: its pending exception becomes
// the result's, and whatever it made and dropped is released.
template <class Rt>
void finishCall(Rt& rt, const MethodInfo& m, CallResult& out, ObjectHeader* savedPending, std::size_t objectMark,
                std::size_t stringMark) {
    // The binding's pending exception is moved into the result. If it carries no text, it gets
    // "raised by Owner.declaration".
    if (rt.pending) {
        out.exception = ObjRef(std::exchange(rt.pending, nullptr));
        if (out.exception.message().empty())
            out.exception.setMessage("raised by " + (m.owner ? m.owner->name + "." : std::string()) + m.declaration);
    }
    // Puts back whatever was pending before the call, so that nested calls do not lose an outer
    // exception.
    rt.pending = savedPending;
    if (rt.created.size() > objectMark) {
        // Releases every object the binding created and did not hand back. adopt() has set the
        // adopted entry to null, so the result's reference is not dropped here.
        for (std::size_t i = objectMark; i < rt.created.size(); ++i) ObjRef drop(rt.created[i]);
        rt.created.truncate(objectMark);
    }
    if (rt.createdStrings.size() > stringMark) {
        for (std::size_t i = stringMark; i < rt.createdStrings.size(); ++i) StrRef drop(rt.createdStrings[i]);
        rt.createdStrings.truncate(stringMark);
    }
}

// Who owns an object or string a binding returned: one it made during this
// call (past the mark in `made`) is adopted, the caller's own (the receiver,
// an argument) retained. A fresh result is nearly always the last one made.
template <class Ref, class T> Ref adopt(MadeList<T>& made, void* p, std::size_t mark) {
    // A null return stays empty. If the object is the last one created since the mark, it is
    // popped and its creation reference is taken over. If it was not created during this call, it
    // belongs to the caller and is retained instead.
    auto* o = static_cast<T*>(p);
    if (!o) return {};
    if (made.size() > mark && made.back() == o) {
        made.pop_back();
        return Ref(o);
    }
    // Only entries past the mark are searched, because earlier entries belong to enclosing calls.
    auto it = std::find(made.begin() + mark, made.end(), o);
    if (it == made.end()) return Ref::retain(o);
    *it = nullptr;
    return Ref(o);
}

// The words of a call in the objects shape (see Prepared::objects): false
// when the receiver or an argument is not of its parameter's exact class, and
// then the general path decides.
template <class Plan>
inline bool objectWords(const MethodInfo& m, const Plan& plan, ObjectHeader* receiver, Value* const* args,
                        std::size_t n, Word* w) {
    // The receiver must be of the owner's exact class and each non-null argument of its
    // parameter's exact class. Subclasses fall back to the general path, where isA is checked.
    if (n != plan.arity || !receiver || receiver->cls != m.owner) return false;
    w[0] = reinterpret_cast<std::uintptr_t>(receiver);
    for (std::size_t i = 0; i < n; ++i) {
        const Value& v = *args[i];
        ObjectHeader* o = v.obj.get();
        if (v.kind != TypeKind::Object || (o && o->cls != plan.argClass[i])) return false;
        w[i + 1] = reinterpret_cast<std::uintptr_t>(o);
    }
    return true;
}

// A binary operator's call is the one to keep short.
KV_DIRECT_CALL inline Word callObjectWords(void* fn, const Word* w, std::size_t count) {
    // Two words, a receiver and one argument, is the binary-operator case; any other count goes
    // through the switch in callExactWords.
    if (count == 2) return reinterpret_cast<Word (*)(Word, Word)>(fn)(w[0], w[1]);
    return callExactWords(fn, w, count);
}

// The objects shape, the result and any exception raised set. False, with
// nothing called, when the words do not fit it.
template <class Rt, class Plan>
inline bool callObjects(Rt& rt, const MethodInfo& m, const Plan& plan, ObjectHeader* receiver, Value* const* args,
                        std::size_t n, ObjRef& result, ObjRef& exception) {
    Word w[kDirectWords];
    // No call is made when the words do not fit, so the caller can safely retry through
    // callGeneral.
    if (!objectWords(m, plan, receiver, args, n, w)) return false;
    // Objects and strings the binding creates are appended past these marks. savedPending is
    // cleared so that a raise by this binding can be told apart from one already pending.
    const std::size_t objectMark = rt.created.size(), stringMark = rt.createdStrings.size();
    ObjectHeader* savedPending = std::exchange(rt.pending, nullptr);
    void* back;
    {
        CurrentGuard guard(&rt);
        back = reinterpret_cast<void*>(callObjectWords(m.impl, w, n + 1));
    }
    // This shortcut needs no finishCall because nothing was raised, nothing was already pending to
    // restore, and no strings were made.
    if (!rt.pending && !savedPending && rt.createdStrings.size() == stringMark) {
        // Nothing raised, nothing else made: the new result or one of the caller's.
        const std::size_t made = rt.created.size() - objectMark;
        // Exactly one object was made and it is the result, so the result takes over that object's
        // creation reference with no retain.
        if (made == 1 && back && rt.created.back() == back) {
            rt.created.pop_back();
            result = ObjRef(static_cast<ObjectHeader*>(back));
            return true;
        }
        // Nothing was made, so the result is the receiver, an argument or another existing object,
        // and it is retained.
        if (made == 0) {
            result = ObjRef::retain(static_cast<ObjectHeader*>(back));
            return true;
        }
    }
    CallResult out;
    // Anything else, such as extra objects, strings or an exception, goes through adopt and
    // finishCall to settle ownership.
    out.value = Value::object(adopt<ObjRef>(rt.created, back, objectMark));
    finishCall(rt, m, out, savedPending, objectMark, stringMark);
    result = std::move(out.value.obj);
    exception = std::move(out.exception);
    return true;
}

} // namespace

// The first call builds the plan and caches it in m.plan; later calls return the cached plan.
const Runtime::Impl::Prepared& Runtime::Impl::prepare(const MethodInfo& m) {
    if (m.plan) return *static_cast<const Prepared*>(m.plan);
    // The ffi type list is the receiver pointer, then the conversion destination if any, then the
    // parameters. A by-reference parameter is always a pointer.
    Prepared* p = &plans.emplace_back();
    p->twoObject = isTwoObjectConvert(m);
    if (m.owner) p->types.push_back(&ffi_type_pointer);
    if (p->twoObject) p->types.push_back(&ffi_type_pointer);
    for (const Param& prm : m.sig.params) {
        p->types.push_back(prm.byRef ? &ffi_type_pointer : ffiType(prm.type.kind));
        p->anyByRef |= prm.byRef;
    }
    // A two-object conversion returns void because its result is written into the destination
    // passed in.
    ffi_type* result = p->twoObject ? &ffi_type_void : ffiType(m.sig.result.kind);
    if (kDirectCalls) {
        std::size_t words = 0, doubles = 0;
        for (std::size_t k = 0; k < p->types.size(); ++k) {
            if (p->types[k] == &ffi_type_double) {
                ++doubles;
                // Records which argument positions are doubles, one bit per position across four
                // bytes. For example, position 9 sets bit 1 of byte 1.
                if (k < 32) p->floatMask[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
            } else {
                ++words;
            }
        }
        // For example, a method with a receiver and seven Integer parameters needs eight words,
        // more than six, so it is not direct and goes through libffi.
        p->direct = words <= kDirectWords && doubles <= kDirectDoubles && p->types.size() <= 32;
        p->doubleResult = result == &ffi_type_double;
        p->simple = p->direct && !p->anyByRef && !p->twoObject;
        p->noDoubles = doubles == 0;
        // The objects shape requires object parameters and an object result. With fewer than six
        // parameters, the receiver plus the arguments fit the six words.
        p->objects = p->simple && m.owner && m.sig.result.kind == TypeKind::Object && m.sig.params.size() < 6;
        // The loop stops at the first non-object parameter; argClass keeps the exact classes that
        // objectWords compares against.
        for (std::size_t k = 0; p->objects && k < m.sig.params.size(); ++k) {
            p->objects = m.sig.params[k].type.kind == TypeKind::Object;
            p->argClass[k] = m.sig.params[k].type.cls;
        }
        p->arity = static_cast<std::uint8_t>(m.sig.params.size());
    }
    // If libffi cannot prepare the interface, the process aborts rather than leave the plan half
    // built.
    if (ffi_prep_cif(&p->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(p->types.size()), result, p->types.data()) !=
        FFI_OK)
        std::abort();
    m.plan = p;
    return *p;
}

CallResult Runtime::call(const MethodInfo& m, const ObjRef& receiver, std::vector<Value>& args) {
    // Too many arguments is reported as a TypeMismatchException instead of overrunning the fixed
    // arrays.
    if (args.size() + 2 > kMaxArgs) {
        CallResult out;
        out.exception = newException("TypeMismatchException");
        return out;
    }
    // Builds an array of pointers to the arguments so that the pointer-array overload, and
    // by-reference write-back, can reach the caller's vector.
    Value* at[kMaxArgs];
    for (std::size_t i = 0; i < args.size(); ++i) at[i] = &args[i];
    return call(m, receiver.get(), at, args.size());
}

CallResult Runtime::call(const MethodInfo& m, ObjectHeader* receiver, Value* const* args, std::size_t n) {
    Impl& rt = *impl_;
    // Uses the cached plan when there is one, without calling prepare().
    const Impl::Prepared& plan = m.plan ? *static_cast<const Impl::Prepared*>(m.plan) : rt.prepare(m);
    if (plan.objects) {
        CallResult out;
        out.value.kind = TypeKind::Object;
        // If the words do not fit the objects shape, callGeneral runs with its class checks and
        // conversions.
        if (callObjects(rt, m, plan, receiver, args, n, out.value.obj, out.exception)) return out;
        return callGeneral(m, receiver, args, n);
    }
    // The short path needs exact kinds; the first mismatch sends the call to callGeneral, which
    // converts.
    if (plan.simple && n == m.sig.params.size() && (!receiver || receiver->cls == m.owner)) {
        // The short path: arguments of their parameters' kinds (as the
        // interpreter passes them), objects of the exact class.
        Word w[kDirectWords] = {};
        double d[kDirectDoubles] = {};
        std::size_t nw = 0, nd = 0;
        if (m.owner) w[nw++] = reinterpret_cast<std::uintptr_t>(receiver);
        const Param* params = m.sig.params.data();
        bool ok = true;
        for (std::size_t i = 0; i < n && ok; ++i) {
            const Value& v = *args[i];
            const TypeRef& t = params[i].type;
            // A value of another kind than its parameter leaves the short path. Its conversion is
            // done by toSlot in callGeneral.
            if (v.kind != t.kind) {
                ok = false;
                break;
            }
            switch (t.kind) {
            case TypeKind::Object: {
                ObjectHeader* o = v.obj.get();
                ok = !o || o->cls == t.cls;
                w[nw++] = reinterpret_cast<std::uintptr_t>(o);
                break;
            }
            case TypeKind::String: w[nw++] = reinterpret_cast<std::uintptr_t>(v.str.get()); break;
            case TypeKind::Double: d[nd++] = v.d; break;
            case TypeKind::Boolean: w[nw++] = v.b; break;
            case TypeKind::Integer:
            case TypeKind::Int32:
                // Truncates to 32 bits, then sign-extends to the full register, matching
                // registerWord for Int32.
                w[nw++] = static_cast<Word>(static_cast<std::int64_t>(static_cast<std::int32_t>(v.i)));
                break;
            case TypeKind::Int64: w[nw++] = static_cast<Word>(v.i); break;
            default: ok = false; break;
            }
        }
        if (ok) {
            const std::size_t objectMark = rt.created.size(), stringMark = rt.createdStrings.size();
            ObjectHeader* savedPending = std::exchange(rt.pending, nullptr);
            Slot result{};
            {
                CurrentGuard guard(&rt);
                // With no Double argument the words-only call skips loading the eight
                // floating-point registers.
                if (plan.noDoubles) {
                    if (plan.doubleResult) result.d = callWordsDouble(m.impl, w);
                    else result.widened = static_cast<ffi_arg>(callWords(m.impl, w));
                } else {
                    if (plan.doubleResult) result.d = callDouble(m.impl, w, d);
                    else result.widened = static_cast<ffi_arg>(callWord(m.impl, w, d));
                }
            }
            CallResult out;
            const TypeKind rk = m.sig.result.kind;
            out.value.kind = rk;
            // The result is read from the pointer member for objects and strings, and owned
            // through adopt. Numbers come back widened as register values.
            if (rk == TypeKind::Object) {
                out.value.obj = adopt<ObjRef>(rt.created, result.p, objectMark);
            } else if (rk == TypeKind::String) {
                out.value.str = adopt<StrRef>(rt.createdStrings, result.p, stringMark);
            } else if (rk != TypeKind::Void) {
                out.value = fromSlot(result, rk, true);
            }
            finishCall(rt, m, out, savedPending, objectMark, stringMark);
            return out;
        }
    }
    return callGeneral(m, receiver, args, n);
}

namespace {

// callInto past its short path, kept out of it so that it stays small: what
// else the binding made or raised, after the short call ...
[[gnu::noinline]] ObjRef finishInto(Runtime::Impl& rt, const MethodInfo& m, void* back, std::size_t objectMark,
                                    std::size_t stringMark, ObjRef& into) {
    // Receives a null savedPending because callInto only takes the short call when nothing was
    // pending.
    CallResult out;
    out.value = Value::object(adopt<ObjRef>(rt.created, back, objectMark));
    finishCall(rt, m, out, nullptr, objectMark, stringMark);
    // The target variable is replaced only when no exception was raised. Otherwise it keeps its
    // old object and the exception is returned.
    if (!out.exception) into = std::move(out.value.obj);
    return std::move(out.exception);
}

// ... and every call of another shape.
[[gnu::noinline]] ObjRef callIntoGeneral(Runtime& rt, const MethodInfo& m, ObjectHeader* receiver,
                                         Value* const* args, std::size_t n, ObjRef& into) {
    // Goes through the full call path, which prepares the plan if needed, and then applies the
    // same rule for when to assign.
    CallResult out = rt.call(m, receiver, args, n);
    if (!out.exception) into = std::move(out.value.obj);
    return std::move(out.exception);
}

} // namespace

ObjRef Runtime::callInto(const MethodInfo& m, ObjectHeader* receiver, Value* const* args, std::size_t n, ObjRef& into) {
    Impl& rt = *impl_;
    const auto* plan = static_cast<const Impl::Prepared*>(m.plan);
    Word w[kDirectWords];
    // The short call requires a plan already prepared, the objects shape, nothing pending and
    // exact classes. Without a plan the general route prepares one.
    if (!plan || !plan->objects || rt.pending || !objectWords(m, *plan, receiver, args, n, w))
        return callIntoGeneral(*this, m, receiver, args, n, into);
    // s = s + x: a new result, nothing else made, nothing raised, takes the
    // variable's place without passing through a handle or a value.
    const std::size_t objectMark = rt.created.size(), stringMark = rt.createdStrings.size();
    void* back;
    {
        CurrentGuard guard(&rt);
        back = reinterpret_cast<void*>(callObjectWords(m.impl, w, n + 1));
    }
    // The short form holds only if nothing was raised, no strings were made, and exactly one
    // object was made and returned.
    if (rt.pending || rt.createdStrings.size() != stringMark || rt.created.size() != objectMark + 1 || !back ||
        rt.created.back() != back)
        return finishInto(rt, m, back, objectMark, stringMark, into);
    // The result takes over the creation reference directly, and the variable's previous object is
    // released by the assignment.
    rt.created.pop_back();
    into = ObjRef(static_cast<ObjectHeader*>(back));
    return {};
}

CallResult Runtime::callGeneral(const MethodInfo& m, ObjectHeader* receiver, Value* const* args, std::size_t n) {
    Impl& rt = *impl_;
    CallResult out;
    auto mismatch = [&] {
        out.exception = newException("TypeMismatchException");
        return out;
    };
    // n + 2 leaves room for the receiver and a conversion destination within kMaxArgs.
    if (n != m.sig.params.size() || n + 2 > kMaxArgs) return mismatch();
    // Unlike the fast paths, subclasses are accepted through isA here, for the receiver and for
    // object arguments.
    if (m.owner && receiver && receiver->cls != m.owner && !receiver->cls->isA(m.owner)) return mismatch();
    const Param* params = m.sig.params.data();
    for (std::size_t i = 0; i < n; ++i) {
        const TypeRef& t = params[i].type;
        if (t.kind == TypeKind::Object)
            if (ObjectHeader* o = args[i]->obj.get(); o && o->cls != t.cls && !o->cls->isA(t.cls)) return mismatch();
    }

    const Impl::Prepared& prep = rt.prepare(m);
    ObjRef dest;
    // The destination is created before the marks are taken, so finishCall does not release it.
    if (prep.twoObject) dest = newObject(m.owner);

    // What the binding creates lands past these marks.
    const std::size_t objectMark = rt.created.size(), stringMark = rt.createdStrings.size();
    ObjectHeader* savedPending = std::exchange(rt.pending, nullptr);
    Slot slots[kMaxArgs];
    void* byRefPointers[kMaxArgs];
    Slot result{};
    if (prep.direct) {
        // Straight into registers; a value of another kind than its parameter
        // (callers other than the interpreter) goes through the slot conversion.
        Word w[kDirectWords] = {};
        double d[kDirectDoubles] = {};
        std::size_t nw = 0, nd = 0;
        if (m.owner) {
            if (prep.twoObject) w[nw++] = reinterpret_cast<std::uintptr_t>(dest.get());
            w[nw++] = reinterpret_cast<std::uintptr_t>(receiver);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Value& v = *args[i];
            const TypeKind k = params[i].type.kind;
            if (params[i].byRef) {
                // A by-reference value is converted into its slot, and the binding gets the slot's
                // address; the value is read back after the call.
                slots[i] = toSlot(v, k);
                w[nw++] = reinterpret_cast<std::uintptr_t>(&slots[i]);
            } else if (v.kind != k) {
                slots[i] = toSlot(v, k);
                if (k == TypeKind::Double) d[nd++] = slots[i].d;
                else w[nw++] = registerWord(slots[i], k, false, nullptr);
            } else {
                switch (k) {
                case TypeKind::Object: w[nw++] = reinterpret_cast<std::uintptr_t>(v.obj.get()); break;
                case TypeKind::String: w[nw++] = reinterpret_cast<std::uintptr_t>(v.str.get()); break;
                case TypeKind::Double: d[nd++] = v.d; break;
                case TypeKind::Boolean: w[nw++] = v.b; break;
                case TypeKind::Integer:
                case TypeKind::Int32: w[nw++] = static_cast<Word>(static_cast<std::int64_t>(static_cast<std::int32_t>(v.i))); break;
                case TypeKind::Int64: w[nw++] = static_cast<Word>(v.i); break;
                default:
                    slots[i] = toSlot(v, k);
                    w[nw++] = registerWord(slots[i], k, false, nullptr);
                    break;
                }
            }
        }
        // The guard is declared in the branch's scope, so it ends as soon as the binding returns.
        CurrentGuard guard(&rt);
        if (prep.doubleResult) result.d = callDouble(m.impl, w, d);
        else result.widened = static_cast<ffi_arg>(callWord(m.impl, w, d));
    } else {
        void* argv[kMaxArgs];
        // Holds the destination and receiver pointers, because libffi needs an address for every
        // argument.
        Slot fixed[2];
        std::size_t k = 0;
        if (m.owner) {
            if (prep.twoObject) {
                fixed[k].p = dest.get();
                argv[k] = &fixed[k];
                ++k;
            }
            fixed[k].p = receiver;
            argv[k] = &fixed[k];
            ++k;
        }
        for (std::size_t i = 0; i < n; ++i, ++k) {
            slots[i] = toSlot(*args[i], params[i].type.kind);
            if (params[i].byRef) {
                byRefPointers[i] = &slots[i];
                // For a by-reference parameter libffi's argument is itself a pointer, so argv
                // points to the slot's address held in byRefPointers.
                argv[k] = &byRefPointers[i];
            } else {
                argv[k] = &slots[i];
            }
        }
        CurrentGuard guard(&rt);
        ffi_call(const_cast<ffi_cif*>(&prep.cif), FFI_FN(m.impl), &result, argv);
    }

    // Who owns what came back: new objects and strings are adopted, the
    // caller's own are retained.
    auto adoptObject = [&](void* p) { return adopt<ObjRef>(rt.created, p, objectMark); };
    auto adoptString = [&](void* p) { return adopt<StrRef>(rt.createdStrings, p, stringMark); };

    const TypeKind rk = m.sig.result.kind;
    // For a conversion the result is the destination object, whatever the binding returned.
    if (prep.twoObject) out.value = Value::object(std::move(dest));
    else if (rk == TypeKind::Object) out.value = Value::object(adoptObject(result.p));
    else if (rk == TypeKind::String) out.value = Value::string(adoptString(result.p));
    else out.value = fromSlot(result, rk, true);

    if (prep.anyByRef) {
        for (std::size_t i = 0; i < n; ++i) {
            const Param& prm = params[i];
            if (!prm.byRef) continue;
            const Slot& s = slots[i];
            // Writes by-reference results back into the caller's values, adopting objects and
            // strings the binding made just as for the result.
            if (prm.type.kind == TypeKind::Object) *args[i] = Value::object(adoptObject(s.p));
            else if (prm.type.kind == TypeKind::String) *args[i] = Value::string(adoptString(s.p));
            else *args[i] = fromSlot(s, prm.type.kind, false);
        }
    }

    // Runs last so that adopt has already nulled the taken entries before the leftover creations
    // are released.
    finishCall(rt, m, out, savedPending, objectMark, stringMark);
    return out;
}

} // namespace host
