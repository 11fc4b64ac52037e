// 64-bit word kernels and the multiplication ladder: schoolbook, Karatsuba,
// Toom-3, Toom-4, and the transform (LimbsMulNtt.cpp) for the largest operands.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

#include <cstring>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace kv::limbs::w64 {

using u128 = unsigned __int128;

namespace {
struct Block {
    Word* mem = nullptr;
    size_t cap = 0, used = 0;
};
struct Arena {
    std::vector<Block, DieAllocator<Block>> blocks;
    size_t cur = 0;
    ~Arena() {
        for (Block& b : blocks) std::free(b.mem);
    }
};
Arena& arena() {
    static Arena a;
    return a;
}
} // namespace

Workspace::Workspace(size_t words) {
    Arena& ar = arena();
    block_ = ar.cur;
    used_ = ar.blocks.empty() ? 0 : ar.blocks[ar.cur].used;
    words = (words + 7) & ~size_t(7);
    size_t i = ar.cur;
    if (ar.blocks.empty() || ar.blocks[i].cap - ar.blocks[i].used < words) {
        if (!ar.blocks.empty()) ++i;
        if (i == ar.blocks.size() || ar.blocks[i].cap < words) {
            Block b;
            b.cap = std::max(words, size_t(1) << 12);
            b.mem = static_cast<Word*>(kv::AllocateOrThrow(b.cap * sizeof(Word)));
            if (i == ar.blocks.size()) ar.blocks.push_back(b);
            else ar.blocks.insert(ar.blocks.begin() + i, b);
        }
    }
    ar.cur = i;
    p_ = ar.blocks[i].mem + ar.blocks[i].used;
    ar.blocks[i].used += words;
}

Workspace::~Workspace() {
    Arena& ar = arena();
    for (size_t k = block_ + 1; k <= ar.cur; ++k) ar.blocks[k].used = 0;
    ar.cur = block_;
    ar.blocks[block_].used = used_;
}

#if defined(__x86_64__) && defined(__GNUC__)
// One carry chain through adc/sbb, four words per pass; lea, mov, jrcxz and
// dec (which leaves CF alone) keep the carry flag between passes.
#define KV_CARRY_LOOP(OP)                                                              \
    Word c;                                                                            \
    size_t blocks = n / 4, tail = n % 4;                                               \
    __asm__ volatile(                                                                  \
        "clc\n\t"                                                                      \
        "jrcxz 3f\n\t"                                                                 \
        ".p2align 5\n\t"                                                               \
        "1:\n\t"                                                                       \
        "mov (%[a]), %%r8\n\t" OP " (%[b]), %%r8\n\t" "mov %%r8, (%[r])\n\t"            \
        "mov 8(%[a]), %%r8\n\t" OP " 8(%[b]), %%r8\n\t" "mov %%r8, 8(%[r])\n\t"         \
        "mov 16(%[a]), %%r8\n\t" OP " 16(%[b]), %%r8\n\t" "mov %%r8, 16(%[r])\n\t"      \
        "mov 24(%[a]), %%r8\n\t" OP " 24(%[b]), %%r8\n\t" "mov %%r8, 24(%[r])\n\t"      \
        "lea 32(%[a]), %[a]\n\t" "lea 32(%[b]), %[b]\n\t" "lea 32(%[r]), %[r]\n\t"   \
        "dec %%rcx\n\t"                                                                \
        "jnz 1b\n\t"                                                                   \
        "3:\n\t"                                                                       \
        "mov %[t], %%rcx\n\t"                                                           \
        "jrcxz 5f\n\t"                                                                 \
        "4:\n\t"                                                                       \
        "mov (%[a]), %%r8\n\t" OP " (%[b]), %%r8\n\t" "mov %%r8, (%[r])\n\t"            \
        "lea 8(%[a]), %[a]\n\t" "lea 8(%[b]), %[b]\n\t" "lea 8(%[r]), %[r]\n\t"      \
        "dec %%rcx\n\t"                                                                \
        "jnz 4b\n\t"                                                                   \
        "5:\n\t"                                                                       \
        "mov $0, %%r8d\n\t"                                                             \
        "adc $0, %%r8\n\t"                                                              \
        "mov %%r8, %[c]\n\t"                                                            \
        : [c] "=r"(c), [a] "+r"(a), [b] "+r"(b), [r] "+r"(r), "+c"(blocks)            \
        : [t] "r"(tail)                                                                \
        : "r8", "cc", "memory");                                                       \
    return c;

Word add_n(Word* r, const Word* a, const Word* b, size_t n) { KV_CARRY_LOOP("adc") }
Word sub_n(Word* r, const Word* a, const Word* b, size_t n) { KV_CARRY_LOOP("sbb") }
#undef KV_CARRY_LOOP
#else
Word add_n(Word* r, const Word* a, const Word* b, size_t n) {
    Word c = 0;
    for (size_t i = 0; i < n; ++i) {
        Word s = a[i] + c;
        c = s < c;
        Word t = s + b[i];
        c += t < s;
        r[i] = t;
    }
    return c;
}

Word sub_n(Word* r, const Word* a, const Word* b, size_t n) {
    Word c = 0;
    for (size_t i = 0; i < n; ++i) {
        Word x = a[i], y = b[i];
        Word d = x - y;
        Word b1 = x < y;
        r[i] = d - c;
        c = b1 | (d < c);
    }
    return c;
}
#endif

Word add_1(Word* r, const Word* a, size_t n, Word b) {
    size_t i = 0;
    for (; i < n && b; ++i) {
        Word s = a[i] + b;
        b = s < b;
        r[i] = s;
    }
    if (r != a)
        for (; i < n; ++i) r[i] = a[i];
    return b;
}

Word sub_1(Word* r, const Word* a, size_t n, Word b) {
    size_t i = 0;
    for (; i < n && b; ++i) {
        Word x = a[i];
        r[i] = x - b;
        b = x < b;
    }
    if (r != a)
        for (; i < n; ++i) r[i] = a[i];
    return b;
}

Word add(Word* r, const Word* a, size_t an, const Word* b, size_t bn) {
    Word c = add_n(r, a, b, bn);
    return add_1(r + bn, a + bn, an - bn, c);
}

Word sub(Word* r, const Word* a, size_t an, const Word* b, size_t bn) {
    Word c = sub_n(r, a, b, bn);
    return sub_1(r + bn, a + bn, an - bn, c);
}

#if defined(__x86_64__) && defined(__GNUC__)
// mulx with two independent carry chains (adcx: product carries, adox: the
// running row), four words per pass and then single words; lea, mov and
// jrcxz leave both flags alone. __attribute__ target keeps the rest of the
// file baseline x86-64; the CPU is checked once.
#define KV_HAVE_ADX_KERNELS 1
// cpuid leaf 7: EBX bit 8 is BMI2 (mulx), bit 19 ADX; read directly because
// not every compiler knows "adx" as a __builtin_cpu_supports name.
static const bool kAdx = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & (1u << 8)) != 0 && (b & (1u << 19)) != 0;
}();

// The row loop of r (+)= a*b; ADD(offset, register) emits the adox that adds
// the old r word for addmul and nothing for mul.
#define KV_ROW_ADOX(off, reg) "adox " off "(%[r]), " reg "\n\t"
#define KV_ROW_PLAIN(off, reg) ""
#define KV_ROW_LOOP(ADD)                                                           \
    Word carry;                                                                    \
    size_t blocks = n / 4, tail = n % 4;                                           \
    __asm__ volatile(                                                              \
        "xor %%r10d, %%r10d\n\t"                                                   \
        "jrcxz 3f\n\t"                                                             \
        ".p2align 5\n\t"                                                           \
        "1:\n\t"                                                                   \
        "mulx (%[a]), %%r8, %%r9\n\t"                                              \
        "adcx %%r10, %%r8\n\t" ADD("", "%%r8") "mov %%r8, (%[r])\n\t"              \
        "mulx 8(%[a]), %%r10, %%r11\n\t"                                           \
        "adcx %%r9, %%r10\n\t" ADD("8", "%%r10") "mov %%r10, 8(%[r])\n\t"          \
        "mulx 16(%[a]), %%r8, %%r9\n\t"                                            \
        "adcx %%r11, %%r8\n\t" ADD("16", "%%r8") "mov %%r8, 16(%[r])\n\t"          \
        "mulx 24(%[a]), %%r10, %%r11\n\t"                                          \
        "adcx %%r9, %%r10\n\t" ADD("24", "%%r10") "mov %%r10, 24(%[r])\n\t"        \
        "mov %%r11, %%r10\n\t"                                                     \
        "lea 32(%[a]), %[a]\n\t"                                                   \
        "lea 32(%[r]), %[r]\n\t"                                                   \
        "lea -1(%%rcx), %%rcx\n\t"                                                 \
        "jrcxz 3f\n\t"                                                             \
        "jmp 1b\n\t"                                                               \
        "3:\n\t"                                                                   \
        "mov %[t], %%rcx\n\t"                                                      \
        "jrcxz 5f\n\t"                                                             \
        "4:\n\t"                                                                   \
        "mulx (%[a]), %%r8, %%r9\n\t"                                              \
        "adcx %%r10, %%r8\n\t" ADD("", "%%r8") "mov %%r8, (%[r])\n\t"              \
        "mov %%r9, %%r10\n\t"                                                      \
        "lea 8(%[a]), %[a]\n\t"                                                    \
        "lea 8(%[r]), %[r]\n\t"                                                    \
        "lea -1(%%rcx), %%rcx\n\t"                                                 \
        "jrcxz 5f\n\t"                                                             \
        "jmp 4b\n\t"                                                               \
        "5:\n\t"                                                                   \
        "mov $0, %%r8d\n\t"                                                        \
        "adcx %%r8, %%r10\n\t"                                                     \
        "adox %%r8, %%r10\n\t"                                                     \
        "mov %%r10, %[c]\n\t"                                                      \
        : [c] "=r"(carry), [a] "+r"(a), [r] "+r"(r), "+c"(blocks)                  \
        : "d"(b), [t] "r"(tail)                                                    \
        : "r8", "r9", "r10", "r11", "cc", "memory");                               \
    return carry;

__attribute__((target("bmi2,adx"))) static Word addmulAdx(Word* r, const Word* a, size_t n, Word b) {
    KV_ROW_LOOP(KV_ROW_ADOX)
}

__attribute__((target("bmi2,adx"))) static Word mulAdx(Word* r, const Word* a, size_t n, Word b) {
    KV_ROW_LOOP(KV_ROW_PLAIN)
}
// r -= a*b as r + ~(a*b) + 1: the product's carries through adcx, the sum
// with r through adox started at one (0x7f..f + 1 sets OF and clears CF), so
// the final OF is one exactly when nothing was borrowed.
__attribute__((target("bmi2,adx"))) static Word submulAdx(Word* r, const Word* a, size_t n, Word b) {
    Word hi, of;
    size_t blocks = n / 4, tail = n % 4;
    __asm__ volatile(
        "mov $0x7fffffffffffffff, %%r10\n\t"
        "add $1, %%r10\n\t"
        "mov $0, %%r10d\n\t"
        "jmp 2f\n\t"  // the test at the bottom: jrcxz reaches 127 bytes only
        ".p2align 5\n\t"
        "1:\n\t"
        "mulx (%[a]), %%r8, %%r9\n\t"
        "adcx %%r10, %%r8\n\t"
        "not %%r8\n\t"
        "adox (%[r]), %%r8\n\t"
        "mov %%r8, (%[r])\n\t"
        "mulx 8(%[a]), %%r10, %%r11\n\t"
        "adcx %%r9, %%r10\n\t"
        "not %%r10\n\t"
        "adox 8(%[r]), %%r10\n\t"
        "mov %%r10, 8(%[r])\n\t"
        "mulx 16(%[a]), %%r8, %%r9\n\t"
        "adcx %%r11, %%r8\n\t"
        "not %%r8\n\t"
        "adox 16(%[r]), %%r8\n\t"
        "mov %%r8, 16(%[r])\n\t"
        "mulx 24(%[a]), %%r10, %%r11\n\t"
        "adcx %%r9, %%r10\n\t"
        "not %%r10\n\t"
        "adox 24(%[r]), %%r10\n\t"
        "mov %%r10, 24(%[r])\n\t"
        "mov %%r11, %%r10\n\t"
        "lea 32(%[a]), %[a]\n\t"
        "lea 32(%[r]), %[r]\n\t"
        "2:\n\t"
        "jrcxz 3f\n\t"
        "lea -1(%%rcx), %%rcx\n\t"
        "jmp 1b\n\t"
        "3:\n\t"
        "mov %[t], %%rcx\n\t"
        "jrcxz 5f\n\t"
        "4:\n\t"
        "mulx (%[a]), %%r8, %%r9\n\t"
        "adcx %%r10, %%r8\n\t"
        "not %%r8\n\t"
        "adox (%[r]), %%r8\n\t"
        "mov %%r8, (%[r])\n\t"
        "mov %%r9, %%r10\n\t"
        "lea 8(%[a]), %[a]\n\t"
        "lea 8(%[r]), %[r]\n\t"
        "lea -1(%%rcx), %%rcx\n\t"
        "jrcxz 5f\n\t"
        "jmp 4b\n\t"
        "5:\n\t"
        "mov $0, %%r8d\n\t"
        "adcx %%r8, %%r10\n\t"
        "adox %%r8, %%r8\n\t"
        "mov %%r10, %[hi]\n\t"
        "mov %%r8, %[of]\n\t"
        : [hi] "=&r"(hi), [of] "=&r"(of), [a] "+r"(a), [r] "+r"(r), "+c"(blocks)
        : "d"(b), [t] "r"(tail)
        : "r8", "r9", "r10", "r11", "cc", "memory");
    return hi + 1 - of;
}

// Rows r[j..] += a * v[j] for j < rows, each row's carry word stored past its
// end, the outer loop in the same asm so a short row costs no call. Eight
// words a pass; a row of len words enters the pass at word (-len) mod 8
// through a table, the pointers set back to match, so no row has a loop of
// single words. Even words take the high word of the last from r11, odd ones
// from r9, so no move links the passes and zeroing both clears the flags.
// Both loops below share the pass (labels 10-17, 5) and the step to the next
// row with the table (7) after it.
#define KV_ROWS_PASS                                                               \
        ".p2align 6\n\t"                                                           \
        "10:\n\t"                                                                  \
        "mulx (%[a]), %%r8, %%r9\n\t"                                              \
        "adcx %%r11, %%r8\n\t"                                                     \
        "adox (%[r]), %%r8\n\t"                                                    \
        "mov %%r8, (%[r])\n\t"                                                     \
        "11:\n\t"                                                                  \
        "mulx 8(%[a]), %%r10, %%r11\n\t"                                           \
        "adcx %%r9, %%r10\n\t"                                                     \
        "adox 8(%[r]), %%r10\n\t"                                                  \
        "mov %%r10, 8(%[r])\n\t"                                                   \
        "12:\n\t"                                                                  \
        "mulx 16(%[a]), %%r8, %%r9\n\t"                                            \
        "adcx %%r11, %%r8\n\t"                                                     \
        "adox 16(%[r]), %%r8\n\t"                                                  \
        "mov %%r8, 16(%[r])\n\t"                                                   \
        "13:\n\t"                                                                  \
        "mulx 24(%[a]), %%r10, %%r11\n\t"                                          \
        "adcx %%r9, %%r10\n\t"                                                     \
        "adox 24(%[r]), %%r10\n\t"                                                 \
        "mov %%r10, 24(%[r])\n\t"                                                  \
        "14:\n\t"                                                                  \
        "mulx 32(%[a]), %%r8, %%r9\n\t"                                            \
        "adcx %%r11, %%r8\n\t"                                                     \
        "adox 32(%[r]), %%r8\n\t"                                                  \
        "mov %%r8, 32(%[r])\n\t"                                                   \
        "15:\n\t"                                                                  \
        "mulx 40(%[a]), %%r10, %%r11\n\t"                                          \
        "adcx %%r9, %%r10\n\t"                                                     \
        "adox 40(%[r]), %%r10\n\t"                                                 \
        "mov %%r10, 40(%[r])\n\t"                                                  \
        "16:\n\t"                                                                  \
        "mulx 48(%[a]), %%r8, %%r9\n\t"                                            \
        "adcx %%r11, %%r8\n\t"                                                     \
        "adox 48(%[r]), %%r8\n\t"                                                  \
        "mov %%r8, 48(%[r])\n\t"                                                   \
        "17:\n\t"                                                                  \
        "mulx 56(%[a]), %%r10, %%r11\n\t"                                          \
        "adcx %%r9, %%r10\n\t"                                                     \
        "adox 56(%[r]), %%r10\n\t"                                                 \
        "mov %%r10, 56(%[r])\n\t"                                                  \
        "lea 64(%[a]), %[a]\n\t"                                                   \
        "lea 64(%[r]), %[r]\n\t"                                                   \
        "lea -1(%%rcx), %%rcx\n\t"                                                 \
        "jrcxz 5f\n\t"                                                             \
        "jmp 10b\n\t"                                                              \
        "5:\n\t"                                                                   \
        "mov $0, %%r8d\n\t"                                                        \
        "adcx %%r8, %%r11\n\t"                                                     \
        "adox %%r8, %%r11\n\t"                                                     \
        "mov %%r11, (%[r])\n\t"                                                    
#define KV_ROWS_END                                                                \
        "lea 8(%[v]), %[v]\n\t"                                                    \
        "dec %[rows]\n\t"                                                          \
        "jnz 0b\n\t"                                                               \
        "jmp 9f\n\t"                                                               \
        ".p2align 2\n\t"                                                           \
        "7:\n\t"                                                                   \
        ".long 10b-7b, 11b-7b, 12b-7b, 13b-7b, 14b-7b, 15b-7b, 16b-7b, 17b-7b\n\t" \
        "9:\n\t"

// The rectangle's rows all have len words: entry, set-back and the way back
// to the next row are worked out once.
__attribute__((target("bmi2,adx"))) static void addmulRowsAdx(Word* r, const Word* a, size_t len, const Word* v,
                                                              size_t rows) {
    Word target = (0 - len) & 7, back;  // the word the first pass enters at
    const size_t blocks = (len + 7) / 8;
    __asm__ volatile(
        "lea (,%[t],8), %%r8\n\t"
        "sub %%r8, %[a]\n\t"
        "sub %%r8, %[r]\n\t"
        "lea 7f(%%rip), %%r8\n\t"
        "movslq (%%r8,%[t],4), %[t]\n\t"
        "add %%r8, %[t]\n\t"
        "mov %[n], %[b]\n\t"
        "shl $6, %[b]\n\t"
        "lea -8(%[b]), %[b]\n\t"
        "0:\n\t"
        "mov (%[v]), %%rdx\n\t"
        "mov %[n], %%rcx\n\t"
        "xor %%r9d, %%r9d\n\t"
        "xor %%r11d, %%r11d\n\t"
        "jmp *%[t]\n\t"
        KV_ROWS_PASS
        "sub %[b], %[r]\n\t"
        "lea 8(%[b]), %%r8\n\t"
        "sub %%r8, %[a]\n\t"
        KV_ROWS_END
        : [a] "+r"(a), [r] "+r"(r), [v] "+r"(v), [rows] "+r"(rows), [t] "+r"(target), [b] "=&r"(back)
        : [n] "r"(blocks)
        : "rcx", "rdx", "r8", "r9", "r10", "r11", "cc", "memory");
}

// Row j adds a[j..j+len) * v[j] at r + 2j with len shrinking by one a row;
// rows <= len.
__attribute__((target("bmi2,adx"))) static void addmulTriangleAdx(Word* r, const Word* a, size_t len, const Word* v,
                                                                  size_t rows) {
    Word t0, t1;
    __asm__ volatile(
        "0:\n\t"
        "mov (%[v]), %%rdx\n\t"
        "mov %[len], %[t0]\n\t"
        "neg %[t0]\n\t"
        "and $7, %[t0]\n\t"
        "lea (,%[t0],8), %[t1]\n\t"
        "sub %[t1], %[a]\n\t"
        "sub %[t1], %[r]\n\t"
        "lea 7(%[len]), %%rcx\n\t"
        "shr $3, %%rcx\n\t"
        "lea 7f(%%rip), %[t1]\n\t"
        "movslq (%[t1],%[t0],4), %[t0]\n\t"
        "add %[t1], %[t0]\n\t"
        "xor %%r9d, %%r9d\n\t"
        "xor %%r11d, %%r11d\n\t"
        "jmp *%[t0]\n\t"
        KV_ROWS_PASS
        "mov %[len], %%r8\n\t"
        "shl $3, %%r8\n\t"
        "sub %%r8, %[a]\n\t"
        "sub %%r8, %[r]\n\t"
        "lea 16(%[r]), %[r]\n\t"
        "lea 8(%[a]), %[a]\n\t"
        "dec %[len]\n\t"
        KV_ROWS_END
        : [a] "+r"(a), [r] "+r"(r), [len] "+r"(len), [v] "+r"(v), [rows] "+r"(rows), [t0] "=&r"(t0), [t1] "=&r"(t1)
        :
        : "rcx", "rdx", "r8", "r9", "r10", "r11", "cc", "memory");
}
#undef KV_ROWS_PASS
#undef KV_ROWS_END
#undef KV_ROW_LOOP
#undef KV_ROW_PLAIN
#undef KV_ROW_ADOX
#endif

Word mul_1(Word* r, const Word* a, size_t n, Word b) {
#ifdef KV_HAVE_ADX_KERNELS
    if (kAdx) return mulAdx(r, a, n, b);
#endif
    Word c = 0;
    for (size_t i = 0; i < n; ++i) {
        u128 t = (u128)a[i] * b + c;
        r[i] = (Word)t;
        c = (Word)(t >> 64);
    }
    return c;
}

Word addmul_1(Word* r, const Word* a, size_t n, Word b) {
#ifdef KV_HAVE_ADX_KERNELS
    if (kAdx) return addmulAdx(r, a, n, b);
#endif
    Word c = 0;
    for (size_t i = 0; i < n; ++i) {
        u128 t = (u128)a[i] * b + r[i] + c;
        r[i] = (Word)t;
        c = (Word)(t >> 64);
    }
    return c;
}

Word submul_1(Word* r, const Word* a, size_t n, Word b) {
#ifdef KV_HAVE_ADX_KERNELS
    if (kAdx) return submulAdx(r, a, n, b);
#endif
    Word c = 0;
    for (size_t i = 0; i < n; ++i) {
        u128 t = (u128)a[i] * b + c;
        Word lo = (Word)t, x = r[i];
        c = (Word)(t >> 64) + (x < lo);
        r[i] = x - lo;
    }
    return c;
}

namespace {
inline Word lshiftBody(Word* r, const Word* a, size_t n, unsigned cnt) {
    Word out = a[n - 1] >> (64 - cnt);
    for (size_t i = n - 1; i > 0; --i) r[i] = (a[i] << cnt) | (a[i - 1] >> (64 - cnt));
    r[0] = a[0] << cnt;
    return out;
}

inline Word rshiftBody(Word* r, const Word* a, size_t n, unsigned cnt) {
    Word out = a[0] << (64 - cnt);
    for (size_t i = 0; i + 1 < n; ++i) r[i] = (a[i] >> cnt) | (a[i + 1] << (64 - cnt));
    r[n - 1] = a[n - 1] >> cnt;
    return out;
}
} // namespace

#ifdef KV_HAVE_ADX_KERNELS
// Shifts by a variable count: baseline x86-64 shifts by cl in three micro-ops,
// shlx/shrx in one, and most calls shift in place, where nothing vectorizes.
__attribute__((target("bmi2"))) static Word lshiftBmi2(Word* r, const Word* a, size_t n, unsigned cnt) {
    return lshiftBody(r, a, n, cnt);
}
__attribute__((target("bmi2"))) static Word rshiftBmi2(Word* r, const Word* a, size_t n, unsigned cnt) {
    return rshiftBody(r, a, n, cnt);
}
#endif

Word lshift(Word* r, const Word* a, size_t n, unsigned cnt) {
#ifdef KV_HAVE_ADX_KERNELS
    if (kAdx) return lshiftBmi2(r, a, n, cnt);
#endif
    return lshiftBody(r, a, n, cnt);
}

Word rshift(Word* r, const Word* a, size_t n, unsigned cnt) {
#ifdef KV_HAVE_ADX_KERNELS
    if (kAdx) return rshiftBmi2(r, a, n, cnt);
#endif
    return rshiftBody(r, a, n, cnt);
}

Word divrem_1(Word* q, const Word* a, size_t n, Word d) {
    Word rem = 0;
    for (size_t i = n; i-- > 0;) {
#if defined(__x86_64__) && defined(__GNUC__)
        // rem < d, so the hardware divide cannot overflow; the compiler would
        // call a general 128-bit division routine instead
        __asm__("divq %[d]" : "=a"(q[i]), "=d"(rem) : "a"(a[i]), "d"(rem), [d] "rm"(d) : "cc");
#else
        u128 t = ((u128)rem << 64) | a[i];
        q[i] = (Word)(t / d);
        rem = (Word)(t % d);
#endif
    }
    return rem;
}

int cmp(const Word* a, const Word* b, size_t n) {
    for (size_t i = n; i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

size_t normalizedSize(const Word* a, size_t n) {
    while (n > 0 && a[n - 1] == 0) --n;
    return n;
}

// Two rows per pass halve the loads and stores of the running product.
static Word addmul_2(Word* r, const Word* a, size_t n, Word b0, Word b1) {
    Word c0 = 0, c1 = 0;
    for (size_t i = 0; i < n; ++i) {
        u128 t = (u128)a[i] * b0 + r[i] + c0;
        r[i] = (Word)t;
        u128 u = (u128)a[i] * b1 + (Word)(t >> 64) + c1;
        c0 = (Word)u;
        c1 = (Word)(u >> 64);
    }
    r[n] = c0;
    return c1;
}

void mul_basecase(Word* r, const Word* a, size_t an, const Word* b, size_t bn) {
    r[an] = mul_1(r, a, an, b[0]);
    size_t j = 1;
#ifdef KV_HAVE_ADX_KERNELS
    if (kAdx) {
        if (bn > 1) addmulRowsAdx(r + 1, a, an, b + 1, bn - 1);
        return;
    }
#endif
    for (; j + 1 < bn; j += 2) r[an + j + 1] = addmul_2(r + j, a, an, b[j], b[j + 1]);
    if (j < bn) r[an + j] = addmul_1(r + j, a, an, b[j]);
}

#ifdef KV_HAVE_ADX_KERNELS
// r = 2 r + the squares a[i]^2 at r[2i], for r[0] = r[2n-1] = 0 holding the
// off-diagonal triangle: the doubling carries through adox, the squares
// through adcx, two words of r per step.
__attribute__((target("bmi2,adx"))) static void sqrDiagonalAdx(Word* r, const Word* a, size_t n) {
    __asm__ volatile(
        "xor %%r8d, %%r8d\n\t"
        ".p2align 5\n\t"
        "1:\n\t"
        "mov (%[a]), %%rdx\n\t"
        "mulx %%rdx, %%r8, %%r9\n\t"
        "mov (%[r]), %%r10\n\t"
        "mov 8(%[r]), %%r11\n\t"
        "adox %%r10, %%r10\n\t"
        "adox %%r11, %%r11\n\t"
        "adcx %%r8, %%r10\n\t"
        "adcx %%r9, %%r11\n\t"
        "mov %%r10, (%[r])\n\t"
        "mov %%r11, 8(%[r])\n\t"
        "lea 8(%[a]), %[a]\n\t"
        "lea 16(%[r]), %[r]\n\t"
        "lea -1(%%rcx), %%rcx\n\t"
        "jrcxz 2f\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        : [a] "+r"(a), [r] "+r"(r), "+c"(n)
        :
        : "rdx", "r8", "r9", "r10", "r11", "cc", "memory");
}
#endif

void sqr_basecase(Word* r, const Word* a, size_t n) {
    // Below a few words the plain product's single pass is quicker than
    // the triangle's shrinking rows and the doubling pass.
    if (n < kSqrTriangleWords) {
        mul_basecase(r, a, n, a, n);
        return;
    }
    // Off-diagonal products once, into r[1 .. 2n-1) ...
    r[0] = 0;
    r[2 * n - 1] = 0;
#ifdef KV_HAVE_ADX_KERNELS
    if (kAdx) {
        r[n] = mulAdx(r + 1, a + 1, n - 1, a[0]);
        if (n > 2) addmulTriangleAdx(r + 3, a + 2, n - 2, a + 1, n - 2);
        sqrDiagonalAdx(r, a, n);
        return;
    }
#endif
    r[n] = mul_1(r + 1, a + 1, n - 1, a[0]);
    for (size_t i = 1; i + 1 < n; ++i) r[n + i] = addmul_1(r + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
    // ... then doubled and the squares on the diagonal added, in one pass.
    Word in = 0, c = 0;
    for (size_t i = 0; i < n; ++i) {
        const Word lo = r[2 * i], hi = r[2 * i + 1];
        const Word dlo = (lo << 1) | in, dhi = (hi << 1) | (lo >> 63);
        in = hi >> 63;
        const u128 sq = (u128)a[i] * a[i];
        const u128 s0 = (u128)dlo + (Word)sq + c;
        const u128 s1 = (u128)dhi + (Word)(sq >> 64) + (Word)(s0 >> 64);
        r[2 * i] = (Word)s0;
        r[2 * i + 1] = (Word)s1;
        c = (Word)(s1 >> 64);
    }
}

namespace {

// Scratch for the recursive methods: one block for the whole call tree.
size_t scratchWords(size_t n) { return 12 * n + 64 * 64; }

void mulRec(Word* r, const Word* a, size_t an, const Word* b, size_t bn, Word* ws);
void sqrRec(Word* r, const Word* a, size_t n, Word* ws);

// |x - y| for equal lengths; returns true when x < y.
bool absDiff(Word* r, const Word* x, const Word* y, size_t n) {
    if (cmp(x, y, n) >= 0) {
        sub_n(r, x, y, n);
        return false;
    }
    sub_n(r, y, x, n);
    return true;
}

// |x - y| with x of n words and y of m <= n words.
bool absDiffUneven(Word* r, const Word* x, size_t n, const Word* y, size_t m) {
    size_t k = n;
    while (k > m && x[k - 1] == 0) --k;
    if (k == m) {
        for (size_t i = m; i < n; ++i) r[i] = 0;
        return absDiff(r, x, y, m);
    }
    sub(r, x, n, y, m);
    return false;
}

// Karatsuba with the low halves of h words; a1 has an-h, b1 has bn-h >= 1 words.
void karatsuba(Word* r, const Word* a, size_t an, const Word* b, size_t bn, Word* ws, bool square) {
    size_t h = (an + 1) / 2;
    size_t a1n = an - h, b1n = bn - h;
    Word* da = ws;
    Word* db = ws + h;
    Word* z1 = ws + 2 * h;        // 2h words
    Word* next = z1 + 2 * h;
    bool neg = absDiffUneven(da, a, h, a + h, a1n);
    if (square) {
        neg = false;
        sqrRec(z1, da, h, next);
        sqrRec(r, a, h, next);
        sqrRec(r + 2 * h, a + h, a1n, next);
    } else {
        neg ^= absDiffUneven(db, b, h, b + h, b1n);
        mulRec(z1, da, h, db, h, next);
        mulRec(r, a, h, b, h, next);
        if (a1n >= b1n) mulRec(r + 2 * h, a + h, a1n, b + h, b1n, next);
        else mulRec(r + 2 * h, b + h, b1n, a + h, a1n, next);
    }
    // r = z0 + (z0 + z2 -/+ z1) B^h + z2 B^2h, in place: with z0 = L0 + H0 B^h
    // and z2 = L2 + H2 B^h, the blocks at B^h and B^2h are S + L0 and S + H2
    // for S = H0 + L2, so S is summed once. The true result fits in
    // an + bn words; carries out of the top are dropped (mod B^total).
    const size_t total = an + bn, z2n = a1n + b1n;
    Word* const r1 = r + h;
    Word* const r2 = r + 2 * h;
    const Word c1 = add_n(r2, r1, r2, h);
    const Word c2 = add_n(r1, r2, r, h) + c1;
    Word c3 = add(r2, r2, h, r2 + h, z2n - h) + c1;
    if (total > 3 * h) add_1(r2 + h, r2 + h, total - 3 * h, c3);
    add_1(r2, r2, total - 2 * h, c2);
    if (neg) {
        c3 = add_n(r1, r1, z1, 2 * h);
        if (total > 3 * h) add_1(r2 + h, r2 + h, total - 3 * h, c3);
    } else {
        c3 = sub_n(r1, r1, z1, 2 * h);
        if (total > 3 * h) sub_1(r2 + h, r2 + h, total - 3 * h, c3);
    }
}

// Exact division modulo 2^(64n) by a d that divides 2^64 - 1, given
// bd = (2^64 - 1) / d: two's complement values too. Each word's product
// stands alone; only a subtract with borrow links one word to the next,
// where a multiplicative inverse would chain two products per word.
#ifdef KV_HAVE_ADX_KERNELS
__attribute__((target("bmi2"))) static void divexactDbmBmi2(Word* r, const Word* a, size_t n, Word bd) {
    Word h;
    __asm__ volatile(
        "xor %k[h], %k[h]\n\t"
        ".p2align 5\n\t"
        "1:\n\t"
        "mulx (%[a]), %%r8, %%r9\n\t"
        "sub %%r8, %[h]\n\t"
        "mov %[h], (%[r])\n\t"
        "sbb %%r9, %[h]\n\t"
        "lea 8(%[a]), %[a]\n\t"
        "lea 8(%[r]), %[r]\n\t"
        "dec %[n]\n\t"
        "jnz 1b\n\t"
        : [h] "=&r"(h), [a] "+r"(a), [r] "+r"(r), [n] "+r"(n)
        : "d"(bd)
        : "r8", "r9", "cc", "memory");
}
#endif

void divexactDbm(Word* r, const Word* a, size_t n, Word bd) {
#ifdef KV_HAVE_ADX_KERNELS
    if (kAdx && n) {
        divexactDbmBmi2(r, a, n, bd);
        return;
    }
#endif
    Word h = 0;
    for (size_t i = 0; i < n; ++i) {
        const u128 p = (u128)a[i] * bd;
        const Word p0 = (Word)p, p1 = (Word)(p >> 64);
        const Word cy = h < p0;
        h -= p0;
        r[i] = h;
        h = h - p1 - cy;
    }
}

void divexact3(Word* r, const Word* a, size_t n) { divexactDbm(r, a, n, ~Word(0) / 3); }

void negate(Word* r, size_t n) {
    for (size_t i = 0; i < n; ++i) r[i] = ~r[i];
    add_1(r, r, n, 1);
}

void ashr1(Word* r, size_t n) {
    Word top = r[n - 1] & (Word(1) << 63);
    rshift(r, r, n, 1);
    r[n - 1] |= top;
}

// a0 + a1 + a2 and a0 - a1 + a2 of k+1 words; the second as magnitude and sign.
bool evalPm1(Word* p1, Word* m1, const Word* a, size_t k, size_t a2n) {
    Word* s = m1;  // a0 + a2 first, kept in m1 as a temporary
    s[k] = add(s, a, k, a + 2 * k, a2n);
    p1[k] = s[k] + add_n(p1, s, a + k, k);
    bool neg = false;
    if (s[k] == 0 && cmp(s, a + k, k) < 0) {
        sub_n(m1, a + k, s, k);
        neg = true;
    } else {
        m1[k] = s[k] - sub_n(m1, s, a + k, k);
    }
    return neg;
}

// a0 + 2 a1 + 4 a2, k+1 words.
void eval2(Word* r, const Word* a, size_t k, size_t a2n, Word* tmp) {
    // ((a2 * 2) + a1) * 2 + a0
    copyBytes(tmp, a + 2 * k, a2n * sizeof(Word));
    fillBytes(tmp + a2n, 0, (k + 1 - a2n) * sizeof(Word));
    lshift(tmp, tmp, k + 1, 1);
    add(tmp, tmp, k + 1, a + k, k);
    lshift(tmp, tmp, k + 1, 1);
    add(r, tmp, k + 1, a, k);
}

// Points 0, 1, -1, 2, infinity; interpolation in two's complement on L words.
void toom3(Word* r, const Word* a, size_t an, const Word* b, size_t bn, Word* ws, bool square) {
    size_t k = (an + 2) / 3;
    size_t a2n = an - 2 * k, b2n = bn - 2 * k;
    size_t L = 2 * k + 3;
    Word* ap1 = ws;             // k+1 each
    Word* am1 = ap1 + (k + 1);
    Word* a2p = am1 + (k + 1);
    Word* bp1 = a2p + (k + 1);
    Word* bm1 = bp1 + (k + 1);
    Word* b2p = bm1 + (k + 1);
    Word* v1 = b2p + (k + 1);   // L each
    Word* vm1 = v1 + L;
    Word* v2 = vm1 + L;
    Word* next = v2 + L;
    bool negA = evalPm1(ap1, am1, a, k, a2n);
    eval2(a2p, a, k, a2n, v1);
    bool negB = negA;
    if (!square) {
        negB = evalPm1(bp1, bm1, b, k, b2n);
        eval2(b2p, b, k, b2n, v1);
    }
    auto product = [&](Word* dst, const Word* x, const Word* y) {
        if (square) sqrRec(dst, x, k + 1, next);
        else mulRec(dst, x, k + 1, y, k + 1, next);
        dst[2 * k + 2] = 0;
    };
    product(v1, ap1, bp1);
    product(vm1, am1, bm1);
    product(v2, a2p, b2p);
    if (negA != negB) negate(vm1, L);
    // v0 and vinf go straight to their places in r
    if (square) {
        sqrRec(r, a, k, next);
        sqrRec(r + 4 * k, a + 2 * k, a2n, next);
    } else {
        mulRec(r, a, k, b, k, next);
        if (a2n >= b2n) mulRec(r + 4 * k, a + 2 * k, a2n, b + 2 * k, b2n, next);
        else mulRec(r + 4 * k, b + 2 * k, b2n, a + 2 * k, a2n, next);
    }
    const Word* v0 = r;
    size_t v0n = 2 * k;
    const Word* vinf = r + 4 * k;
    size_t vinfn = a2n + b2n;
    // t3 = (v2 - vm1) / 3; t1 = (v1 - vm1) / 2; t2 = vm1 - v0
    Word* t3 = v2;
    sub_n(t3, v2, vm1, L);
    divexact3(t3, t3, L);
    Word* t1 = v1;
    sub_n(t1, v1, vm1, L);
    ashr1(t1, L);
    Word* t2 = vm1;
    sub(t2, vm1, L, v0, v0n);
    // t3 = (t3 - t2) / 2; t2 = t2 + t1 - vinf; t3 = t3 - t1 - 2 vinf; t1 = t1 - t3
    sub_n(t3, t3, t2, L);
    ashr1(t3, L);
    add_n(t2, t2, t1, L);
    sub(t2, t2, L, vinf, vinfn);
    sub_n(t3, t3, t1, L);
    sub(t3, t3, L, vinf, vinfn);
    sub(t3, t3, L, vinf, vinfn);
    sub_n(t1, t1, t3, L);
    // r = v0 + t1 B^k + t2 B^2k + t3 B^3k + vinf B^4k; the gap between v0 and vinf is zero
    size_t total = an + bn;
    fillBytes(r + 2 * k, 0, (2 * k) * sizeof(Word));
    auto addAt = [&](const Word* c, size_t off) {
        size_t len = std::min(L, total - off);
        add(r + off, r + off, total - off, c, len);
    };
    addAt(t1, k);
    addAt(t2, 2 * k);
    addAt(t3, 3 * k);
}

// The values of a0 + a1 x + a2 x^2 + a3 x^3 (pieces of k words, a3 of a3n)
// at 1, -1, 2, -2 and 8 times at 1/2, k+1 words each; the values at -1 and -2
// as magnitudes, their signs returned in neg1 and neg2. t: 2(k+1) words.
void eval4(Word* p1, Word* m1, Word* p2, Word* m2, Word* h, bool& neg1, bool& neg2, const Word* a, size_t k,
           size_t a3n, Word* t) {
    const Word *a0 = a, *a1 = a + k, *a2 = a + 2 * k, *a3 = a + 3 * k;
    const size_t K = k + 1;
    Word* e = t;      // even part
    Word* o = t + K;  // odd part
    e[k] = add_n(e, a0, a2, k);
    o[k] = add(o, a1, k, a3, a3n);
    add_n(p1, e, o, K);
    neg1 = absDiff(m1, e, o, K);
    // a0 + 4 a2 and 2 (a1 + 4 a3)
    e[k] = lshift(e, a2, k, 2);
    e[k] += add_n(e, e, a0, k);
    fillBytes(o, 0, K * sizeof(Word));
    o[a3n] = lshift(o, a3, a3n, 2);
    o[k] += add_n(o, o, a1, k);
    lshift(o, o, K, 1);
    add_n(p2, e, o, K);
    neg2 = absDiff(m2, e, o, K);
    // ((2 a0 + a1) 2 + a2) 2 + a3
    h[k] = lshift(h, a0, k, 1);
    h[k] += add_n(h, h, a1, k);
    lshift(h, h, K, 1);
    h[k] += add_n(h, h, a2, k);
    lshift(h, h, K, 1);
    add(h, h, K, a3, a3n);
}

// Points 0, 1, -1, 2, -2, 1/2, infinity. Every intermediate of the
// interpolation is a non-negative combination of the coefficients, so it
// runs on magnitudes with exact divisions by 2, 3, 4 and 5.
void toom4(Word* r, const Word* a, size_t an, const Word* b, size_t bn, Word* ws, bool square) {
    const size_t k = (an + 3) / 4;
    const size_t a3n = an - 3 * k, b3n = bn - 3 * k;
    const size_t K = k + 1, L = 2 * k + 2;
    Word* ea = ws;  // 5 values of a, K each
    Word* eb = ea + 5 * K;
    Word* v = eb + 5 * K;  // 5 products, L each: at 1, -1, 2, -2, 1/2
    Word* t = v + 5 * L;   // two temporaries of L
    Word* u = t + L;
    Word* next = u + L;
    bool na1, na2, nb1 = false, nb2 = false;
    eval4(ea, ea + K, ea + 2 * K, ea + 3 * K, ea + 4 * K, na1, na2, a, k, a3n, t);
    if (!square) eval4(eb, eb + K, eb + 2 * K, eb + 3 * K, eb + 4 * K, nb1, nb2, b, k, b3n, t);
    else nb1 = na1, nb2 = na2;
    for (int i = 0; i < 5; ++i) {
        if (square) sqrRec(v + i * L, ea + i * K, K, next);
        else mulRec(v + i * L, ea + i * K, K, eb + i * K, K, next);
    }
    const bool neg1 = na1 != nb1, neg2 = na2 != nb2;
    if (square) {
        sqrRec(r, a, k, next);
        sqrRec(r + 6 * k, a + 3 * k, a3n, next);
    } else {
        mulRec(r, a, k, b, k, next);
        if (a3n >= b3n) mulRec(r + 6 * k, a + 3 * k, a3n, b + 3 * k, b3n, next);
        else mulRec(r + 6 * k, b + 3 * k, b3n, a + 3 * k, a3n, next);
    }
    const Word* c0 = r;
    const size_t c0n = 2 * k;
    const Word* c6 = r + 6 * k;
    const size_t c6n = a3n + b3n;
    Word* v1 = v;
    Word* vm1 = v + L;
    Word* v2 = v + 2 * L;
    Word* vm2 = v + 3 * L;
    Word* vh = v + 4 * L;
    // s1 = (v(1) + v(-1)) / 2 into t, d1 = (v(1) - v(-1)) / 2 into vm1
    if (neg1) {
        sub_n(t, v1, vm1, L);
        add_n(vm1, v1, vm1, L);
    } else {
        add_n(t, v1, vm1, L);
        sub_n(vm1, v1, vm1, L);
    }
    rshift(t, t, L, 1);
    rshift(vm1, vm1, L, 1);
    Word* s1 = t;
    Word* d1 = vm1;
    // s2 = (v(2) + v(-2)) / 2 into v1, d2 = (v(2) - v(-2)) / 4 into vm2
    if (neg2) {
        sub_n(v1, v2, vm2, L);
        add_n(vm2, v2, vm2, L);
    } else {
        add_n(v1, v2, vm2, L);
        sub_n(vm2, v2, vm2, L);
    }
    rshift(v1, v1, L, 1);
    rshift(vm2, vm2, L, 2);
    Word* s2 = v1;
    Word* d2 = vm2;
    // E1 = s1 - c0 - c6 = c2 + c4 (in s1); E2 = (s2 - c0 - 64 c6) / 4 = c2 + 4 c4 (in s2)
    sub(s1, s1, L, c0, c0n);
    sub(s1, s1, L, c6, c6n);
    sub(s2, s2, L, c0, c0n);
    fillBytes(u, 0, L * sizeof(Word));
    if (c6n) u[c6n] = lshift(u, c6, c6n, 6);
    sub_n(s2, s2, u, L);
    rshift(s2, s2, L, 2);
    // c4 = (E2 - E1) / 3 (in s2), c2 = E1 - c4 (in s1)
    sub_n(s2, s2, s1, L);
    divexact3(s2, s2, L);
    sub_n(s1, s1, s2, L);
    Word* c2 = s1;
    Word* c4 = s2;
    // O = (vh - 64 c0 - 16 c2 - 4 c4 - c6) / 2 = 16 c1 + 4 c3 + c5 (in vh)
    fillBytes(u, 0, L * sizeof(Word));
    u[c0n] = lshift(u, c0, c0n, 6);
    sub_n(vh, vh, u, L);
    lshift(u, c2, L, 4);
    sub_n(vh, vh, u, L);
    lshift(u, c4, L, 2);
    sub_n(vh, vh, u, L);
    sub(vh, vh, L, c6, c6n);
    rshift(vh, vh, L, 1);
    // T1 = (d2 - d1) / 3 = c3 + 5 c5 (in d2); T2 = (16 d1 - O) / 3 = 4 c3 + 5 c5 (in vh)
    sub_n(d2, d2, d1, L);
    divexact3(d2, d2, L);
    lshift(u, d1, L, 4);
    sub_n(vh, u, vh, L);
    divexact3(vh, vh, L);
    // c3 = (T2 - T1) / 3 (in vh), c5 = (T1 - c3) / 5 (in d2), c1 = d1 - c3 - c5 (in d1)
    sub_n(vh, vh, d2, L);
    divexact3(vh, vh, L);
    sub_n(d2, d2, vh, L);
    divexactDbm(d2, d2, L, ~Word(0) / 5);
    sub_n(d1, d1, vh, L);
    sub_n(d1, d1, d2, L);
    const Word* cs[5] = {d1, c2, vh, c4, d2};  // c1 .. c5
    const size_t total = an + bn;
    fillBytes(r + 2 * k, 0, 4 * k * sizeof(Word));
    for (size_t i = 0; i < 5; ++i) {
        const size_t off = (i + 1) * k;
        add(r + off, r + off, total - off, cs[i], std::min(L, total - off));
    }
}

// a is much longer than b: pieces of bn words, each a balanced product.
void mulChunked(Word* r, const Word* a, size_t an, const Word* b, size_t bn, Word* ws) {
    Word* t = ws;
    Word* next = ws + 2 * bn;
    mulRec(r, a, bn, b, bn, next);
    size_t done = bn;
    while (done < an) {
        size_t len = std::min(bn, an - done);
        if (len >= bn) mulRec(t, a + done, len, b, bn, next);
        else mulRec(t, b, bn, a + done, len, next);
        // r[done .. done+bn) holds the high half of what is already there
        add(r + done, t, len + bn, r + done, bn);
        done += len;
    }
}

void mulRec(Word* r, const Word* a, size_t an, const Word* b, size_t bn, Word* ws) {
    if (bn < kKaratsubaThreshold) {
        mul_basecase(r, a, an, b, bn);
        return;
    }
    if (2 * bn <= an + 1 && an > bn) {
        mulChunked(r, a, an, b, bn, ws);
        return;
    }
    if (bn >= kNttThreshold) {
        mul_ntt(r, a, an, b, bn);
        return;
    }
    if (bn >= kToom4Threshold && bn > 3 * ((an + 3) / 4)) {
        toom4(r, a, an, b, bn, ws, false);
        return;
    }
    if (bn >= kToom3Threshold && bn > 2 * ((an + 2) / 3)) {
        toom3(r, a, an, b, bn, ws, false);
        return;
    }
    karatsuba(r, a, an, b, bn, ws, false);
}

void sqrRec(Word* r, const Word* a, size_t n, Word* ws) {
    if (n < kSqrKaratsubaThreshold) {
        sqr_basecase(r, a, n);
        return;
    }
    if (n >= kSqrNttThreshold) {
        mul_ntt(r, a, n, a, n);
        return;
    }
    if (n >= kSqrToom4Threshold) {
        toom4(r, a, n, a, n, ws, true);
        return;
    }
    if (n >= kSqrToom3Threshold) {
        toom3(r, a, n, a, n, ws, true);
        return;
    }
    karatsuba(r, a, n, a, n, ws, true);
}

struct Scratch {
    Word local[1024];
    std::optional<Workspace> ws;
    Word* p;
    explicit Scratch(size_t n) {
        size_t need = scratchWords(n);
        if (need <= 1024) {
            p = local;
        } else {
            ws.emplace(need);
            p = ws->get();
        }
    }
};

} // namespace

void mul_karatsuba(Word* r, const Word* a, size_t an, const Word* b, size_t bn) {
    Scratch s(an);
    if (2 * bn <= an + 1 && an > bn) mulChunked(r, a, an, b, bn, s.p);
    else karatsuba(r, a, an, b, bn, s.p, false);
}

void mul_toom3(Word* r, const Word* a, size_t an, const Word* b, size_t bn) {
    Scratch s(an);
    if (bn > 2 * ((an + 2) / 3)) toom3(r, a, an, b, bn, s.p, false);
    else mulRec(r, a, an, b, bn, s.p);
}

void mul_toom4(Word* r, const Word* a, size_t an, const Word* b, size_t bn) {
    Scratch s(an);
    if (an >= 16 && bn > 3 * ((an + 3) / 4)) toom4(r, a, an, b, bn, s.p, false);
    else mulRec(r, a, an, b, bn, s.p);
}

void sqr_karatsuba(Word* r, const Word* a, size_t n) {
    Scratch s(n);
    if (n >= 2) karatsuba(r, a, n, a, n, s.p, true);
    else sqrRec(r, a, n, s.p);
}

void sqr_toom3(Word* r, const Word* a, size_t n) {
    Scratch s(n);
    if (n > 2 * ((n + 2) / 3)) toom3(r, a, n, a, n, s.p, true);
    else sqrRec(r, a, n, s.p);
}

void sqr_toom4(Word* r, const Word* a, size_t n) {
    Scratch s(n);
    if (n >= 16 && n > 3 * ((n + 3) / 4)) toom4(r, a, n, a, n, s.p, true);
    else sqrRec(r, a, n, s.p);
}

void mul(Word* r, const Word* a, size_t an, const Word* b, size_t bn) {
    if (bn < kKaratsubaThreshold) {
        mul_basecase(r, a, an, b, bn);
        return;
    }
    if (a == b && an == bn) {
        sqr(r, a, an);
        return;
    }
    Scratch s(an);
    mulRec(r, a, an, b, bn, s.p);
}

void sqr(Word* r, const Word* a, size_t n) {
    if (n < kSqrKaratsubaThreshold) {
        sqr_basecase(r, a, n);
        return;
    }
    Scratch s(n);
    sqrRec(r, a, n, s.p);
}

} // namespace kv::limbs::w64
