// kvEquateBF_BFR: a fraction's records divided at the working precision.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "PluginTestUtil.h"
#include "floating/FloatOracle.h"

namespace {

using host::ObjRef;
using host::Value;
using kvtest::call;

// Gets the same shared runtime as the other plugin tests.
host::Runtime& rt() { return kvtest::shared(); }

// The host has no fraction constructors yet, so the test writes the record
// the way the library lays it out: {capacity, size, limbs} twice.
struct IntRecord { std::int32_t capacity, size; std::uint32_t* limbs; };
// The numerator record comes first, then the denominator, and the test casts the object's data to
// this layout.
struct FractionRecord { IntRecord num, den; };

// Zeroes the record first, so an empty list leaves capacity 0, size 0 and null limbs. Otherwise it
// copies the limbs least significant first, as in {0, 1} = 4294967296, and stores the sign as the
// sign of size. The malloc'd limbs are left to the fraction object and not freed here.
void setInt(IntRecord& r, int sign, std::initializer_list<std::uint32_t> limbs) {
    r = IntRecord{};
    if (limbs.size() == 0) return;
    r.limbs = static_cast<std::uint32_t*>(std::malloc(limbs.size() * sizeof(std::uint32_t)));
    int i = 0;
    for (std::uint32_t l : limbs) r.limbs[i++] = l;
    r.capacity = static_cast<std::int32_t>(limbs.size());
    r.size = sign * r.capacity;
}

// Reads the resulting BigFloat's text through its Str() method.
std::string floatText(const Value& v) {
    return std::string(call(rt(), "BigFloat", "Str() As String", v.obj).value.str.bytes());
}

// num / den by MPFR: the 16 printed digits must agree within a unit.
std::string quotientDisagrees(const std::string& text, const char* num, const char* den) {
    // Computes the reference quotient with 256-bit MPFR, well above the 16 digits being checked.
    kvtest::Mpfr n(256), d(256), q(256);
    mpfr_set_str(n.v, num, 10, MPFR_RNDN);
    mpfr_set_str(d.v, den, 10, MPFR_RNDN);
    mpfr_div(q.v, n.v, d.v, MPFR_RNDN);
    // An empty result means all 16 printed digits agree.
    return kvtest::digitsDisagree(text, q.v, 16);
}

TEST(BigFloatFraction, QuotientOfTheRecordsAtWorkingPrecision) {
    struct Case {
        int numSign; std::initializer_list<std::uint32_t> num;
        int denSign; std::initializer_list<std::uint32_t> den;
        const char* numText; const char* denText;
    };
    // Cases cover a single limb each side, multi-limb values, a negative numerator, a carry into a
    // second limb, and a negative denominator.
    const Case cases[] = {
        {1, {1}, 1, {3}, "1", "3"},
        {1, {0x9ABCDEF1, 0x12345678}, 1, {0x87654321, 0x0FEDCBA9, 7}, "1311768467463790321", "130275005924997677857"},
        {-1, {7}, 1, {2}, "-7", "2"},
        {1, {0, 1}, 1, {6}, "4294967296", "6"},
        {1, {22}, -1, {7}, "22", "-7"},
    };
    const char* decl = "kvEquateBF_BFR(x As BigFraction) As BigFloat";
    for (const Case& c : cases) {
        ObjRef f = rt().newObject(rt().findClass("BigFraction"));
        auto& r = *static_cast<FractionRecord*>(f.data());
        setInt(r.num, c.numSign, c.num);
        setInt(r.den, c.denSign, c.den);
        auto out = call(rt(), "", decl, {}, {Value::object(f)});
        // No exception is expected for any nonzero denominator, whatever the signs.
        ASSERT_FALSE(out.exception);
        EXPECT_EQ(quotientDisagrees(floatText(out.value), c.numText, c.denText), "") << c.numText << "/" << c.denText;
    }
}

TEST(BigFloatFraction, ZeroDenominatorAndNil) {
    const char* decl = "kvEquateBF_BFR(x As BigFraction) As BigFloat";
    ObjRef f = rt().newObject(rt().findClass("BigFraction"));
    // Only the numerator is set; the denominator stays as newObject left it.
    setInt(static_cast<FractionRecord*>(f.data())->num, 1, {5});
    auto zero = call(rt(), "", decl, {}, {Value::object(f)});
    ASSERT_FALSE(zero.exception);
    // A fraction with that denominator converts to 0 without raising.
    EXPECT_EQ(floatText(zero.value), "0");
    auto nil = call(rt(), "", decl, {}, {Value::nil()});
    // A nil fraction raises kvNilObjectException.
    EXPECT_EQ(kvtest::exceptionName(nil), "kvNilObjectException");
}

} // namespace
