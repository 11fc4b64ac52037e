// BigInteger: construction, decimal text, copies, sign, addition and
// comparison.
#include "plugin/Binding.h"

namespace kv::plugin {
namespace {

// Pairs BigInteger records with RecycleInteger. As a namespace-scope object, it is constructed
// during static initialization.
const RecordRelease<BigInteger, RecycleInteger> releaseBigInteger;

void Construct(void* self) {
    if (!self) return;
    BigInteger& r = rec<BigInteger>(self);
    // The old contents are released first, so resetting to {} does not simply drop what the record
    // held.
    ReleaseInteger(r);
    r = {};
}

// Reads the text into r and raises what reading it calls for; unreadable
// text, or text too large to hold, leaves zero behind.
void parseInto(BigInteger& r, void* str) {
    ReleaseInteger(r);
    r = {};
    std::string t;
    // Text that numberText cannot supply leaves zero, with no exception raised from here.
    if (!numberText(str, t)) return;
    bool ok = true;
    // If ParseDecimal fails under guarded, whatever it built is released and the record goes back
    // to zero.
    if (!guarded([&] { ok = ParseDecimal(r, t.c_str()); })) {
        ReleaseInteger(r);
        r = {};
    } else if (!ok) {
        raise(Cls::BadInput);
    }
}

void ConstructFromString(void* self, void* str) {
    if (self) parseInto(rec<BigInteger>(self), str);
}

void ConstructFromInteger(void* self, std::int32_t x) {
    if (self) SetFromInt32(rec<BigInteger>(self), x);
}

void* Str(void* self) {
    if (!self) return emptyString();
    char* t = nullptr;
    // A failure while formatting yields an empty string rather than a partial one.
    if (!guarded([&] { t = FormatDecimal(rec<BigInteger>(self)); })) return emptyString();
    return hostString(t);
}

void* Copy(void* self) {
    if (!self) return nullptr;
    return make<BigInteger>([&](BigInteger& r) { CopyInteger(r, rec<BigInteger>(self)); });
}

void* Negate(void* self) {
    if (!self) return nullptr;
    return make<BigInteger>([&](BigInteger& r) {
        CopyInteger(r, rec<BigInteger>(self));
        // The sign lives in size, so negation flips it (3 becomes -3). Zero has size 0 and stays
        // zero.
        r.size = -r.size;
    });
}

void* Abs(void* self) {
    if (!self) return nullptr;
    return make<BigInteger>([&](BigInteger& r) {
        CopyInteger(r, rec<BigInteger>(self));
        if (r.size < 0) r.size = -r.size;
    });
}

void* Add(void* self, void* x) {
    if (!self) return nullptr;
    // A nil operand returns the receiver itself.
    if (!x) return self;
    return make<BigInteger>([&](BigInteger& r) { AddSigned(r, rec<BigInteger>(self), rec<BigInteger>(x)); });
}

void* Subtract(void* self, void* x) {
    if (!self) return nullptr;
    if (!x) return self;
    return make<BigInteger>([&](BigInteger& r) { SubtractSigned(r, rec<BigInteger>(self), rec<BigInteger>(x)); });
}

std::int32_t Compare(void* self, void* x) {
    // A nil on either side compares as equal.
    if (!self || !x) return 0;
    return CompareSigned(rec<BigInteger>(self), rec<BigInteger>(x));
}

void* EquateBI_BI(void* x) {
    // Nil maps to nilObject() here, while Copy itself answers nil with nullptr.
    if (!x) return nilObject();
    return Copy(x);
}

// The new object is returned even when the text is unreadable, holding 0.
void* EquateBI_S(void* str) {
    // There is no nil test on str; parseInto leaves zero when numberText fails.
    return make<BigInteger>([&](BigInteger& r) { parseInto(r, str); });
}

// Operator_Convert is bound to Copy, so conversion yields a fresh copy of the receiver.
const Bindings methods(Cls::BigInteger, {
    {"Constructor()", guard<Construct>},
    {"Constructor(inputString As String)", guard<ConstructFromString>},
    {"Constructor(x As Integer)", guard<ConstructFromInteger>},
    {"Str() As String", guard<Str>},
    {"Operator_Convert() As BigInteger", guard<Copy>},
    {"Operator_Negate() As BigInteger", guard<Negate>},
    {"kvAbs() As BigInteger", guard<Abs>},
    {"Operator_Add(x As BigInteger) As BigInteger", guard<Add>},
    {"Operator_Subtract(x As BigInteger) As BigInteger", guard<Subtract>},
    {"Operator_Compare(x As BigInteger) As Integer", guard<Compare>},
});

const Bindings globals(Table::BigInteger, {
    {"Str(x As BigInteger) As String", guard<Str>},
    {"kvAbsBI(x As BigInteger) As BigInteger", guard<Abs>},
    {"kvEquateBI_BI(x As BigInteger) As BigInteger", guard<EquateBI_BI>},
    {"kvEquateBI_S(inputString As String) As BigInteger", guard<EquateBI_S>},
});

} // namespace
} // namespace kv::plugin
