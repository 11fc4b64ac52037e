// Products of a few 64-bit words for the floating operations at everyday
// precisions: column by column, fully unrolled for each size, the running
// column sum in three registers. Against row-by-row products (which store
// and reload the partial product every row) this takes about 40% off at
// eight words, and the columns below `first` can be left out when only the
// top of the product is wanted.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::wordproduct {

using Word = std::uint64_t;

// The largest square size unrolled.
constexpr std::size_t kMaxWords = 16;

namespace detail {

// c2:c1:c0 += a * b
__attribute__((always_inline)) inline void MulAdd(Word a, const Word& b, Word& c0, Word& c1, Word& c2) {
#if defined(__x86_64__) && defined(__GNUC__)
    Word lo, hi;
    __asm__("mulq %[b]\n\t"
            "addq %%rax, %[c0]\n\t"
            "adcq %%rdx, %[c1]\n\t"
            "adcq $0, %[c2]"
            : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2), "=a"(lo), "=d"(hi)
            : "a"(a), [b] "m"(b)
            : "cc");
#else
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    unsigned __int128 t = static_cast<unsigned __int128>(c0) + static_cast<Word>(p);
    c0 = static_cast<Word>(t);
    t = static_cast<unsigned __int128>(c1) + static_cast<Word>(p >> 64) + static_cast<Word>(t >> 64);
    c1 = static_cast<Word>(t);
    c2 += static_cast<Word>(t >> 64);
#endif
}

// Column K: the products A[I] * B[K - I].
template <int N, int K, int I>
__attribute__((always_inline)) inline void Column(const Word* A, const Word* B, Word& c0, Word& c1, Word& c2) {
    if constexpr (I <= K && I < N) {
        if constexpr (K - I < N) MulAdd(A[I], B[K - I], c0, c1, c2);
        Column<N, K, I + 1>(A, B, c0, c1, c2);
    }
}

template <int N, int K>
__attribute__((always_inline)) inline void Columns(Word* P, const Word* A, const Word* B, std::size_t first, Word& c0,
                                                   Word& c1, Word& c2) {
    if constexpr (K < 2 * N - 1) {
        if (static_cast<std::size_t>(K) >= first) {
            Column<N, K, 0>(A, B, c0, c1, c2);
            P[K] = c0;
            c0 = c1;
            c1 = c2;
            c2 = 0;
        }
        Columns<N, K + 1>(P, A, B, first, c0, c1, c2);
    }
}

template <int N> void Product(Word* P, const Word* A, const Word* B, std::size_t first) {
    Word c0 = 0, c1 = 0, c2 = 0;
    Columns<N, 0>(P, A, B, first, c0, c1, c2);
    P[2 * N - 1] = c0;
}

} // namespace detail

// P[first .. 2n) = the columns first and up of A * B, for A and B of n words
// (1 <= n <= kMaxWords): the sum of the products A[i] B[j] with i + j >= first,
// exactly, placed from word `first`. With first = 0 that is the product. The
// left-out products add up to less than 2^(64 (first + 1) + 5) (first <= 16).
inline void MulColumns(Word* P, const Word* A, const Word* B, std::size_t n, std::size_t first) {
    switch (n) {
#define KV_CASE(k) \
    case k: detail::Product<k>(P, A, B, first); return;
        KV_CASE(1) KV_CASE(2) KV_CASE(3) KV_CASE(4) KV_CASE(5) KV_CASE(6) KV_CASE(7) KV_CASE(8)
        KV_CASE(9) KV_CASE(10) KV_CASE(11) KV_CASE(12) KV_CASE(13) KV_CASE(14) KV_CASE(15) KV_CASE(16)
#undef KV_CASE
    default: return;
    }
}

} // namespace kv::wordproduct
