// GMP as the oracle for integer tests: conversion of records to and from mpz
// through the raw limbs (independent of our decimal text), and operand makers.
#pragma once
#include <gmp.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "integer/BigInteger.h"

namespace kvtest {

// An mpz that frees itself.
struct Mpz {
    mpz_t v;
    Mpz() { mpz_init(v); }
    explicit Mpz(const char* dec) { mpz_init_set_str(v, dec, 10); }
    Mpz(const Mpz&) = delete;
    Mpz& operator=(const Mpz&) = delete;
    ~Mpz() { mpz_clear(v); }
    operator mpz_ptr() { return v; }
    operator mpz_srcptr() const { return v; }
    // Lets GMP's macros (mpz_sgn, ...) take an Mpz directly.
    __mpz_struct* operator->() { return v; }
    const __mpz_struct* operator->() const { return v; }
    std::string str() const { return Text(v); }
    static std::string Text(mpz_srcptr x, int base = 10) {
        char* s = mpz_get_str(nullptr, base, x);
        std::string out(s);
        void (*freefunc)(void*, size_t);
        mp_get_memory_functions(nullptr, nullptr, &freefunc);
        freefunc(s, out.size() + 1);
        return out;
    }
};

// A record that frees itself.
struct Big {
    kv::BigInteger r{};
    Big() = default;
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
    ~Big() { kv::ReleaseInteger(r); }
    operator kv::BigInteger&() { return r; }
    operator const kv::BigInteger&() const { return r; }
};

inline void ToMpz(mpz_ptr out, const kv::BigInteger& x) {
    const int n = x.size < 0 ? -x.size : x.size;
    mpz_import(out, static_cast<size_t>(n), -1, sizeof(kv::Limb), 0, 0, x.limbs);
    if (x.size < 0) mpz_neg(out, out);
}

inline void FromMpz(kv::BigInteger& out, mpz_srcptr x) {
    kv::ReleaseInteger(out);
    const size_t n = (mpz_sizeinbase(x, 2) + 31) / 32;
    if (mpz_sgn(x) == 0) return;
    out.limbs = static_cast<kv::Limb*>(std::malloc(n * sizeof(kv::Limb)));
    out.capacity = static_cast<int32_t>(n);
    size_t count = 0;
    mpz_export(out.limbs, &count, -1, sizeof(kv::Limb), 0, 0, x);
    out.size = mpz_sgn(x) < 0 ? -static_cast<int32_t>(count) : static_cast<int32_t>(count);
}

// True when the record is normalized and equals the mpz; on mismatch the
// assertion message shows both in decimal (GMP's text).
inline bool Normalized(const kv::BigInteger& x) {
    const int n = x.size < 0 ? -x.size : x.size;
    if (n == 0) return true;
    return n <= x.capacity && x.limbs && x.limbs[n - 1] != 0;
}

inline std::string Show(const kv::BigInteger& x) {
    Mpz m;
    ToMpz(m, x);
    return m.str() + (Normalized(x) ? "" : " (not normalized)");
}

inline bool Same(const kv::BigInteger& x, mpz_srcptr want) {
    Mpz m;
    ToMpz(m, x);
    return Normalized(x) && mpz_cmp(m, want) == 0;
}

#define EXPECT_SAME(rec, mpz) \
    EXPECT_TRUE(::kvtest::Same(rec, mpz)) << "got " << ::kvtest::Show(rec) << "\nwant " << ::kvtest::Mpz::Text(mpz)

// Operands with long runs of ones and zeros (mpz_rrandomb) hit carry chains
// and correction steps that uniform limbs rarely reach; half are uniform.
struct Operands {
    gmp_randstate_t st;
    std::mt19937_64 rng;
    explicit Operands(unsigned long seed) : rng(seed) {
        gmp_randinit_mt(st);
        gmp_randseed_ui(st, seed);
    }
    ~Operands() { gmp_randclear(st); }
    void make(mpz_ptr out, size_t limbs, bool allowNegative = true) {
        if (rng() & 1) {
            mpz_rrandomb(out, st, limbs * 32);
        } else {
            mpz_urandomb(out, st, limbs * 32);
        }
        if (allowNegative && (rng() & 1)) mpz_neg(out, out);
    }
};

} // namespace kvtest
