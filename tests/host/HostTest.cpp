// The stand-in host: loading, objects and strings, declarations, and the call
// layer, driven through a fixture plugin that echoes what it receives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "host/Runtime.h"

namespace {

using host::ObjRef;
using host::TypeKind;
using host::Value;

// Makes a runtime that reports the given version, then loads the plugin at path. A failed load is
// recorded as a test failure along with the loader's error text, but the runtime is still
// returned.
std::unique_ptr<host::Runtime> load(const char* path, double version = 2026.0) {
    auto rt = std::make_unique<host::Runtime>(version);
    std::string error;
    EXPECT_TRUE(rt->load(path, error)) << error;
    return rt;
}

// Returns the one runtime that every test here shares, loaded from the fixture plugin on first
// use. Live counts and deaths carry over from test to test, so each test compares against values
// it reads at its own start.
host::Runtime& fixture() {
    static std::unique_ptr<host::Runtime> rt = load(KV_FIXTURE_PATH);
    return *rt;
}

// With an empty class name, searches the global methods, otherwise the named class's methods. The
// first method whose name matches is returned.
const host::MethodInfo& method(host::Runtime& rt, std::string_view cls, std::string_view name) {
    if (cls.empty()) {
        for (const host::MethodInfo* m : rt.globals())
            if (m->sig.name == name) return *m;
    } else if (const host::ClassInfo* c = rt.findClass(cls)) {
        for (const host::MethodInfo& m : c->methods)
            if (m.sig.name == name) return m;
    }
    ADD_FAILURE() << "no method " << cls << "." << name;
    // There is no MethodInfo to return by reference, so the process stops instead of going on.
    std::abort();
}

// args is a copy, so by-ref write-backs never reach the caller. Tests that read by-ref slots call
// fixture().call directly.
host::CallResult call(std::string_view cls, std::string_view name, const ObjRef& self, std::vector<Value> args = {}) {
    return fixture().call(method(fixture(), cls, name), self, args);
}

// The returned reference holds the new Box, whose value the Constructor set to v.
ObjRef box(std::int64_t v) {
    ObjRef o = fixture().newObject(fixture().findClass("Box"));
    call("Box", "Constructor", o, {Value::integer(v, TypeKind::Int64)});
    return o;
}

// Reads the fixture's count of dead objects, which grows each time an object reaches its class's
// destructor slot (see OwnershipOfReturnedAndDroppedObjects).
std::int32_t deaths() { return static_cast<std::int32_t>(call("", "Deaths", {}).value.i); }

// Each Echo method returns its argument. The extremes of each width would show up any sign
// extension or truncation, on the way in or on the way out.
TEST(HostCall, MachineTypesKeepWidthAndSignBothWays) {
    struct Case { const char* fn; TypeKind kind; std::int64_t i; std::uint64_t u; };
    const Case cases[] = {
        {"EchoI8", TypeKind::Int8, -128, 0},    {"EchoI8", TypeKind::Int8, 127, 0},
        {"EchoU8", TypeKind::UInt8, 0, 255},    {"EchoI16", TypeKind::Int16, -32768, 0},
        {"EchoU16", TypeKind::UInt16, 0, 65535}, {"EchoI32", TypeKind::Int32, INT32_MIN, 0},
        {"EchoU32", TypeKind::UInt32, 0, UINT32_MAX}, {"EchoI64", TypeKind::Int64, INT64_MIN, 0},
        {"EchoU64", TypeKind::UInt64, 0, UINT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fn);
        // A case whose u is 0 is sent as signed. Every unsigned case has a nonzero maximum, so
        // none of them is sent the wrong way.
        bool isSigned = c.u == 0;
        Value in = isSigned ? Value::integer(c.i, c.kind) : Value::unsignedInt(c.u, c.kind);
        auto r = call("", c.fn, {}, {in});
        EXPECT_EQ(r.value.kind, c.kind);
        if (isSigned) EXPECT_EQ(r.value.i, c.i);
        else EXPECT_EQ(r.value.u, c.u);
    }
    // Doubles are compared exactly, so the smallest denormal and 1e308 must come back unchanged.
    for (double d : {0.0, -1.5, 1e308, std::numeric_limits<double>::denorm_min()})
        EXPECT_EQ(call("", "EchoD", {}, {Value::real(d)}).value.d, d);
    EXPECT_FALSE(call("", "NotB", {}, {Value::boolean(true)}).value.b);
    EXPECT_TRUE(call("", "NotB", {}, {Value::boolean(false)}).value.b);
}

// Callers other than the interpreter may pass a value of another kind than
// the parameter's: it converts as the parameter type says, on every path.
TEST(HostCall, ArgumentsOfAnotherKindConvert) {
    struct Case { const char* fn; Value in; TypeKind kind; double want; };
    // Each value converts to the parameter's type. 300 into an Int8 wraps to 300 - 256 = 44, 5.9
    // into a UInt64 truncates to 5, and true becomes 1.
    const Case cases[] = {
        {"EchoD", Value::integer(-3), TypeKind::Double, -3},
        {"EchoI8", Value::integer(300, TypeKind::Int64), TypeKind::Int8, 44},
        {"EchoI32", Value::boolean(true), TypeKind::Int32, 1},
        {"EchoU64", Value::real(5.9), TypeKind::UInt64, 5},
        {"EchoI64", Value::unsignedInt(7, TypeKind::UInt8), TypeKind::Int64, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fn);
        auto r = call("", c.fn, {}, {c.in});
        ASSERT_EQ(r.value.kind, c.kind);
        // Results are read from the field their kind uses, then widened to double so one
        // comparison covers them all. These values are small enough for the widening to be exact.
        double got = c.kind == TypeKind::Double ? r.value.d
                   : c.kind == TypeKind::UInt64 ? static_cast<double>(r.value.u)
                                                : static_cast<double>(r.value.i);
        EXPECT_EQ(got, c.want);
    }
}

TEST(HostCall, ParametersArriveInOrder) {
    ObjRef b = box(77);
    // One argument of each kind, in a fixed order. Mix returns them as text separated by spaces,
    // so an argument out of place shows in the string. The Box adds its value, 77.
    auto r = call("", "Mix", {},
                  {Value::integer(-3, TypeKind::Int8), Value::unsignedInt(200, TypeKind::UInt8),
                   Value::integer(-300, TypeKind::Int16), Value::unsignedInt(60000, TypeKind::UInt16),
                   Value::integer(-70000), Value::unsignedInt(4000000000u, TypeKind::UInt32),
                   Value::integer(-5000000000LL, TypeKind::Int64),
                   Value::unsignedInt(18000000000000000000ull, TypeKind::UInt64), Value::real(0.1),
                   Value::boolean(true), Value::string(fixture().newString("héllo")), Value::object(b)});
    EXPECT_EQ(r.value.str.bytes(),
              "-3 200 -300 60000 -70000 4000000000 -5000000000 18000000000000000000 0.10000000000000001 1 héllo 77");
    // The same encoding that newString gives its strings (see ClassesObjectsAndStrings).
    EXPECT_EQ(r.value.str.encoding(), 0x08000100u);
    r = call("", "Mix", {},
             {Value::integer(0, TypeKind::Int8), Value::unsignedInt(0, TypeKind::UInt8), Value::integer(0, TypeKind::Int16),
              Value::unsignedInt(0, TypeKind::UInt16), Value::integer(0), Value::unsignedInt(0, TypeKind::UInt32),
              Value::integer(0, TypeKind::Int64), Value::unsignedInt(0, TypeKind::UInt64), Value::real(0),
              Value::boolean(false), Value::string({}), Value::nil()});
    // The null string prints as an empty field, which leaves two spaces, and the nil object prints
    // as -1.
    EXPECT_EQ(r.value.str.bytes(), "0 0 0 0 0 0 0 0 0 0  -1") << "null string and nil object";
    // Doubles between integer and object parameters check that each kind keeps its place when the
    // kinds are mixed.
    r = call("", "Interleaved", {},
             {Value::real(1), Value::integer(-2, TypeKind::Int16), Value::real(3), Value::object(b), Value::real(4),
              Value::unsignedInt(255, TypeKind::UInt8)});
    EXPECT_EQ(r.value.d, 1000 - 200 + 30 + 4 + 127.5 + 770000);
}

TEST(HostCall, ByRefSlotsAreWrittenBack) {
    ObjRef b = box(1);
    // Passed straight to fixture().call so the slots the method writes into stay visible here.
    std::vector<Value> args{Value::integer(21), Value::real(1.25), Value::boolean(false)};
    fixture().call(method(fixture(), "Box", "Swap"), b, args);
    EXPECT_EQ(args[0].i, -21);
    EXPECT_EQ(args[1].d, 2.5);
    EXPECT_TRUE(args[2].b);
}

TEST(HostCall, OwnershipOfReturnedAndDroppedObjects) {
    host::Runtime& rt = fixture();
    ObjRef b = box(5);
    // Counts are read after box(5), so they measure only what the block below makes.
    const std::size_t objects = rt.liveObjects(), strings = rt.liveStrings();
    const int died = deaths();
    {
        auto same = call("Box", "Self", b);
        EXPECT_EQ(same.value.obj, b) << "the receiver comes back, retained";
        auto made = call("Box", "Fresh", b);
        EXPECT_EQ(call("Box", "Get", made.value.obj).value.i, 6);
        // Fresh's result is the one new live object; Self added none.
        EXPECT_EQ(rt.liveObjects(), objects + 1);
        auto leaky = call("Box", "Leaky", b);
        EXPECT_EQ(rt.liveObjects(), objects + 2) << "what the binding dropped is reclaimed";
        EXPECT_EQ(rt.liveStrings(), strings);
    }
    // The block's results are released as it ends. b is held outside it and lives on.
    EXPECT_EQ(rt.liveObjects(), objects);
    // The three are Fresh's result, Leaky's result and the object Leaky dropped.
    EXPECT_EQ(deaths(), died + 3) << "each dying object reaches the class's destructor slot";
    EXPECT_EQ(call("Box", "Get", b).value.i, 5);
}

// The interpreter's `variable = call`: the result takes the place of what the
// variable held, which is released; a raised exception leaves it alone.
TEST(HostCall, CallIntoReplacesTheTarget) {
    host::Runtime& rt = fixture();
    const std::size_t objects = rt.liveObjects();
    const int died = deaths();
    {
        ObjRef b = box(5);
        ObjRef into = b;
        // Calls with into as both the receiver and the target, and no arguments. A null return
        // means no exception was raised.
        auto callInto = [&](std::string_view name) {
            return rt.callInto(method(rt, "Box", name), into.get(), nullptr, 0, into);
        };
        auto get = [](const ObjRef& o) { return call("Box", "Get", o).value.i; };
        EXPECT_FALSE(callInto("Fresh"));
        EXPECT_EQ(get(into), 6);
        // b still holds the original 5. Only the reference in into was replaced.
        EXPECT_EQ(get(b), 5);
        ObjRef six = into;
        EXPECT_FALSE(callInto("Self"));
        EXPECT_EQ(into, six) << "the receiver itself, retained";
        // After this, into is the only holder of the 6 box, so replacing it below kills that box.
        six = {};
        EXPECT_FALSE(callInto("Leaky"));  // made and dropped objects and strings on the way
        EXPECT_EQ(get(into), 7);
        EXPECT_EQ(deaths(), died + 2) << "the replaced 6 and the dropped box";
        ObjRef seven = into;
        // The exception is returned, and into still holds the 7.
        ObjRef e = callInto("Fail");
        ASSERT_TRUE(e);
        EXPECT_EQ(e.cls()->name, "BoxException");
        EXPECT_EQ(into, seven);
    }
    EXPECT_EQ(rt.liveObjects(), objects);
    // Leaving the block kills b's 5 and into's 7, which makes four deaths in all.
    EXPECT_EQ(deaths(), died + 4);
}

// Crowd makes and drops many objects within one call, through both callInto and call. Each result
// is one more than its receiver: 1 gives 2, and 2 gives 3.
TEST(HostCall, ManyObjectsMadeInOneCall) {
    host::Runtime& rt = fixture();
    const std::size_t objects = rt.liveObjects(), strings = rt.liveStrings();
    {
        ObjRef into = box(1);
        EXPECT_FALSE(rt.callInto(method(rt, "Box", "Crowd"), into.get(), nullptr, 0, into));
        EXPECT_EQ(call("Box", "Get", into).value.i, 2);
        ObjRef viaCall = call("Box", "Crowd", into).value.obj;
        EXPECT_EQ(call("Box", "Get", viaCall).value.i, 3);
        // The two live objects are into's 2 and viaCall's 3. The replaced 1 had no other holder
        // and is gone.
        EXPECT_EQ(rt.liveObjects(), objects + 2) << "the 400 dropped on the way are reclaimed";
        EXPECT_EQ(rt.liveStrings(), strings);
    }
    EXPECT_EQ(rt.liveObjects(), objects);
}

TEST(HostCall, NewInstanceByNameAndFreshData) {
    host::Runtime& rt = fixture();
    // Make must agree with findClass for every name, including the lowercase "box" and a name no
    // class has. Box comes back between the others.
    for (const char* name : {"Box", "BoxException", "box", "Box", "NoSuchClass", "Box"}) {
        ObjRef o = call("", "Make", {}, {Value::string(rt.newString(name))}).value.obj;
        const host::ClassInfo* want = rt.findClass(name);
        EXPECT_EQ(o.cls(), want) << name;
    }
    // A released object's memory may serve the next one: it still starts zeroed.
    for (int i = 0; i < 3; ++i) {
        // The box(41) temporary is released at the end of this statement, so the next newObject
        // may get its memory.
        ObjRef b = call("Box", "Fresh", box(41)).value.obj;
        EXPECT_EQ(call("Box", "Get", b).value.i, 42);
        // This Box never ran its Constructor, so it must read 0 and not whatever the freed object
        // left behind.
        EXPECT_EQ(call("Box", "Get", fixture().newObject(fixture().findClass("Box"))).value.i, 0);
    }
}

TEST(HostCall, RaisedExceptionsReachTheCaller) {
    ObjRef b = box(1);
    // Fail raises a BoxException, which derives from RuntimeException, and leaves the result
    // object empty.
    auto r = call("Box", "Fail", b);
    ASSERT_TRUE(r.exception);
    EXPECT_EQ(r.exception.cls()->name, "BoxException");
    EXPECT_TRUE(r.exception.cls()->isA(fixture().findClass("RuntimeException")));
    EXPECT_FALSE(r.value.obj);
    EXPECT_FALSE(call("Box", "Self", b).exception) << "the slot is cleared for the next call";
}

TEST(HostCall, ObjectsOfTheWrongClassAreRefusedBeforeTheCall) {
    ObjRef f = fixture().newObject(fixture().findClass("BigFloat"));
    const int died = deaths();
    // A BigFloat is given where Mix expects its object argument, and it is also the receiver of
    // Box.Get. Both are refused with TypeMismatchException, and no object dies along the way.
    auto r = call("", "Mix", {},
                  {Value::integer(0, TypeKind::Int8), Value::unsignedInt(0, TypeKind::UInt8), Value::integer(0, TypeKind::Int16),
                   Value::unsignedInt(0, TypeKind::UInt16), Value::integer(0), Value::unsignedInt(0, TypeKind::UInt32),
                   Value::integer(0, TypeKind::Int64), Value::unsignedInt(0, TypeKind::UInt64), Value::real(0),
                   Value::boolean(false), Value::string({}), Value::object(f)});
    EXPECT_EQ(r.exception.cls()->name, "TypeMismatchException");
    EXPECT_EQ(call("Box", "Get", f).exception.cls()->name, "TypeMismatchException");
    EXPECT_EQ(deaths(), died);
}

// The float and complex self-conversions get a new object and the receiver.
TEST(HostCall, TwoObjectConvert) {
    host::Runtime& rt = fixture();
    ObjRef f = rt.newObject(rt.findClass("BigFloat"));
    const host::MethodInfo *conv = nullptr, *fromDouble = nullptr;
    // BigFloat's methods are told apart by parameter count: the parameterless one is the
    // conversion, and the other sets the value from a double.
    for (const auto& m : rt.findClass("BigFloat")->methods) (m.sig.params.empty() ? conv : fromDouble) = &m;
    std::vector<Value> four{Value::real(4.0)}, none;
    rt.call(*fromDouble, f, four);
    auto r = rt.call(*conv, f, none);
    ASSERT_TRUE(r.value.obj);
    EXPECT_NE(r.value.obj, f);
    // The new object's data starts with an int64, which the fixture sets from the receiver: 4.0
    // gives 40.
    EXPECT_EQ(*static_cast<std::int64_t*>(r.value.obj.data()), 40);
}

// The version given to Runtime is what the plugin's Version method reports. With 0, Version
// returns -1.
TEST(HostRuntime, ReportedVersionAndIndependentLoads) {
    auto old = load(KV_FIXTURE_PATH, 5.8);
    auto none = load(KV_FIXTURE_PATH, 0);
    std::vector<Value> args;
    EXPECT_EQ(old->call(method(*old, "", "Version"), {}, args).value.d, 5.8);
    EXPECT_EQ(none->call(method(*none, "", "Version"), {}, args).value.d, -1) << "no version entry point";
    // Each load has its own plugin state.
    { ObjRef o = old->newObject(old->findClass("Box")); }
    EXPECT_EQ(old->call(method(*old, "", "Deaths"), {}, args).value.i, 1);
    EXPECT_EQ(none->call(method(*none, "", "Deaths"), {}, args).value.i, 0);
}

// With no plugin loaded, the runtime has just its five exception classes, in this order. Each one
// derives from the first, including the first itself.
TEST(HostRuntime, ClassesObjectsAndStrings) {
    host::Runtime rt;
    const char* own[] = {"RuntimeException", "NilObjectException", "TypeMismatchException", "DivideByZeroException",
                         "OutOfBoundsException"};
    ASSERT_EQ(rt.classes().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rt.classes()[i]->name, own[i]);
        EXPECT_TRUE(rt.classes()[i]->isException);
        EXPECT_TRUE(rt.classes()[i]->isA(rt.classes()[0]));
    }
    // Class lookup ignores case.
    EXPECT_EQ(rt.findClass("nilobjectexception"), rt.classes()[1]);
    // An exception object counts as a live object.
    ObjRef e = rt.newException("DivideByZeroException");
    ASSERT_TRUE(e);
    EXPECT_EQ(rt.liveObjects(), 1u);
    {
        // The embedded NUL stays, so the length is 3. The copy t shares the string, so one string
        // is live until both references end.
        host::StrRef s = rt.newString(std::string_view("a\0b", 3));
        host::StrRef t = s;
        EXPECT_EQ(s.bytes(), std::string_view("a\0b", 3));
        EXPECT_EQ(s.encoding(), 0x08000100u);
        EXPECT_EQ(rt.liveStrings(), 1u);
    }
    EXPECT_EQ(rt.liveStrings(), 0u);
    std::string error;
    EXPECT_FALSE(rt.load("/nonexistent/plugin.so", error));
    EXPECT_FALSE(error.empty());
}

TEST(HostDeclarations, ParseAndRefuse) {
    host::Runtime& rt = fixture();
    host::Signature sig;
    std::string error;
    // Class names in a declaration are found without regard to case, so "box" becomes Box.
    ASSERT_TRUE(host::parseDeclaration("kvF(ByRef n As Integer, x As box, s As string) As double", rt, sig, error)) << error;
    EXPECT_EQ(sig.name, "kvF");
    ASSERT_EQ(sig.params.size(), 3u);
    EXPECT_TRUE(sig.params[0].byRef);
    EXPECT_EQ(sig.params[0].name, "n");
    EXPECT_EQ(sig.params[0].type.kind, TypeKind::Integer);
    EXPECT_EQ(sig.params[1].type.cls, rt.findClass("Box"));
    EXPECT_FALSE(sig.params[1].byRef);
    EXPECT_EQ(sig.params[2].type.kind, TypeKind::String);
    EXPECT_EQ(sig.result.kind, TypeKind::Double);
    ASSERT_TRUE(host::parseDeclaration("Constructor()", rt, sig, error));
    EXPECT_TRUE(sig.params.empty());
    // A declaration without "As" returns Void.
    EXPECT_EQ(sig.result.kind, TypeKind::Void);
    // Each of these is refused: a missing name, a missing or unclosed parameter list, a parameter
    // without a type, an unknown type, an "As" with no type after it, text after the result type,
    // and a trailing comma.
    for (const char* bad : {"", "f", "f(", "f(x)", "f(x As)", "f(x As Nothing)", "f() As", "f() As Integer x",
                            "f(x As Integer,)", "(x As Integer)"})
        EXPECT_FALSE(host::parseDeclaration(bad, rt, sig, error)) << bad;
}

// At every reported version, the real plugin must register fifteen classes next to the host's
// five, and BigInteger must have methods.
TEST(HostRuntime, LoadsTheRealPluginAtEveryVersion) {
    for (double v : {0.0, 5.8, 5.9, 2026.0}) {
        auto rt = load(KV_PLUGIN_PATH, v);
        EXPECT_EQ(rt->classes().size(), 20u) << v;  // the host's 5 and the plugin's
        EXPECT_FALSE(rt->findClass("BigInteger")->methods.empty()) << v;
    }
}

} // namespace
