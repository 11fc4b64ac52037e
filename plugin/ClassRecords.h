// The fifteen class definition records the host reads at registration, and
// the method record layouts.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::plugin {

// Classes in registration order: the seven value classes, then the eight
// exception classes.
enum class Cls : int {
    BigInteger, BigFloat, BigComplex, ComplexVector, BigFraction, BigPoly, BigMatrix,
    BadInput, DivideByZero, NilObject, NegativeNumber, NegativeOrZero, BadEntryNumber,
    OverflowOrNegative, PrecisionNotMet,
};
inline constexpr int kClassCount = 15;
inline constexpr int kValueClassCount = 7;
inline constexpr int kGlobalTableCount = 7;

struct MethodRecord {
    void* implementation;
    void* setter;
    const char* declaration;
    std::uintptr_t flags;
};

// What hosts older than 5.9 read in class method tables.
struct OldMethodRecord {
    void* implementation;
    void* setter;
    const char* declaration;
};

// 32 pointer-sized words. Word 5 is ours: the host calls the routine there
// with an object's instance data when its last reference goes, so records
// release their storage and long programs run in constant memory.
struct ClassRecord {
    std::uintptr_t version;
    const char* name;
    const char* superName;
    std::uintptr_t dataSize;
    std::uintptr_t dataOffset;  // written by the host
    void (*destructor)(void* instanceData);
    std::uintptr_t unused6[3];
    void* methods;
    std::uintptr_t methodCount;
    std::uintptr_t unused11[9];
    std::uintptr_t flags;
    std::uintptr_t unused21[11];
};
static_assert(sizeof(ClassRecord) == 32 * sizeof(void*));
static_assert(offsetof(ClassRecord, methods) == 9 * sizeof(void*));
static_assert(offsetof(ClassRecord, flags) == 20 * sizeof(void*));

// Read on every call (instance data offsets), so reached without a call.
extern ClassRecord gClassRecords[kClassCount];
inline ClassRecord& ClassRecordOf(Cls c) { return gClassRecords[static_cast<int>(c)]; }
inline const char* ClassName(Cls c) { return gClassRecords[static_cast<int>(c)].name; }

// Instance data of an object of class c (null object: null record).
inline void* RecordData(Cls c, void* object) {
    return object ? static_cast<char*>(object) + ClassRecordOf(c).dataOffset : nullptr;
}

} // namespace kv::plugin
