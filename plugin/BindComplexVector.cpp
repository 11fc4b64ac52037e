// ComplexVector: construction, text, components, and the polynomial root
// finder. An index outside a vector raises kvBadEntryNumberException and
// changes nothing: no binding reads or writes past a vector's end.
#include <cmath>

#include "complex/ComplexVector.h"
#include "complex/PolyRoots.h"
#include "complex/PolyText.h"
#include "plugin/Binding.h"

namespace kv::plugin {
namespace {

const RecordRelease<ComplexVector, ComplexVectorRelease> releaseComplexVector;

ComplexVector& V(void* o) { return rec<ComplexVector>(o); }

void Construct(void* self) {
    if (self) ComplexVectorRelease(V(self));
}

// A length beyond what can be allocated is refused with the vector unchanged.
void ConstructN(void* self, std::int32_t n) {
    if (self && !ComplexVectorInit(V(self), n)) raise(Cls::BadEntryNumber);
}

void* Str(void* x) {
    if (!x) return emptyString();
    return hostString(ComplexVectorToText(V(x), outputDigits));
}

bool inside(void* x, std::int32_t index) { return index >= 0 && index < V(x).count; }

// Nil vector: a zero BigComplex.
void* GetComponent(void* x, std::int32_t index) {
    if (x && !inside(x, index)) return fail(Cls::BadEntryNumber);
    return make<BigComplex>([&](BigComplex& r) {
        if (x) ComplexCopy(r, V(x).components[index]);
    });
}

// A new vector: x's components with the one at index replaced.
template <class Set> void* withComponent(void* x, std::int32_t index, bool nilArgument, Set set) {
    if (x && !nilArgument && !inside(x, index)) return fail(Cls::BadEntryNumber);
    void* out = newObject(Cls::ComplexVector);
    if (!out || !x || nilArgument) return out;
    if (!ComplexVectorCopy(V(out), V(x))) return fail(Cls::BadEntryNumber);
    set(V(out).components[index]);
    return out;
}

void* SetComponent(void* x, std::int32_t index, void* y) {
    return withComponent(x, index, !y, [&](BigComplex& c) { ComplexCopy(c, rec<BigComplex>(y)); });
}

void* SetComponentDD(void* x, std::int32_t index, double re, double im) {
    if (!std::isfinite(re) || !std::isfinite(im)) return fail(Cls::BadInput);
    return withComponent(x, index, false, [&](BigComplex& c) { ComplexFromDoubles(c, re, im); });
}

// Degree n needs n + 1 coefficients and n places in each result vector.
bool FindPolyRoots_(void* root, void* P, void* coeff, std::int32_t n, bool roundToZero) {
    if (!root || !P || !coeff) return false;
    if (n < 0 || V(coeff).count < n + 1 || V(root).count < n || V(P).count < n) {
        raise(Cls::BadEntryNumber);
        return false;
    }
    return FindPolyRoots(V(root).components, V(P).components, V(coeff).components, n, roundToZero);
}

// ---- polynomial text ----

// Text holding a NUL byte is refused (kvBadInputException, n = 0): what
// follows the NUL would not be read.
bool IsxPresent(std::int32_t* n, void* str) {
    std::int32_t d = 0;
    std::string t;
    const bool r = numberText(str, t) && TermTextDegree(d, t.c_str());
    if (n) *n = d;
    return r;
}

bool xNotPresent(std::int32_t* n, void* sep, void* str) {
    std::int32_t d = 0;
    std::string s, t;
    const bool r = numberText(sep, s) && numberText(str, t) && FieldTextDegree(d, s.c_str(), t.c_str());
    if (n) *n = d;
    return r;
}

// Degree n needs n + 1 components; a reader that would write past the vector
// (or a power above n in the text) raises and leaves the vector unchanged.
template <class Read> bool readPoly(void* v, std::int32_t n, Read read) {
    if (!v || V(v).count == 0) return false;
    if (n >= V(v).count) {
        raise(Cls::BadEntryNumber);
        return false;
    }
    const PolyTextRead r = read(V(v).components);
    if (r == PolyTextRead::OutOfRange) raise(Cls::BadEntryNumber);
    return r == PolyTextRead::Polynomial;
}

bool InputPolyWithx(void* v, std::int32_t n, void* str) {
    std::string t;
    if (!numberText(str, t)) return false;
    return readPoly(v, n, [&](BigComplex* s) { return PolyFromTermText(s, n, t.c_str()); });
}

bool InputPolyWithOutx(void* v, std::int32_t n, void* sep, void* str) {
    std::string d, t;
    if (!numberText(sep, d) || !numberText(str, t)) return false;
    return readPoly(v, n, [&](BigComplex* s) { return PolyFromFieldText(s, n, d.c_str(), t.c_str()); });
}

const Bindings methods(Cls::ComplexVector, {
    {"Constructor()", guard<Construct>},
    {"Constructor(n As Integer)", guard<ConstructN>},
    {"Str() As String", guard<Str>},
});

const Bindings globals(Table::ComplexVector, {
    {"Str(x As ComplexVector) As String", guard<Str>},
    {"kvGetComplexVectorComponent(x As ComplexVector, index As Integer) As BigComplex", guard<GetComponent>},
    {"kvSetComplexVectorComponent(x As ComplexVector, index As Integer, y As BigComplex) As ComplexVector",
     guard<SetComponent>},
    {"kvSetComplexVectorComponent(x As ComplexVector, index As Integer, yRe As Double, yIm As Double) As "
     "ComplexVector",
     guard<SetComponentDD>},
    {"kvIsxPresent(ByRef n As Integer, inputStr As String) As Boolean", guard<IsxPresent>},
    {"kvxNotPresent(ByRef n As Integer, sep As String, inputStr As String) As Boolean", guard<xNotPresent>},
    {"kvInputPolyWithx(vectorArray As ComplexVector, n As Integer, inputStr As String) As Boolean", guard<InputPolyWithx>},
    {"kvInputPolyWithOutx(vectorArray As ComplexVector, n As Integer, sep As String, inputStr As String) As "
     "Boolean",
     guard<InputPolyWithOutx>},
    {"kvFindPolyRoots(root As ComplexVector, Parray As ComplexVector, coeffArray As ComplexVector, index As "
     "Integer, doRoundToZero As Boolean) As Boolean",
     guard<FindPolyRoots_>},
});

} // namespace
} // namespace kv::plugin
