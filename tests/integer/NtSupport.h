// Conveniences for the bit, number-theory and random tests on top of the GMP
// oracle: a copyable self-releasing record and operands of exact limb counts.
#pragma once
#include "GmpOracle.h"

namespace kvtest {

struct Int {
    kv::BigInteger r{};
    Int() = default;
    explicit Int(std::int64_t v) { kv::SetFromInt64(r, v); }
    explicit Int(mpz_srcptr z) { FromMpz(r, z); }
    explicit Int(const char* decimal) { Mpz z(decimal); FromMpz(r, z); }
    Int(const Int& o) { kv::CopyInteger(r, o.r); }
    Int& operator=(const Int& o) { kv::CopyInteger(r, o.r); return *this; }
    ~Int() { kv::ReleaseInteger(r); }
    operator kv::BigInteger&() { return r; }
    operator const kv::BigInteger&() const { return r; }
};

// An mpz holding the record's value.
struct AsMpz : Mpz {
    explicit AsMpz(const kv::BigInteger& x) { ToMpz(v, x); }
};

// Operands with an exact number of limbs (0 gives zero).
struct Draw : Operands {
    using Operands::Operands;
    unsigned long below(unsigned long n) { return static_cast<unsigned long>(rng() % n); }
    void magnitude(mpz_ptr z, unsigned limbs) {
        if (limbs == 0) { mpz_set_ui(z, 0); return; }
        make(z, limbs, false);
        mpz_setbit(z, 32 * limbs - 1 - below(32));
    }
    void value(mpz_ptr z, unsigned limbs) {
        magnitude(z, limbs);
        if (rng() & 1) mpz_neg(z, z);
    }
};

} // namespace kvtest
