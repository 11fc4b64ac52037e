// What every binding file needs: registration of declarations, records of
// host objects, result objects, exceptions and strings.
//
// A binding file (plugin/BindSomething.cpp) holds its bindings and registers
// them itself; there is no central list to edit:
//
//   #include "plugin/Binding.h"
//   namespace kv::plugin {
//   namespace {
//   void* Add(void* self, void* x) {
//       if (!self) return nullptr;   // nil receiver: nil
//       if (!x) return self;         // nil argument: the receiver
//       return make<BigInteger>([&](BigInteger& r) {
//           AddSigned(r, rec<BigInteger>(self), rec<BigInteger>(x));
//       });
//   }
//   const Bindings methods(Cls::BigInteger, {
//       {"Operator_Add(x As BigInteger) As BigInteger", guard<Add>},
//   });
//   const Bindings globals(Table::BigInteger, {  // one of the seven global tables
//       {"kvAbsBI(x As BigInteger) As BigInteger", guard<AbsGlobal>},
//   });
//   } // namespace
//   } // namespace kv::plugin
//
// The declaration text is the signature the host calls with: objects and
// strings are void* (null for Nil), Boolean is bool, Integer/INT32 int32_t,
// the other machine types at their width, Double double, ByRef a pointer to
// the caller's slot. Class methods take the receiver first. The text must
// match the declaration lists in tests/data/declarations character for
// character; a test checks it.
//
// Ownership: make()/newObject() and the string builders hand over one
// reference, which returning the object passes on to the host. Check domains
// before creating the result where you can: an object created and then not
// returned is reclaimed by our host, but not necessarily by others.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "integer/BigInteger.h"
#include "plugin/ClassRecords.h"
#include "plugin/Host.h"

namespace kv {
struct BigFloat;
struct BigComplex;
struct ComplexVector;
struct BigFraction;
struct BigPoly;
struct BigMatrix;
} // namespace kv

namespace kv::plugin {

// ---- registration ----

// A binding as registered: guard<Fn> is Fn behind the boundary no C++
// exception crosses. Whatever escapes Fn (a failed allocation, a result too
// large for a record, or a fault of ours) raises kvOverflowOrNegativeException
// and the binding returns nil, zero or nothing; the records stay valid.
// Bindings that must also drop a half-made result use make() or guarded().
template <class R, class... A> struct Guarded {
    R (*fn)(A...);
};
void failedAtBoundary();
template <auto Fn> struct Boundary;
template <class R, class... A, R (*Fn)(A...)> struct Boundary<Fn> {
    static R call(A... args) {
        try {
            return Fn(args...);
        } catch (...) {
            failedAtBoundary();
            return R();
        }
    }
};
template <auto Fn> inline constexpr auto guard = Guarded{&Boundary<Fn>::call};

struct Binding {
    const char* declaration;
    void* implementation;
    template <class R, class... A>
    Binding(const char* decl, Guarded<R, A...> g)
        : declaration(decl), implementation(reinterpret_cast<void*>(g.fn)) {}
    // A bare function would let exceptions reach the host: register guard<Fn>.
    template <class R, class... A> Binding(const char*, R (*)(A...)) = delete;
};

// Appends bindings to a class's method table or to global table 1..7 while the
// plugin is being loaded; order within a table is not significant.
// The seven global method tables, in registration order; each is named by the
// class its functions mostly serve.
enum class Table : int {
    BigInteger = 1, BigFloat, BigComplex, ComplexVector, BigFraction, BigPoly, BigMatrix,
};

class Bindings {
public:
    Bindings(Cls cls, std::initializer_list<Binding> list);
    Bindings(Table table, std::initializer_list<Binding> list);
};

// The collected tables (read by the entry point and by tests).
std::vector<MethodRecord>& ClassTable(Cls cls);
std::vector<MethodRecord>& GlobalTable(Table table);

// ---- records ----

template <class T> struct ClassOfRecord;  // record type -> host class
template <> struct ClassOfRecord<BigInteger> { static constexpr Cls value = Cls::BigInteger; };
template <> struct ClassOfRecord<BigFloat> { static constexpr Cls value = Cls::BigFloat; };
template <> struct ClassOfRecord<BigComplex> { static constexpr Cls value = Cls::BigComplex; };
template <> struct ClassOfRecord<ComplexVector> { static constexpr Cls value = Cls::ComplexVector; };
template <> struct ClassOfRecord<BigFraction> { static constexpr Cls value = Cls::BigFraction; };
template <> struct ClassOfRecord<BigPoly> { static constexpr Cls value = Cls::BigPoly; };
template <> struct ClassOfRecord<BigMatrix> { static constexpr Cls value = Cls::BigMatrix; };
template <class T> inline constexpr Cls classOf = ClassOfRecord<T>::value;

// The record of a non-nil object of T's class.
template <class T> T& rec(void* object) {
    return *static_cast<T*>(RecordData(classOf<T>, object));
}
// Null for a nil object.
template <class T> T* recordOf(void* object) {
    return static_cast<T*>(RecordData(classOf<T>, object));
}

// Declares how a class's record releases its storage; the host calls it when
// an object dies. One per value class, in that class's binding file:
//   const RecordRelease<BigInteger, ReleaseInteger> releaseBigInteger;
template <class T, void (*Release)(T&)> struct RecordRelease {
    RecordRelease() {
        ClassRecord& c = ClassRecordOf(classOf<T>);
        c.dataSize = sizeof(T);
        c.destructor = [](void* data) { Release(*static_cast<T*>(data)); };
    }
};

// ---- objects and exceptions ----

// Raises one of the eight exception classes; the caller returns at once.
void raise(Cls exception);

// A new object of class c; on failure raises kvNilObjectException and
// returns null.
inline void* newObject(Cls c) {
    void* obj = PluginNewInstance(ClassName(c));
    if (!obj) raise(Cls::NilObject);
    return obj;
}

// The boundary no C++ exception crosses: runs compute and returns true, or,
// when it fails for want of memory (a result larger than a record may hold,
// an allocation refused), raises kvOverflowOrNegativeException and returns
// false. Core operations leave every record valid when that happens.
template <class F> bool guarded(F&& compute) {
    try {
        compute();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    raise(Cls::OverflowOrNegative);
    return false;
}

// Frees what the record of an object about to be dropped holds.
void releaseRecord(Cls c, void* object);

// A loop such as s = s + x makes one BigInteger result and drops one per
// step. The limbs of a dropped one are kept (a few small buffers) and given
// to the next result make() creates, which core operations reuse as they
// reuse any destination, sparing an allocation and a release per step.
// RecycleInteger is BigInteger's destructor; SeedInteger fills a zero record
// with a kept buffer (its value stays 0).
struct KeptLimbs {
    static constexpr int kCount = 16;
    static constexpr std::int32_t kMaxCapacity = 256;
    struct Buffer {
        Limb* limbs;
        std::int32_t capacity;
    };
    static inline Buffer buffers[kCount];
    static inline int count = 0;
};
inline void RecycleInteger(BigInteger& r) {
#ifndef KV_SANITIZE_BUILD  // sanitized builds allocate afresh, so use after release is caught
    if (r.limbs && r.capacity > 0 && r.capacity <= KeptLimbs::kMaxCapacity && KeptLimbs::count < KeptLimbs::kCount) {
        KeptLimbs::buffers[KeptLimbs::count++] = {r.limbs, r.capacity};
        r = {};
        return;
    }
#endif
    ReleaseInteger(r);
    r = {};
}
inline void SeedInteger(BigInteger& r) {
#ifndef KV_SANITIZE_BUILD
    if (KeptLimbs::count == 0 || r.limbs) return;
    const KeptLimbs::Buffer& k = KeptLimbs::buffers[--KeptLimbs::count];
    r.limbs = k.limbs;
    r.capacity = k.capacity;
    r.size = 0;
#else
    (void)r;
#endif
}

// Creates the result object of T's class and computes into its record:
//   return make<BigInteger>([&](BigInteger& r) { CopyInteger(r, rec<BigInteger>(x)); });
// A computation that runs out of room gives nil (see guarded).
template <class T, class F> void* make(F&& compute) {
    void* obj = newObject(classOf<T>);
    if (!obj) return nullptr;
    if constexpr (std::is_same_v<T, BigInteger>) SeedInteger(rec<T>(obj));
    if (guarded([&] { compute(rec<T>(obj)); })) return obj;
    releaseRecord(classOf<T>, obj);
    return nullptr;
}
// raise() for bindings that return nil afterwards: return fail(Cls::BadInput);
inline void* fail(Cls exception) {
    raise(exception);
    return nullptr;
}
// NaN and the infinities are not numbers any record can hold: a Double
// operand that is one raises kvBadInputException (true: the caller returns).
bool notFinite(double x);

// The default nil outcome of a global method: kvNilObjectException, nil.
inline void* nilObject() { return fail(Cls::NilObject); }

// ---- strings ----

// The bytes of a host string as NUL-terminated text (empty for null).
std::string text(void* hostString);
// The same for a number reader: false, with kvBadInputException raised, when
// the string holds a NUL byte (the text would not be what gets read).
bool numberText(void* hostString, std::string& out);
// A UTF-8 host string holding a core-allocated buffer's text; frees buffer.
void* hostString(char* buffer);
void* hostString(std::string_view text);
// The nil outcome of text-returning methods: length 0, no encoding tag.
void* emptyString();

} // namespace kv::plugin
