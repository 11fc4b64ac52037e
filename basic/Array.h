// Arrays are host objects of an array class, one class per element type and
// rank, so that TypeRef, Nil, reference counting and passing to Subs work for
// them as for any object. Elements are stored flat, last index fastest.
#pragma once
#include <cstdint>
#include <vector>

#include "basic/Exec.h"

namespace basic {

inline constexpr std::size_t kMaxRank = 8;

struct ArrayClass : host::ClassInfo {
    TypeRef elem;
    int rank = 1;
};

struct ArrayData {
    std::vector<Value> items;
    std::vector<std::int64_t> upper;  // per dimension; -1: empty
};

bool isArrayType(TypeRef t);
inline const ArrayClass* arrayClass(TypeRef t) { return static_cast<const ArrayClass*>(t.cls); }
inline ArrayData* arrayData(const host::ObjRef& o) { return static_cast<ArrayData*>(o.data()); }

// The class for arrays of elem with this rank, made on first use.
const ArrayClass* internArrayClass(std::deque<ArrayClass>& store, TypeRef elem, int rank);

// A new array with the given upper bounds (each >= -1), elements at their
// type's default; raises OutOfBoundsException for a bad size.
host::ObjRef newArray(Machine& m, const ArrayClass* cls, const std::vector<std::int64_t>& upper);

// Resizes in place (every reference sees it); Preserve keeps the elements
// whose indexes exist in both shapes.
void redimArray(Machine& m, const host::ObjRef& a, const std::vector<std::int64_t>& upper, bool preserve);

} // namespace basic
