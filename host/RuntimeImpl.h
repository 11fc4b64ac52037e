// Runtime internals shared by the host's source files.
#pragma once
#include <cstdlib>
#include <deque>
#include <ffi.h>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/Abi.h"
#include "host/Runtime.h"

namespace host {

// A stack of what the plugin made during the calls in progress (each call
// keeps a mark into it). A push is a store and an increment, growth is out of
// line, so the creation path needs no saved registers.
template <class T> class MadeList {
public:
    MadeList() = default;
    MadeList(const MadeList&) = delete;
    MadeList& operator=(const MadeList&) = delete;
    ~MadeList() { std::free(items_); }
    std::size_t size() const { return size_; }
    T*& operator[](std::size_t i) { return items_[i]; }
    T* back() const { return items_[size_ - 1]; }
    void pop_back() { --size_; }
    void truncate(std::size_t n) { size_ = n; }
    T** begin() { return items_; }
    T** end() { return items_ + size_; }
    void push(T* p) {
        if (size_ == capacity_) [[unlikely]] grow();
        items_[size_++] = p;
    }

private:
    [[gnu::noinline]] void grow() {
        std::size_t n = capacity_ ? 2 * capacity_ : 64;
        void* more = std::realloc(items_, n * sizeof(T*));
        if (!more) std::abort();
        items_ = static_cast<T**>(more);
        capacity_ = n;
    }
    T** items_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
};

struct Runtime::Impl {
    double version = 0;
    Runtime* self = nullptr;
    Counters* counters = new Counters;
    std::vector<std::unique_ptr<ClassInfo>> ownedClasses;
    std::vector<const ClassInfo*> classes;
    std::deque<MethodInfo> globalStore;
    std::vector<const MethodInfo*> globals;
    std::vector<const void*> records;
    const void* lastGlobalRecord = nullptr;
    int globalTable = 0;
    void* handle = nullptr;

    // Objects and strings handed to the plugin during the current call; what
    // it neither returns nor raises is released when the call ends.
    MadeList<ObjectHeader> created;
    MadeList<StringObject> createdStrings;
    ObjectHeader* pending = nullptr;

    struct Prepared {
        ffi_cif cif;
        std::vector<ffi_type*> types;
        bool twoObject = false;  // Operator_Convert() As BigFloat/BigComplex
        // Called without libffi: every argument goes to the next integer or
        // floating-point register, as the C calling convention assigns them.
        bool direct = false;
        bool doubleResult = false;
        bool anyByRef = false;
        // Direct, every argument by value and no two-object form: the
        // interpreter's usual call, which takes the short path.
        bool simple = false;
        bool noDoubles = false;  // no Double argument: the doubles' registers stay as they are
        std::uint8_t floatMask[4] = {};  // bit k: argument k is a Double
        // A class method taking objects by value and returning one, as every
        // operator on values does: the shortest path, with the classes the
        // arguments must have exactly.
        bool objects = false;
        std::uint8_t arity = 0;
        const ClassInfo* argClass[5] = {};
    };
    std::deque<Prepared> plans;  // stable addresses: MethodInfo::plan points here

    // The plugin names classes by the same static strings it registered them
    // with, so the pointer is the key: a pointer a class record carried at
    // registration means that class, whatever text it points at by now.
    struct NameCacheEntry {
        const char* name = nullptr;
        const ClassInfo* cls = nullptr;
    };
    NameCacheEntry nameCache[16];
    std::vector<NameCacheEntry> registeredNames;
    const ClassInfo* classByName(const char* name) {
        NameCacheEntry& e = nameCache[(reinterpret_cast<std::uintptr_t>(name) >> 3) % std::size(nameCache)];
        return e.name == name ? e.cls : classByNameSlow(name, e);
    }
    const ClassInfo* classByNameSlow(const char* name, NameCacheEntry& e);

    ClassInfo* addClass(std::string name, const ClassInfo* super);
    ObjectHeader* newObject(const ClassInfo* cls);
    StringObject* newString(const char* text, std::size_t n);
    const Prepared& prepare(const MethodInfo& m);
};

// The runtime whose plugin is running: the host entry points have no context
// argument, so they find it here.
extern Runtime::Impl* gCurrent;

struct CurrentGuard {
    Runtime::Impl* saved;
    explicit CurrentGuard(Runtime::Impl* rt) : saved(gCurrent) { gCurrent = rt; }
    ~CurrentGuard() { gCurrent = saved; }
};

} // namespace host
