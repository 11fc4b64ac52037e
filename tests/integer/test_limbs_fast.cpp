// The fast word kernels against GMP's mpn layer (64-bit limbs here), on both
// sides of every crossover and on the carry-heavy patterns.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <random>
#include <vector>

namespace w = kv::limbs::w64;
using w::Word;
using Vec = std::vector<Word>;

static_assert(sizeof(mp_limb_t) == sizeof(Word), "GMP oracle expects 64-bit limbs");

namespace {

enum Pattern { Random, AllOnes, PowerOfTwo, Sparse };

Vec make(size_t n, Pattern p, std::mt19937_64& rng) {
    Vec v(n);
    for (auto& x : v) {
        switch (p) {
        case Random: x = rng(); break;
        case AllOnes: x = ~Word(0); break;
        case PowerOfTwo: x = 0; break;
        case Sparse: x = (rng() % 4 == 0) ? rng() : 0; break;
        }
    }
    if (p == PowerOfTwo) v[n - 1] = Word(1) << (rng() % 64);
    if (v[n - 1] == 0) v[n - 1] = 1;
    return v;
}

Vec gmpMul(const Vec& a, const Vec& b) {
    Vec r(a.size() + b.size());
    if (a.size() >= b.size()) mpn_mul(r.data(), a.data(), a.size(), b.data(), b.size());
    else mpn_mul(r.data(), b.data(), b.size(), a.data(), a.size());
    return r;
}

using MulFn = std::function<void(Word*, const Word*, size_t, const Word*, size_t)>;

void checkMul(const MulFn& f, size_t an, size_t bn, Pattern p, std::mt19937_64& rng) {
    Vec a = make(an, p, rng), b = make(bn, p, rng);
    Vec r(an + bn, 0x5555);
    f(r.data(), a.data(), an, b.data(), bn);
    ASSERT_EQ(r, gmpMul(a, b)) << "an=" << an << " bn=" << bn << " pattern=" << p;
}

// Sizes straddling each crossover and a spread of shapes.
std::vector<size_t> sizesAround(std::initializer_list<size_t> ts) {
    std::vector<size_t> s = {1, 2, 3, 5, 8, 13};
    for (size_t t : ts)
        for (long d : {-2L, -1L, 0L, 1L, 2L, 7L})
            if ((long)t + d > 0) s.push_back(t + d);
    return s;
}

} // namespace

TEST(FastMul, DispatcherMatchesGmpAcrossCrossovers) {
    std::mt19937_64 rng(1);
    auto sizes = sizesAround({w::kKaratsubaThreshold, w::kSqrKaratsubaThreshold, w::kToom3Threshold,
                              w::kSqrToom3Threshold, 2 * w::kToom3Threshold + 1, w::kToom4Threshold,
                              w::kSqrToom4Threshold, 4 * w::kToom4Threshold + 3});
    for (size_t an : sizes)
        for (size_t bn : {an, an - an / 3, an / 2 + 1, an / 3 + 1, size_t(1)})
            if (bn >= 1 && bn <= an)
                for (Pattern p : {Random, AllOnes, PowerOfTwo, Sparse}) checkMul(w::mul, an, bn, p, rng);
}

TEST(FastMul, EachMethodAloneMatchesGmp) {
    std::mt19937_64 rng(2);
    const std::pair<const char*, MulFn> methods[] = {
        {"basecase", w::mul_basecase}, {"karatsuba", w::mul_karatsuba},
        {"toom3", w::mul_toom3},       {"toom4", w::mul_toom4},
        {"ntt", w::mul_ntt}};
    for (auto& [name, f] : methods) {
        SCOPED_TRACE(name);
        for (size_t an : {3, 4, 9, 17, 40, 99, 300, 301, 302, 303})
            for (size_t bn : {an, an - 1, (an + 1) / 2 + 1, size_t(3)})
                if (bn <= an && bn >= 3)
                    for (Pattern p : {Random, AllOnes}) checkMul(f, an, bn, p, rng);
    }
}

TEST(FastMul, SquaresMatchGmp) {
    std::mt19937_64 rng(3);
    auto sizes = sizesAround({w::kSqrKaratsubaThreshold, w::kSqrToom3Threshold, w::kSqrToom4Threshold});
    sizes.push_back(700);
    for (size_t n : sizes)
        for (Pattern p : {Random, AllOnes, PowerOfTwo}) {
            Vec a = make(n, p, rng);
            Vec r(2 * n);
            w::sqr(r.data(), a.data(), n);
            ASSERT_EQ(r, gmpMul(a, a)) << n;
            w::mul_ntt(r.data(), a.data(), n, a.data(), n);
            ASSERT_EQ(r, gmpMul(a, a)) << "ntt " << n;
            for (auto method : {w::sqr_karatsuba, w::sqr_toom3, w::sqr_toom4}) {
                std::fill(r.begin(), r.end(), Word(0x5555));
                method(r.data(), a.data(), n);
                ASSERT_EQ(r, gmpMul(a, a)) << "one square method alone, " << n;
            }
        }
}

// The row kernels r (+|-)= a*b with their returned carry or borrow word, on
// every length of the unrolled loops' tails; all-ones operands carry and
// borrow through every word, a zero r borrows from the first.
TEST(FastMul, RowKernelsMatchGmp) {
    std::mt19937_64 rng(5);
    using RowFn = Word (*)(Word*, const Word*, size_t, Word);
    using GmpRowFn = mp_limb_t (*)(mp_limb_t*, const mp_limb_t*, mp_size_t, mp_limb_t);
    const std::tuple<const char*, RowFn, GmpRowFn> kernels[] = {
        {"mul_1", w::mul_1, [](mp_limb_t* r, const mp_limb_t* a, mp_size_t n, mp_limb_t b) { return mpn_mul_1(r, a, n, b); }},
        {"addmul_1", w::addmul_1, [](mp_limb_t* r, const mp_limb_t* a, mp_size_t n, mp_limb_t b) { return mpn_addmul_1(r, a, n, b); }},
        {"submul_1", w::submul_1, [](mp_limb_t* r, const mp_limb_t* a, mp_size_t n, mp_limb_t b) { return mpn_submul_1(r, a, n, b); }}};
    for (auto& [name, ours, gmp] : kernels)
        for (size_t n = 1; n <= 13; ++n)
            for (int shape = 0; shape < 4; ++shape) {
                Vec a = make(n, shape == 1 ? AllOnes : Random, rng);
                Vec r = shape == 2 ? Vec(n, 0) : make(n, shape == 1 ? AllOnes : Random, rng);
                const Word b = shape == 1 || shape == 2 ? ~Word(0) : rng();
                Vec expect = r;
                const Word want = gmp(expect.data(), a.data(), n, b);
                const Word got = ours(r.data(), a.data(), n, b);
                ASSERT_EQ(got, want) << name << " n=" << n << " shape=" << shape;
                ASSERT_EQ(r, expect) << name << " n=" << n << " shape=" << shape;
            }
}

// The square's own basecase (triangle, doubling, diagonal) at every small
// size, on both sides of the size where it takes over from the plain product.
TEST(FastMul, SquareBasecaseEverySmallSize) {
    std::mt19937_64 rng(4);
    for (size_t n = 1; n <= 3 * w::kSqrKaratsubaThreshold; ++n)
        for (Pattern p : {Random, AllOnes, Sparse}) {
            Vec a = make(n, p, rng);
            Vec r(2 * n, 0x5555);
            w::sqr_basecase(r.data(), a.data(), n);
            ASSERT_EQ(r, gmpMul(a, a)) << n << " pattern=" << p;
        }
}

// The plain product's rows enter their unrolled pass at a word chosen by the
// row's length: every length modulo the unrolling, one row and many.
TEST(FastMul, BasecaseEveryRowLength) {
    std::mt19937_64 rng(6);
    for (size_t an = 1; an <= 40; ++an)
        for (size_t bn : {size_t(1), size_t(2), (an + 1) / 2, an})
            for (Pattern p : {Random, AllOnes}) checkMul(w::mul_basecase, an, bn, p, rng);
}

TEST(FastMul, TransformSizesAndVeryUnbalanced) {
    std::mt19937_64 rng(4);
#ifdef KV_SANITIZE_BUILD
    const size_t big = w::kNttThreshold + 3;
#else
    const size_t big = 2 * w::kNttThreshold + 3;
#endif
    for (Pattern p : {Random, AllOnes}) {
        checkMul(w::mul, w::kNttThreshold - 1, w::kNttThreshold - 1, p, rng);
        checkMul(w::mul, big, big, p, rng);
        checkMul(w::mul, big, w::kNttThreshold, p, rng);
        checkMul(w::mul, big, 7, p, rng);
        checkMul(w::mul, 5 * big / 2, big / 2 + 1, p, rng);
    }
    // the largest coefficient sums the transform must carry exactly
    Vec a(3 * w::kNttThreshold, ~Word(0));
    Vec r(2 * a.size());
    w::sqr(r.data(), a.data(), a.size());
    ASSERT_EQ(r, gmpMul(a, a));
}

TEST(FastMul, TransformLengthEdgesMatchGmp) {
    // operand lengths whose products fill a transform length exactly, miss it
    // by a word or spill a word past it, with odd and even lengths (a
    // coefficient holds several words); the last size runs on two threads
    std::mt19937_64 rng(21);
    for (size_t t : {size_t(2), size_t(3), size_t(16), size_t(96), size_t(128), size_t(1024), size_t(1536),
                     size_t(3) << 11, size_t(1) << 14})
        for (size_t an : {t - 1, t, t + 1})
            for (size_t bn : {an, an - 1, an / 3 + 1, size_t(1)})
                if (bn >= 1 && bn <= an)
                    for (Pattern p : {Random, AllOnes})
                        if (p == Random || an < 2000) checkMul(w::mul_ntt, an, bn, p, rng);
    // each coefficient width (160, 224, 128 and 192 bits here) on two threads,
    // odd widths in limbs splitting the result mid-word
    for (size_t n : {size_t(20000), size_t(25000), size_t(30000), size_t(45000)})
        checkMul(w::mul_ntt, n + 1, n - 1, Random, rng);
}

TEST(FastMul, WrappedLengthsAreCheapestCoveringForms) {
    for (size_t n : {size_t(1), size_t(5), size_t(13), size_t(1000), size_t(1025), size_t(100000)}) {
        const size_t N = w::ntt_size(n), odd = N >> std::countr_zero(N);
        EXPECT_GE(N, n);
        EXPECT_TRUE(odd == 1 || odd == 3 || odd == 5 || odd == 7) << N;
        EXPECT_LE(N, n + n / 4 + 8) << n;  // the forms are at most a quarter apart
    }
}

TEST(FastMul, WrappedProductIsTheProductModuloBaseToTheNMinusOne) {
    std::mt19937_64 rng(14);
    // every length form (2^j, 3 2^j, 5 2^j, 7 2^j words); 2^17 has a level
    // above the cached roots and, like 7 2^14, runs on two threads
    for (size_t N : {size_t(8), size_t(12), size_t(20), size_t(28), size_t(1024), size_t(1536), size_t(1280),
                     size_t(1792), size_t(1) << 17, size_t(7) << 14})
        for (auto [an, bn] : {std::pair<size_t, size_t>{N, N}, {N, N / 2 + 1}, {N - 1, 3}})
            for (Pattern p : {Random, AllOnes}) {
                if (N > 2048 && (p == AllOnes || bn == 3)) continue;
                Vec a = make(an, p, rng), b = make(bn, p, rng);
                Vec r(N);
                w::mul_ntt_wrap(r.data(), a.data(), an, b.data(), bn, N);
                // fold the full product: low N words plus high N words, end-around carry
                Vec full = gmpMul(a, b);
                full.resize(2 * N, 0);
                Vec expect(N);
                Word c = mpn_add_n(expect.data(), full.data(), full.data() + N, N);
                while (c) c = mpn_add_1(expect.data(), expect.data(), N, c);
                // B^N - 1 and 0 are the same residue
                if (std::all_of(expect.begin(), expect.end(), [](Word x) { return x == ~Word(0); }))
                    std::fill(expect.begin(), expect.end(), 0);
                if (std::all_of(r.begin(), r.end(), [](Word x) { return x == ~Word(0); })) std::fill(r.begin(), r.end(), 0);
                ASSERT_EQ(r, expect) << N << " " << an << "x" << bn;
            }
}

TEST(FastMul, LimbEntryPointsHandleOddLengths) {
    std::mt19937 rng(5);
    // the transform reads and writes limbs itself: odd spans past its
    // threshold, and past the cached roots
    const size_t ntt = 2 * w::kNttThreshold + 1, huge = 270001;
    for (size_t an : {size_t(1), size_t(2), size_t(3), size_t(47), size_t(48), size_t(49), size_t(301), size_t(1001), ntt, huge})
        for (size_t bn : {size_t(1), an / 2 + 1, an}) {
            if (an == huge && bn != an) continue;
            std::vector<kv::limbs::Limb> a(an), b(bn), r(an + bn);
            for (auto& x : a) x = rng();
            for (auto& x : b) x = rng();
            a.back() |= 1;
            b.back() |= 1;
            kv::limbs::mul(r.data(), a.data(), an, b.data(), bn);
            mpz_t x, y, z;
            mpz_inits(x, y, z, nullptr);
            mpz_import(x, an, -1, 4, 0, 0, a.data());
            mpz_import(y, bn, -1, 4, 0, 0, b.data());
            mpz_mul(z, x, y);
            std::vector<kv::limbs::Limb> expect(an + bn);
            mpz_export(expect.data(), nullptr, -1, 4, 0, 0, z);
            EXPECT_EQ(r, expect) << an << "x" << bn;
            std::vector<kv::limbs::Limb> sq(2 * an), sqExpect(2 * an);
            kv::limbs::sqr(sq.data(), a.data(), an);
            mpz_mul(z, x, x);
            mpz_export(sqExpect.data(), nullptr, -1, 4, 0, 0, z);
            EXPECT_EQ(sq, sqExpect) << an;
            mpz_clears(x, y, z, nullptr);
        }
}

namespace {

using DivFn = void (*)(Word*, Word*, const Word*, size_t, const Word*, size_t);

void checkDiv(DivFn f, const Vec& a, const Vec& d) {
    size_t an = a.size(), dn = d.size();
    Vec q(an - dn + 1), r(dn), eq(an - dn + 1), er(dn);
    f(q.data(), r.data(), a.data(), an, d.data(), dn);
    mpn_tdiv_qr(eq.data(), er.data(), 0, a.data(), an, d.data(), dn);
    ASSERT_EQ(q, eq) << "an=" << an << " dn=" << dn;
    ASSERT_EQ(r, er) << "an=" << an << " dn=" << dn;
}

// Divisors that stress the digit estimates: a lone top bit (the smallest
// normalized value), all ones, and a top word of 1 over a dividend whose
// quotient words are all ones.
Vec hardDivisor(size_t n, int kind, std::mt19937_64& rng) {
    Vec d(n);
    for (auto& x : d) x = rng();
    if (kind == 1) {
        std::fill(d.begin(), d.end(), 0);
        d[n - 1] = Word(1) << 63;
    } else if (kind == 2) {
        std::fill(d.begin(), d.end(), ~Word(0));
    } else if (kind == 3) {
        d[n - 1] = 1;
    }
    return d;
}

} // namespace

TEST(FastDiv, EveryMethodMatchesGmpOnAllShapes) {
    std::mt19937_64 rng(6);
    const std::pair<const char*, DivFn> methods[] = {
        {"schoolbook", w::divrem_schoolbook}, {"dc", w::divrem_dc}, {"newton", w::divrem_newton}, {"dispatch", w::divrem}};
    for (auto& [name, f] : methods) {
        SCOPED_TRACE(name);
        for (size_t dn : {size_t(1), size_t(2), size_t(3), w::kDivDcThreshold - 1, w::kDivDcThreshold,
                          2 * w::kDivDcThreshold + 1, size_t(300)})
            for (size_t qn : {size_t(0), size_t(1), dn / 3, dn - 1, dn, dn + 1, 3 * dn + 5})
                for (int kind = 0; kind < 4; ++kind) {
                    Vec d = hardDivisor(dn, kind, rng);
                    Vec a = make(dn + qn, kind == 2 ? AllOnes : Random, rng);
                    checkDiv(f, a, d);
                }
    }
}

TEST(FastDiv, ReciprocalDivisionOnLongDivisors) {
    std::mt19937_64 rng(7);
    // the reciprocal is of the divisor's top half (or third, ...): from 192
    // words it is built by Newton steps (odd and even halves), 1500 takes
    // several steps; the remainder comes from a wrapped product once blocks
    // reach the wrap length w (2w - 1 words: a short block of w - 1 words,
    // then one of w), and the Newton step's own product once the reciprocal
    // has 2w - 4 words (blocks of 2w - 5 and 2w - 4 at 4w - 11 and 4w - 8)
    const size_t w2 = 2 * w::kDivWrapWords;
    // (2w - 1 and 4w - 8 also wrap to fewer words than the divisor, and at
    // 3 dn quotient words to fewer than a block's)
    std::vector<size_t> sizes = {4, 191, 192, 1500, w2 - 1, 2 * w2 - 11, 2 * w2 - 8, w::kNttThreshold + 1};
    for (size_t dn : sizes)
        for (size_t qn : {size_t(0), size_t(5), dn / 2, dn - 3, dn, dn + 7, 2 * dn + 1, 3 * dn})
            for (int kind = 0; kind < 4; ++kind) {
                Vec d = hardDivisor(dn, kind, rng);
                Vec a = make(dn + qn, kind == 2 ? AllOnes : Random, rng);
                checkDiv(w::divrem_newton, a, d);
            }
    const size_t wrapped = 2 * w::kNttThreshold + 5;
    checkDiv(w::divrem_newton, make(2 * wrapped, AllOnes, rng), hardDivisor(wrapped, 1, rng));
#ifndef KV_SANITIZE_BUILD
    for (size_t dn : {w::kDivNewtonThreshold - 1, w::kDivNewtonThreshold})
        for (size_t qn : {size_t(3), dn - 1, dn + 1}) checkDiv(w::divrem, make(dn + qn, Random, rng), make(dn, Random, rng));
    checkDiv(w::divrem, make(2 * wrapped, Random, rng), hardDivisor(wrapped, 0, rng));
    checkDiv(w::divrem, make(3 * wrapped + 1, AllOnes, rng), hardDivisor(wrapped, 2, rng));
#endif
}

TEST(FastDiv, ReciprocalIsWithinAFewUnits) {
    // v against floor((B^2n - 1) / d); from twice the wrap length the
    // Newton step takes its product modulo B^M - 1
    std::mt19937_64 rng(9);
    const size_t w2 = 2 * w::kDivWrapWords;
    for (size_t n : {size_t(95), size_t(96), size_t(97), size_t(1500), w2 - 5, w2 - 4, 2 * w::kNttThreshold + 3})
        for (int kind = 0; kind < 3; ++kind) {
            Vec d = hardDivisor(n, kind, rng);
            d[n - 1] |= Word(1) << 63;
            Vec v(n + 1), num(2 * n + 1, ~Word(0)), exact(n + 2), rem(n);
            num[2 * n] = 0;
            w::reciprocal(v.data(), d.data(), n);
            mpn_tdiv_qr(exact.data(), rem.data(), 0, num.data(), 2 * n, d.data(), n);
            exact.resize(n + 1);
            Vec diff(n + 1);
            if (mpn_cmp(v.data(), exact.data(), n + 1) >= 0) mpn_sub_n(diff.data(), v.data(), exact.data(), n + 1);
            else mpn_sub_n(diff.data(), exact.data(), v.data(), n + 1);
            EXPECT_TRUE(std::all_of(diff.begin() + 1, diff.end(), [](Word x) { return x == 0; }) && diff[0] <= 4)
                << "n=" << n << " kind " << kind << " off by " << diff[0];
        }
}

TEST(FastDiv, QuotientEstimateIsWithinAFewUnits) {
    // Newton's division without its last remainder: one block or several,
    // the short quotient, and products modulo B^M - 1
    std::mt19937_64 rng(10);
    const size_t wrapped = 2 * w::kNttThreshold + 5;
    for (size_t dn : {size_t(4), size_t(191), size_t(1500), wrapped})
        for (size_t qn : {size_t(1), dn / 2, dn, 2 * dn + 1})
            for (int kind = 0; kind < 4; ++kind) {
                if (dn == wrapped && (qn > dn || kind % 2)) continue;
                Vec d = hardDivisor(dn, kind, rng);
                d[dn - 1] |= Word(1) << 63;
                Vec a = make(dn + qn, kind == 2 ? AllOnes : Random, rng), q(qn + 1), eq(qn + 1), er(dn);
                mpn_tdiv_qr(eq.data(), er.data(), 0, a.data(), a.size(), d.data(), dn);
                q[qn] = w::divappr_newton(q.data(), a.data(), a.size(), d.data(), dn);
                Vec diff(qn + 1);
                if (mpn_cmp(q.data(), eq.data(), qn + 1) >= 0) mpn_sub_n(diff.data(), q.data(), eq.data(), qn + 1);
                else mpn_sub_n(diff.data(), eq.data(), q.data(), qn + 1);
                EXPECT_TRUE(std::all_of(diff.begin() + 1, diff.end(), [](Word x) { return x == 0; }) && diff[0] <= 4)
                    << "dn=" << dn << " qn=" << qn << " kind " << kind << " off by " << diff[0];
            }
}

TEST(FastDiv, QuotientWordsAllOnes) {
    // a = d * (B^k - 1) + (d - 1): every quotient word is all ones and the
    // remainder is as large as it gets; with k below dn the top k words of a
    // and d are equal, so a short quotient's first estimate overflows
    std::mt19937_64 rng(8);
    const size_t t = w::kDivNewtonThreshold;
    const std::pair<size_t, size_t> shapes[] = {
        {2, 5}, {w::kDivDcThreshold + 3, w::kDivDcThreshold + 6}, {400, 403}, {t + 1, t + 4}, {t + 5, t - 1}, {t + 5, t}};
    for (auto [dn, k] : shapes) {
        Vec d = make(dn, Random, rng);
        Vec q(k, ~Word(0));
        Vec a = gmpMul(q, d);
        Vec dm1 = d;
        mpn_sub_1(dm1.data(), dm1.data(), dn, 1);
        mpn_add(a.data(), a.data(), a.size(), dm1.data(), dn);
        checkDiv(w::divrem, a, d);
    }
}

// The quotient alone, against GMP's: every shape around the size where the
// operands start being cut and a few levels of cuts deep, hard divisors, and
// quotients whose word below the point is 0 or B - 1 (exact multiples, which
// a product confirms, and remainders of d - 1).
TEST(FastDiv, QuotientAloneMatchesGmp) {
    std::mt19937_64 rng(10);
    const size_t c = w::kDivQCutWords;
    for (size_t dn : {size_t(2), c - 1, c, c + 1, size_t(52), size_t(130), size_t(300)})
        for (size_t qn : {size_t(1), size_t(4), dn / 2, dn - 1, dn, dn + 1, 2 * dn + 3})
            for (int kind = 0; kind < 6; ++kind) {
                Vec d = hardDivisor(dn, kind % 4, rng);
                Vec a;
                if (kind < 4) {
                    a = make(dn + qn - 1, kind == 2 ? AllOnes : Random, rng);
                } else {  // d q + r for r = 0 or d - 1
                    Vec q = make(qn, Random, rng);
                    a = gmpMul(q, d);
                    if (kind == 5) {
                        Vec dm1 = d;
                        mpn_sub_1(dm1.data(), dm1.data(), dn, 1);
                        mpn_add(a.data(), a.data(), a.size(), dm1.data(), dn);
                    }
                    while (a.size() > dn && a.back() == 0) a.pop_back();
                }
                if (a.size() < dn) continue;
                Vec q(a.size() - dn + 1), eq(q.size()), er(dn);
                w::div_q(q.data(), a.data(), a.size(), d.data(), dn);
                mpn_tdiv_qr(eq.data(), er.data(), 0, a.data(), a.size(), d.data(), dn);
                ASSERT_EQ(q, eq) << "an=" << a.size() << " dn=" << dn << " kind=" << kind;
            }
}

TEST(FastDiv, LimbEntryPointMatchesGmp) {
    std::mt19937 rng(9);
    for (size_t dn : {1, 2, 3, 4, 97, 98, 3001})
        for (size_t qn : {size_t(0), size_t(1), size_t(2), dn, dn + 1, 2 * dn + 3}) {
            std::vector<kv::limbs::Limb> a(dn + qn), d(dn), q(qn + 1), r(dn);
            for (auto& x : a) x = rng();
            for (auto& x : d) x = rng();
            a.back() |= 1;
            d.back() = qn % 2 ? 1 : d.back() | 1;  // a top limb of 1 defeats plain estimates
            kv::limbs::divrem(q.data(), r.data(), a.data(), a.size(), d.data(), dn);
            mpz_t x, y, eq, er;
            mpz_inits(x, y, eq, er, nullptr);
            mpz_import(x, a.size(), -1, 4, 0, 0, a.data());
            mpz_import(y, dn, -1, 4, 0, 0, d.data());
            mpz_tdiv_qr(eq, er, x, y);
            std::vector<kv::limbs::Limb> qe(qn + 1), re(dn);
            mpz_export(qe.data(), nullptr, -1, 4, 0, 0, eq);
            mpz_export(re.data(), nullptr, -1, 4, 0, 0, er);
            EXPECT_EQ(q, qe) << dn << "+" << qn;
            EXPECT_EQ(r, re) << dn << "+" << qn;
            mpz_clears(x, y, eq, er, nullptr);
        }
}

namespace {

std::string gmpDecimal(const std::vector<kv::limbs::Limb>& a) {
    mpz_t x;
    mpz_init(x);
    mpz_import(x, a.size(), -1, 4, 0, 0, a.data());
    std::string s(mpz_sizeinbase(x, 10) + 2, '\0');
    mpz_get_str(s.data(), 10, x);
    s.resize(std::strlen(s.c_str()));
    mpz_clear(x);
    return s;
}

std::vector<kv::limbs::Limb> limbsOf(mpz_t x) {
    std::vector<kv::limbs::Limb> v(mpz_size(x) * 2 + 1);
    size_t n = 0;
    mpz_export(v.data(), &n, -1, 4, 0, 0, x);
    v.resize(n);
    return v;
}

} // namespace

TEST(FastRadix, DecimalTextBothWaysMatchesGmp) {
    std::mt19937 rng(10);
    std::vector<size_t> sizes = {1, 2, 3, 4, 19, 20, 39, 40, 41, 79, 80, 81, 200, 1000, 4001};
    for (size_t n : sizes)
        for (Pattern p : {Random, AllOnes, PowerOfTwo, Sparse}) {
            std::vector<kv::limbs::Limb> a(n);
            for (auto& x : a) x = p == AllOnes ? ~0u : p == Sparse ? (rng() % 5 == 0 ? rng() : 0) : rng();
            if (p == PowerOfTwo) {
                std::fill(a.begin(), a.end(), 0);
                a[n - 1] = 1u << (rng() % 32);
            }
            if (a.back() == 0) a.back() = 1;
            std::string expect = gmpDecimal(a);
            std::string text(kv::limbs::decimalDigitsBound(n), '?');
            size_t len = kv::limbs::toDecimal(text.data(), a.data(), n);
            ASSERT_EQ(text.substr(0, len), expect) << n << " pattern " << p;
            std::vector<kv::limbs::Limb> back(kv::limbs::limbsForDigits(len));
            size_t bn = kv::limbs::fromDecimal(back.data(), expect.data(), len);
            back.resize(bn);
            ASSERT_EQ(back, a) << n << " pattern " << p;
        }
}

TEST(FastRadix, PowersOfTenAndTheirNeighboursAcrossSplitPoints) {
    // the digit counts where the conversion splits: 19 * 2^k and one either side
    for (size_t k : {0, 1, 3, 6, 8, 10}) {
        size_t digits = 19u << k;
        for (long delta : {-1L, 0L, 1L}) {
            mpz_t x;
            mpz_init(x);
            mpz_ui_pow_ui(x, 10, digits);
            if (delta < 0) mpz_sub_ui(x, x, 1);
            if (delta > 0) mpz_add_ui(x, x, 1);
            auto a = limbsOf(x);
            std::string expect = gmpDecimal(a);
            std::string text(kv::limbs::decimalDigitsBound(a.size()), '?');
            size_t len = kv::limbs::toDecimal(text.data(), a.data(), a.size());
            EXPECT_EQ(text.substr(0, len), expect);
            std::vector<kv::limbs::Limb> back(kv::limbs::limbsForDigits(len));
            back.resize(kv::limbs::fromDecimal(back.data(), expect.data(), len));
            EXPECT_EQ(back, a);
            mpz_clear(x);
        }
    }
    // leading zeros in the input text are allowed and change nothing
    std::string padded = std::string(500, '0') + "123456789012345678901234567890";
    std::vector<kv::limbs::Limb> r(kv::limbs::limbsForDigits(padded.size()));
    size_t rn = kv::limbs::fromDecimal(r.data(), padded.data(), padded.size());
    mpz_t x;
    mpz_init_set_str(x, "123456789012345678901234567890", 10);
    r.resize(rn);
    EXPECT_EQ(r, limbsOf(x));
    mpz_clear(x);
}

namespace {

using LimbVec = std::vector<kv::limbs::Limb>;

struct Mpz {
    mpz_t v;
    Mpz() { mpz_init(v); }
    explicit Mpz(const LimbVec& a) {
        mpz_init(v);
        mpz_import(v, a.size(), -1, 4, 0, 0, a.data());
    }
    ~Mpz() { mpz_clear(v); }
    LimbVec limbs() const {
        LimbVec r(mpz_size(v) * 2 + 1);
        size_t n = 0;
        mpz_export(r.data(), &n, -1, 4, 0, 0, v);
        r.resize(n);
        return r;
    }
};

LimbVec randomLimbs(size_t n, Pattern p, std::mt19937& rng) {
    LimbVec a(n);
    for (auto& x : a) x = p == AllOnes ? ~0u : rng();
    if (p == PowerOfTwo) {
        std::fill(a.begin(), a.end(), 0);
        a[n - 1] = 1u << (rng() % 32);
    }
    if (a.back() == 0) a.back() = 1;
    return a;
}

} // namespace

TEST(FastRoots, SquareAndNthRootsMatchGmp) {
    std::mt19937 rng(11);
    for (size_t n : {1, 2, 3, 4, 5, 14, 15, 16, 17, 31, 64, 65, 300, 2001})
        for (Pattern p : {Random, AllOnes, PowerOfTwo}) {
            LimbVec a = randomLimbs(n, p, rng);
            Mpz x(a), root;
            LimbVec s(n + 1);
            mpz_sqrt(root.v, x.v);
            s.resize(kv::limbs::sqrt(s.data(), a.data(), n));
            ASSERT_EQ(s, root.limbs()) << "sqrt n=" << n << " pattern " << p;
            if (n > 300) continue;
            for (unsigned k : {3u, 5u, 64u}) {
                LimbVec t(n / k + 2);
                mpz_root(root.v, x.v, k);
                t.resize(kv::limbs::nthRoot(t.data(), a.data(), n, k));
                ASSERT_EQ(t, root.limbs()) << "root " << k << " n=" << n;
            }
        }
    // perfect squares and their neighbours, where the last correction decides;
    // from a root of 2 kDivNewtonThreshold words its top step divides by Newton,
    // from roots of 8 kNttThreshold limbs the top step's quotient is exact again,
    // and the levels below the top of long roots take their remainders modulo
    // B^M - 1 (zero, and 2s, the largest)
    for (size_t n : {size_t(3), size_t(9), size_t(40), size_t(1000), 4 * kv::limbs::w64::kDivNewtonThreshold + 5,
                     8 * kv::limbs::w64::kNttThreshold + 3, 8 * kv::limbs::w64::kSqrNttThreshold + 5}) {
        Mpz r(randomLimbs(n, Random, rng)), sq;
        mpz_mul(sq.v, r.v, r.v);
        for (int delta : {-1, 0, 1}) {
            Mpz x, expect;
            if (delta < 0) mpz_sub_ui(x.v, sq.v, 1);
            else mpz_add_ui(x.v, sq.v, delta);
            mpz_sqrt(expect.v, x.v);
            LimbVec a = x.limbs(), s(a.size());
            s.resize(kv::limbs::sqrt(s.data(), a.data(), a.size()));
            EXPECT_EQ(s, expect.limbs()) << n << " " << delta;
        }
    }
}

// Below the top, long roots estimate each level's quotient and step the root
// down or up until a - s^2 lies in [0, 2s]; inputs with long runs of zero or
// one bits (this seed) need steps both ways.
TEST(FastRoots, LongRootsStepToTheirRemaindersMatchGmp) {
    std::mt19937 rng(2);
    for (int i = 0; i < 12; ++i) {
        const size_t n = 12000 + rng() % 48000;
        LimbVec a(n);
        for (auto& x : a) x = rng();
        if (i % 3) std::fill(a.begin(), a.begin() + n / 3, i % 3 == 1 ? 0u : ~0u);
        if (a.back() == 0) a.back() = 1;
        Mpz x(a), expect;
        mpz_sqrt(expect.v, x.v);
        LimbVec s(n + 1);
        s.resize(kv::limbs::sqrt(s.data(), a.data(), n));
        ASSERT_EQ(s, expect.limbs()) << "case " << i << ", " << n << " limbs";
    }
}

// The top step estimates its quotient and trusts the root's extra low word
// unless it sits near a multiple of the word base; roots whose low words are
// all zeros or all ones put it there, on both sides.
TEST(FastRoots, SquareRootNearWordBoundariesMatchesGmp) {
    std::mt19937 rng(13);
    // roots of 7..9 words (where the estimate starts), of 16 quotient words
    // and more (where it is truncated), and long ones
    for (size_t rootLimbs : {14, 15, 16, 17, 18, 63, 64, 65, 66, 130, 257, 1001, 4100}) {
        LimbVec low0 = randomLimbs(rootLimbs, Random, rng), low1 = low0;
        std::fill(low0.begin(), low0.begin() + rootLimbs / 3, 0u);
        std::fill(low1.begin(), low1.begin() + rootLimbs / 3, ~0u);
        for (const LimbVec* r : {&low0, &low1}) {
            Mpz root(*r), sq;
            mpz_mul(sq.v, root.v, root.v);
            for (int delta : {-1, 0, 1}) {
                Mpz x, expect;
                if (delta < 0) mpz_sub_ui(x.v, sq.v, 1);
                else mpz_add_ui(x.v, sq.v, delta);
                // and the odd length beside it
                for (int shift : {0, 32}) {
                    mpz_mul_2exp(x.v, x.v, shift);
                    mpz_sqrt(expect.v, x.v);
                    LimbVec a = x.limbs(), s(a.size());
                    s.resize(kv::limbs::sqrt(s.data(), a.data(), a.size()));
                    ASSERT_EQ(s, expect.limbs()) << rootLimbs << " delta " << delta << " shift " << shift;
                }
            }
        }
    }
}

TEST(FastRoots, FactorialAndPowerMatchGmp) {
    for (std::uint32_t x : {0u, 1u, 2u, 3u, 20u, 33u, 64u, 65u, 1000u, 30011u}) {
        LimbVec r(kv::limbs::factorialSizeBound(x));
        r.resize(kv::limbs::factorial(r.data(), x));
        Mpz f;
        mpz_fac_ui(f.v, x);
        EXPECT_EQ(r, f.limbs()) << x;
    }
    std::mt19937 rng(12);
    for (size_t n : {1, 2, 7, 40})
        for (std::uint64_t e : {0ull, 1ull, 2ull, 3ull, 17ull, 100ull}) {
            LimbVec a = randomLimbs(n, n == 7 ? AllOnes : Random, rng);
            LimbVec r(kv::limbs::powSizeBound(n, e));
            r.resize(kv::limbs::pow(r.data(), a.data(), n, e));
            Mpz x(a), p;
            mpz_pow_ui(p.v, x.v, e);
            EXPECT_EQ(r, p.limbs()) << n << "^" << e;
        }
}

TEST(FastRoots, ModularPowerMatchesGmp) {
    std::mt19937 rng(13);
    for (size_t mn : {1, 2, 3, 8, 64, 65})
        for (bool odd : {true, false})
            for (size_t en : {1, 2, 64}) {
                LimbVec m = randomLimbs(mn, Random, rng), e = randomLimbs(en, Random, rng);
                m[0] = odd ? (m[0] | 1) : (m[0] & ~1u);
                if (mn == 1 && m[0] < 2) m[0] = odd ? 3 : 2;
                LimbVec b = randomLimbs(mn, Random, rng);
                Mpz M(m), B(b), E(e), expect;
                mpz_mod(B.v, B.v, M.v);
                b = B.limbs();
                mpz_powm(expect.v, B.v, E.v, M.v);
                LimbVec r(mn);
                size_t rn = kv::limbs::powmod(r.data(), b.data(), b.size(), e.data(), en, m.data(), mn);
                r.resize(rn);
                EXPECT_EQ(r, expect.limbs()) << "mn=" << mn << " odd=" << odd << " en=" << en;
            }
    // modulus one gives zero; exponent zero gives one
    LimbVec one = {1}, seven = {7}, three = {3};
    LimbVec r(2);
    EXPECT_EQ(kv::limbs::powmod(r.data(), three.data(), 1, seven.data(), 1, one.data(), 1), 0u);
}

TEST(FastKernels, AgreeWithTheSchoolbookLimbKernels) {
    // the straightforward algorithms of the record layer are the reference,
    // on both sides of the crossovers, in 32-bit limbs, on random and
    // all-ones operands
    std::mt19937 rng(15);
    // (the transform sizes are left to the GMP checks above: schoolbook is too slow there)
    std::vector<size_t> sizes = {3, 47, 48, 49, 2 * w::kToom3Threshold + 1, 2 * w::kDivDcThreshold + 3, 2 * w::kDivDcThreshold + 4};
    for (size_t n : sizes)
        for (Pattern p : {Random, AllOnes}) {
            LimbVec a = randomLimbs(n, p, rng), b = randomLimbs(n - n / 3, p, rng);
            LimbVec fast(a.size() + b.size()), slow(a.size() + b.size());
            kv::limbs::mul(fast.data(), a.data(), a.size(), b.data(), b.size());
            kv::limbs::mul_basecase(slow.data(), a.data(), a.size(), b.data(), b.size());
            ASSERT_EQ(fast, slow) << "mul " << n;
            LimbVec fs(2 * n), ss(2 * n);
            kv::limbs::sqr(fs.data(), a.data(), n);
            kv::limbs::sqr_basecase(ss.data(), a.data(), n);
            ASSERT_EQ(fs, ss) << "sqr " << n;
            LimbVec q1(a.size() - b.size() + 1), r1(b.size()), q2(q1.size()), r2(r1.size());
            kv::limbs::divrem(q1.data(), r1.data(), a.data(), a.size(), b.data(), b.size());
            kv::limbs::divrem_basecase(q2.data(), r2.data(), a.data(), a.size(), b.data(), b.size());
            ASSERT_EQ(q1, q2) << "divrem " << n;
            ASSERT_EQ(r1, r2) << "divrem " << n;
        }
}
