/*
 * Defines the fifteen class records the host reads at registration. Their order is that of Cls,
 * because ClassRecordOf indexes this array by enum value. Value classes get a data size and flags,
 * while exception classes get RuntimeException as their superclass and no instance data.
 */
#include "plugin/ClassRecords.h"

#include "integer/BigInteger.h"

namespace kv::plugin {
namespace {

// Record layouts of the classes whose cores may not be linked in yet; the
// binding file of each class checks its real record against these sizes.
struct FloatLayout { BigInteger mantissa; std::int32_t exponent; };
struct ComplexLayout { FloatLayout re, im; };
struct VectorLayout { void* components; std::int32_t count; };
struct FractionLayout { BigInteger num, den; };
struct PolyLayout { void* coeffs; std::int32_t degree; };
struct MatrixLayout { std::int32_t rows, cols; void* elements; };

// Every record starts with version 9, a null destructor and no method table; RecordRelease may
// later overwrite dataSize with the real record's size and install the destructor.
constexpr ClassRecord valueClass(const char* name, std::size_t dataSize) {
    ClassRecord r{};
    r.version = 9;
    r.name = name;
    r.dataSize = dataSize;
    r.flags = 4;
    return r;
}

// dataSize stays 0, so objects of these classes carry no record to release.
constexpr ClassRecord exceptionClass(const char* name) {
    ClassRecord r{};
    r.version = 9;
    r.name = name;
    r.superName = "RuntimeException";
    return r;
}

} // namespace

// Entries 0 to 6 are the value classes whose method tables ClassTable supplies; the rest follow
// the exception order of Cls.
ClassRecord gClassRecords[kClassCount] = {
    valueClass("BigInteger", sizeof(BigInteger)),
    valueClass("BigFloat", sizeof(FloatLayout)),
    valueClass("BigComplex", sizeof(ComplexLayout)),
    valueClass("ComplexVector", sizeof(VectorLayout)),
    valueClass("BigFraction", sizeof(FractionLayout)),
    valueClass("BigPoly", sizeof(PolyLayout)),
    valueClass("BigMatrix", sizeof(MatrixLayout)),
    exceptionClass("kvBadInputException"),
    exceptionClass("kvDivideByZeroException"),
    exceptionClass("kvNilObjectException"),
    exceptionClass("kvNegativeNumberException"),
    exceptionClass("kvNegativeOrZeroException"),
    exceptionClass("kvBadEntryNumberException"),
    exceptionClass("kvOverflowOrNegativeException"),
    exceptionClass("kvPrecisionNotMetException"),
};

} // namespace kv::plugin
