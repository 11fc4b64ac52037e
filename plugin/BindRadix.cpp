// Number texts in any base: the BigInteger constructor with a base, Str with
// a base, and kvConvBase.
#include "floating/RadixText.h"
#include "plugin/Binding.h"

namespace kv::plugin {
namespace {

void ConstructInBase(void* self, void* str, std::int32_t baseFrom) {
    if (!self) return;
    BigInteger& r = rec<BigInteger>(self);
    ReleaseInteger(r);
    r = {};
    std::string in = text(str);
    if (in.empty()) return;
    char* decimal = ConvertBase(in.c_str(), 10, baseFrom, 0, true);
    bool ok = decimal[0] && ParseDecimal(r, decimal);
    std::free(decimal);
    if (!ok) {
        ReleaseInteger(r);
        r = {};
        raise(Cls::BadInput);
    }
}

void* StrInBase(void* self, std::int32_t baseTo) {
    if (!self) return emptyString();
    char* decimal = FormatDecimal(rec<BigInteger>(self));
    char* out = ConvertBase(decimal, baseTo, 10, 0, true);
    std::free(decimal);
    return hostString(out);
}

void* ConvBase(void* str, std::int32_t baseTo, std::int32_t baseFrom, std::int32_t numPlaces, bool toUpperCase) {
    std::string in = text(str);
    if (in.empty()) return emptyString();
    char* out = ConvertWithGray(in.c_str(), baseTo, baseFrom, numPlaces, toUpperCase);
    if (!out[0]) {
        std::free(out);
        raise(Cls::BadEntryNumber);
        return emptyString();
    }
    return hostString(out);
}

const Bindings methods(Cls::BigInteger, {
    {"Constructor(inputString As String, baseFrom As Integer)", ConstructInBase},
    {"Str(baseTo As Integer) As String", StrInBase},
});

const Bindings globals(Table::BigInteger, {
    {"Str(x As BigInteger, baseTo As Integer) As String", StrInBase},
    {"kvConvBase(inStr As String, baseTo As Integer, baseFrom As Integer, numPlaces As Integer, toUpperCase As Boolean) As String", ConvBase},
});

} // namespace
} // namespace kv::plugin
