// The stand-in host runtime: loads the plugin, keeps the registered classes
// and methods, owns objects and strings, and calls bindings by declaration.
// This is the whole surface the interpreter (basic/) uses.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ClassInfo;
class Runtime;

enum class TypeKind : std::uint8_t {
    Void, Boolean, Integer, Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64,
    Double, String, Object
};

struct TypeRef {
    TypeKind kind = TypeKind::Void;
    const ClassInfo* cls = nullptr;  // for Object
    bool operator==(const TypeRef&) const = default;
};

struct Param {
    std::string name;
    TypeRef type;
    bool byRef = false;
};

// A parsed declaration text such as "Operator_Add(x As BigInteger) As BigInteger".
struct Signature {
    std::string name;
    std::vector<Param> params;
    TypeRef result;  // Void when the text has no "As" clause
};

struct MethodInfo {
    std::string declaration;          // exactly as registered
    Signature sig;
    void* impl = nullptr;
    const ClassInfo* owner = nullptr;  // null for a global method
    int table = 0;                     // 1..7 for global methods, 0 for class methods;
                                       // counted as tables arrive, so an empty one is not seen
    mutable const void* plan = nullptr;  // the host's call plan, made at the first call
};

struct ClassInfo {
    std::string name;
    const ClassInfo* super = nullptr;
    bool isException = false;          // derives from RuntimeException
    bool fromPlugin = false;
    std::size_t dataSize = 0;
    std::size_t dataOffset = 0;
    std::vector<MethodInfo> methods;   // class methods in registration order
    const void* record = nullptr;      // the plugin's class definition record
    void (*destructor)(void* instanceData) = nullptr;  // see plugin ABI notes
    mutable void* spares = nullptr;    // host-internal: where freed objects of the class wait
    bool isA(const ClassInfo* other) const;  // same class or a subclass of it
};

// Objects and strings are reference counted; these handles retain/release.
struct ObjectHeader;  // host-private layout; instance data at dataOffset
struct StringObject;  // layout shared with the plugin (see host/Abi.h)

class ObjRef {
public:
    ObjRef() = default;
    explicit ObjRef(ObjectHeader* adopt) : p_(adopt) {}  // takes one reference
    static ObjRef retain(ObjectHeader* p);                // adds one reference
    ObjRef(const ObjRef& o) : p_(o.p_) { if (p_) addRef(p_); }
    ObjRef(ObjRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ObjRef& operator=(ObjRef o) noexcept { std::swap(p_, o.p_); return *this; }
    // Values hold handles that are mostly empty: only a real one costs a call.
    ~ObjRef() { if (p_) release(p_); }
    ObjectHeader* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    const ClassInfo* cls() const;
    void* data() const;  // instance data
    bool operator==(const ObjRef& o) const { return p_ == o.p_; }
    // An exception's message: what Raise gave, or the declaration whose call raised it.
    std::string_view message() const;
    void setMessage(std::string_view text) const;
private:
    static void addRef(ObjectHeader* p);
    static void release(ObjectHeader* p);
    ObjectHeader* p_ = nullptr;
};

class StrRef {
public:
    StrRef() = default;
    explicit StrRef(StringObject* adopt) : p_(adopt) {}
    static StrRef retain(StringObject* p);
    StrRef(const StrRef& o) : p_(o.p_) { if (p_) addRef(p_); }
    StrRef(StrRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    StrRef& operator=(StrRef o) noexcept { std::swap(p_, o.p_); return *this; }
    ~StrRef() { if (p_) release(p_); }
    StringObject* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    std::string_view bytes() const;  // empty for a null string
    std::uint32_t encoding() const;  // 0 when untagged
private:
    static void addRef(StringObject* p);
    static void release(StringObject* p);
    StringObject* p_ = nullptr;
};

// A host value. Integers of every width are held in i (signed kinds) or u
// (unsigned kinds); Object with a null obj is Nil.
struct Value {
    TypeKind kind = TypeKind::Void;
    bool b = false;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    ObjRef obj;
    StrRef str;

    static Value nil() { Value v; v.kind = TypeKind::Object; return v; }
    static Value boolean(bool x) { Value v; v.kind = TypeKind::Boolean; v.b = x; return v; }
    static Value integer(std::int64_t x, TypeKind k = TypeKind::Integer);  // signed kinds
    static Value unsignedInt(std::uint64_t x, TypeKind k);                  // unsigned kinds
    static Value real(double x) { Value v; v.kind = TypeKind::Double; v.d = x; return v; }
    static Value object(ObjRef o) { Value v; v.kind = TypeKind::Object; v.obj = std::move(o); return v; }
    static Value string(StrRef s) { Value v; v.kind = TypeKind::String; v.str = std::move(s); return v; }
};

struct CallResult {
    Value value;        // Void for methods returning nothing
    ObjRef exception;   // set when the binding raised (RuntimeRaiseException)
};

class Runtime {
public:
    explicit Runtime(double reportedVersion = 2026.0);  // 0 = cannot report
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // dlopen the plugin and call REALPluginMain with our resolver.
    bool load(const std::string& pluginPath, std::string& error);
    double reportedVersion() const;

    // Every class the host knows: its own (RuntimeException,
    // NilObjectException, TypeMismatchException, DivideByZeroException,
    // OutOfBoundsException) and
    // then the plugin's in registration order.
    const std::vector<const ClassInfo*>& classes() const;
    const ClassInfo* findClass(std::string_view name) const;  // case-insensitive
    const std::vector<const MethodInfo*>& globals() const;    // registration order
    // Records and method tables exactly as the plugin handed them over, for tests.
    const std::vector<const void*>& registeredClassRecords() const;

    ObjRef newObject(const ClassInfo* cls);        // instance data all zero
    StrRef newString(std::string_view bytes);      // tagged UTF-8
    ObjRef newException(std::string_view className);

    // Calls a binding. receiver is ignored for global methods. args follow
    // sig.params in order and must already have the parameter kinds; ByRef
    // arguments are written back in place. Returned objects the binding did not
    // create (the receiver, an argument) are retained, new ones adopted.
    CallResult call(const MethodInfo& m, const ObjRef& receiver, std::vector<Value>& args);
    // The same with the arguments where they are (args[i] for parameter i, n
    // of them), so a caller need not copy its variables into a vector.
    CallResult call(const MethodInfo& m, ObjectHeader* receiver, Value* const* args, std::size_t n);
    // The same for a method returning an object, the result stored straight
    // into `into` (whose previous object is released): the interpreter's
    // `variable = a + b`. Returns what the binding raised, and then leaves
    // `into` as it was.
    ObjRef callInto(const MethodInfo& m, ObjectHeader* receiver, Value* const* args, std::size_t n, ObjRef& into);

    std::size_t liveObjects() const;  // objects not yet destroyed (tests)
    std::size_t liveStrings() const;

    struct Impl;  // host-internal

private:
    CallResult callGeneral(const MethodInfo& m, ObjectHeader* receiver, Value* const* args, std::size_t n);
    std::unique_ptr<Impl> impl_;
};

// Parses a declaration text against the runtime's known classes; type names
// are case-insensitive. Returns false with a message for malformed text.
bool parseDeclaration(std::string_view text, const Runtime& rt, Signature& out, std::string& error);

} // namespace host
