// Number texts in any base: the BigInteger constructor with a base, Str with
// a base, and kvConvBase.
#include "floating/BigFloat.h"
#include "floating/RadixText.h"
#include "plugin/Binding.h"

namespace kv::plugin {
namespace {

void ConstructInBase(void* self, void* str, std::int32_t baseFrom) {
    // The receiver is released and zeroed before anything else, so every exit leaves a valid
    // integer. Text that numberText rejects, and empty text, stop here without raising.
    if (!self) return;
    BigInteger& r = rec<BigInteger>(self);
    ReleaseInteger(r);
    r = {};
    std::string in;
    if (!numberText(str, in) || in.empty()) return;
    bool ok = false;
    const bool done = guarded([&] {
        // The input is first converted to base-10 text, which ParseDecimal then reads. An empty
        // conversion counts as failure.
        char* decimal = ConvertBase(in.c_str(), 10, baseFrom, 0, true);
        ok = decimal[0] && ParseDecimal(r, decimal);
        std::free(decimal);
    });
    // The record is cleared on any failure. Only a conversion that completed but produced no
    // number raises kvBadInputException, while a failure caught by guarded does not.
    if (!done || !ok) {
        ReleaseInteger(r);
        r = {};
        if (done) raise(Cls::BadInput);
    }
}

void* StrInBase(void* self, std::int32_t baseTo) {
    if (!self) return emptyString();
    char* out = nullptr;
    const bool done = guarded([&] {
        // Goes through decimal text as well: FormatDecimal, then ConvertBase to baseTo. A failure
        // caught by guarded gives an empty string.
        char* decimal = FormatDecimal(rec<BigInteger>(self));
        out = ConvertBase(decimal, baseTo, 10, 0, true);
        std::free(decimal);
    });
    return done ? hostString(out) : emptyString();
}

// More places than the largest precision setting would only exhaust memory:
// such a request yields no text.
void* ConvBase(void* str, std::int32_t baseTo, std::int32_t baseFrom, std::int32_t numPlaces, bool toUpperCase) {
    std::string in;
    // Text that numberText rejects, and empty text, give an empty string without raising.
    if (!numberText(str, in)) return emptyString();
    if (in.empty()) return emptyString();
    char* out = nullptr;
    // When numPlaces exceeds kMaxPrecisionDigits, the conversion is skipped and out stays null.
    // Control then reaches the raise below, so that request raises kvBadEntryNumberException,
    // whereas a failure caught by guarded returns an empty string silently.
    if (numPlaces <= kMaxPrecisionDigits &&
        !guarded([&] { out = ConvertWithGray(in.c_str(), baseTo, baseFrom, numPlaces, toUpperCase); }))
        return emptyString();
    // A null or empty result raises. std::free accepts the null case.
    if (!out || !out[0]) {
        std::free(out);
        raise(Cls::BadEntryNumber);
        return emptyString();
    }
    return hostString(out);
}

// The base-taking constructor and Str extend the BigInteger class.
const Bindings methods(Cls::BigInteger, {
    {"Constructor(inputString As String, baseFrom As Integer)", guard<ConstructInBase>},
    {"Str(baseTo As Integer) As String", guard<StrInBase>},
});

// The global Str takes the integer as its first argument, which reaches StrInBase as self.
const Bindings globals(Table::BigInteger, {
    {"Str(x As BigInteger, baseTo As Integer) As String", guard<StrInBase>},
    {"kvConvBase(inStr As String, baseTo As Integer, baseFrom As Integer, numPlaces As Integer, toUpperCase As Boolean) As String", guard<ConvBase>},
});

} // namespace
} // namespace kv::plugin
