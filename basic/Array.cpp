/*
 * Represents arrays as runtime objects whose data area holds an ArrayData. internArrayClass finds
 * or creates the class for an element type and rank, and tags it with a private marker that
 * isArrayType checks. newArray validates the bounds through elementCount, allocates the object and
 * constructs ArrayData inside it; destroyArray undoes that construction. redimArray replaces an
 * existing array's elements in place and can keep the ones that overlap.
 */
#include "basic/Array.h"

#include <new>

#include "host/Abi.h"

namespace basic {

namespace {

// Only the address matters: every array class stores &kArrayMarker in record.
const char kArrayMarker = 0;

void destroyArray(void* data) { static_cast<ArrayData*>(data)->~ArrayData(); }

// Elements for these bounds, or -1 when the count is absurd.
std::int64_t elementCount(const std::vector<std::int64_t>& upper) {
    // The product is checked after each factor, and every factor is at most 2^31, so it never
    // exceeds 2^62 before the check. Example: bounds {9, 4} give 10 * 5 = 50, and a bound of -1
    // contributes a factor of 0.
    constexpr std::int64_t kMax = std::int64_t{1} << 31;
    std::int64_t n = 1;
    for (std::int64_t u : upper) {
        if (u < -1 || u >= kMax) return -1;
        n *= u + 1;
        if (n > kMax) return -1;
    }
    return n;
}

} // namespace

bool isArrayType(TypeRef t) { return t.kind == TypeKind::Object && t.cls && t.cls->record == &kArrayMarker; }

// A linear search. The deque keeps earlier classes at fixed addresses while new ones are appended.
const ArrayClass* internArrayClass(std::deque<ArrayClass>& store, TypeRef elem, int rank) {
    for (const ArrayClass& c : store)
        if (c.elem == elem && c.rank == rank) return &c;
    ArrayClass& c = store.emplace_back();
    c.elem = elem;
    c.rank = rank;
    c.name = typeName(elem) + "(" + std::string(static_cast<std::size_t>(rank - 1), ',') + ")";
    c.dataSize = sizeof(ArrayData);
    c.dataOffset = host::kDataOffset;
    c.record = &kArrayMarker;
    c.destructor = destroyArray;
    return &c;
}

host::ObjRef newArray(Machine& m, const ArrayClass* cls, const std::vector<std::int64_t>& upper) {
    std::int64_t n = elementCount(upper);
    if (n < 0) m.raise("OutOfBoundsException", "an array cannot have these bounds");
    host::ObjRef o = m.rt.newObject(cls);
    // The runtime object owns this storage, so destroyArray runs only ~ArrayData and never frees
    // it.
    auto* d = new (o.data()) ArrayData;
    d->upper = upper;
    d->items.assign(static_cast<std::size_t>(n), defaultValue(cls->elem));
    return o;
}

void redimArray(Machine& m, const host::ObjRef& a, const std::vector<std::int64_t>& upper, bool preserve) {
    std::int64_t n = elementCount(upper);
    if (n < 0) m.raise("OutOfBoundsException", "an array cannot have these bounds");
    ArrayData& d = *arrayData(a);
    const ArrayClass& cls = *static_cast<const ArrayClass*>(a.cls());
    std::vector<Value> items(static_cast<std::size_t>(n), defaultValue(cls.elem));
    if (preserve && !d.items.empty() && n > 0) {
        // Walk the new shape; copy each element whose index exists in the old one.
        std::size_t rank = upper.size();
        // idx walks the new shape like an odometer, last index fastest, and old flattens the same
        // index with the old bounds. Example: with old bounds {1, 2} (2 x 3), new index (1, 1)
        // reads old element 1 * 3 + 1 = 4, and (2, 0) falls outside.
        std::vector<std::int64_t> idx(rank, 0);
        for (std::size_t flat = 0; flat < items.size(); ++flat) {
            bool inside = true;
            std::size_t old = 0;
            for (std::size_t k = 0; k < rank; ++k) {
                if (idx[k] > d.upper[k]) inside = false;
                old = old * static_cast<std::size_t>(d.upper[k] + 1) + static_cast<std::size_t>(idx[k]);
            }
            if (inside) items[flat] = std::move(d.items[old]);
            for (std::size_t k = rank; k-- > 0;) {
                if (++idx[k] <= upper[k]) break;
                idx[k] = 0;
            }
        }
    }
    d.items = std::move(items);
    d.upper = upper;
}

} // namespace basic
