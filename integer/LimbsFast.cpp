// Dispatch to the fastest multiplication and division method for the size.
// The fast kernels work on 64-bit words; spans of limbs are copied in and out,
// which costs a linear pass against a superlinear product. The transform reads
// and writes limbs itself: at its sizes the copies would cost memory.
#include "integer/Limbs.h"
#include "integer/Thresholds.h"

#include <cstring>
#include <optional>

namespace kv::limbs {

namespace {

using w64::Word;

size_t words(size_t n) { return (n + 1) / 2; }

// Word buffer on the stack for small operands, in the kernel workspace otherwise.
struct WordBuf {
    Word local[256];
    std::optional<w64::Workspace> ws;
    Word* p;
    explicit WordBuf(size_t n) {
        if (n <= 256) {
            p = local;
        } else {
            ws.emplace(n);
            p = ws->get();
        }
    }
};

void load(Word* w, const Limb* a, size_t n) {
    w[words(n) - 1] = 0;
    copyBytes(w, a, n * sizeof(Limb));
}

} // namespace

void mul(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn) {
    size_t aw = words(an), bw = words(bn);
    const bool square = a == b && an == bn;
    if (bw >= (square ? w64::kSqrNttThreshold : w64::kNttThreshold) && !(2 * bw <= aw + 1 && aw > bw)) {
        w64::mul_ntt_limbs(r, a, an, b, bn);
        return;
    }
    WordBuf buf(aw + bw + aw + bw);
    Word* wa = buf.p;
    Word* wb = wa + aw;
    Word* wr = wb + bw;
    load(wa, a, an);
    if (square) {
        w64::sqr(wr, wa, aw);
    } else {
        load(wb, b, bn);
        w64::mul(wr, wa, aw, wb, bw);
    }
    copyBytes(r, wr, (an + bn) * sizeof(Limb));
}

void sqr(Limb* r, const Limb* a, size_t n) {
    size_t aw = words(n);
    if (aw >= w64::kSqrNttThreshold) {
        w64::mul_ntt_limbs(r, a, n, a, n);
        return;
    }
    WordBuf buf(3 * aw);
    Word* wa = buf.p;
    Word* wr = wa + aw;
    load(wa, a, n);
    w64::sqr(wr, wa, aw);
    copyBytes(r, wr, 2 * n * sizeof(Limb));
}

namespace {
// Quotient, and the remainder when r is given, through the word kernels.
void divideLimbs(Limb* q, Limb* r, const Limb* a, size_t an, const Limb* d, size_t dn) {
    if (dn == 1) {
        const Limb rem = divrem_1(q, a, an, d[0]);
        if (r) r[0] = rem;
        return;
    }
    size_t aw = words(an), dw = words(dn), qw = aw - dw + 1;
    WordBuf buf(aw + dw + qw + (r ? dw : 0));
    Word* wa = buf.p;
    Word* wd = wa + aw;
    Word* wq = wd + dw;
    Word* wr = wq + qw;
    load(wa, a, an);
    load(wd, d, dn);
    if (r) w64::divrem(wq, wr, wa, aw, wd, dw);
    else w64::div_q(wq, wa, aw, wd, dw);
    copyBytes(q, wq, (an - dn + 1) * sizeof(Limb));
    if (r) copyBytes(r, wr, dn * sizeof(Limb));
}
} // namespace

void divrem(Limb* q, Limb* r, const Limb* a, size_t an, const Limb* d, size_t dn) { divideLimbs(q, r, a, an, d, dn); }

void div_q(Limb* q, const Limb* a, size_t an, const Limb* d, size_t dn) { divideLimbs(q, nullptr, a, an, d, dn); }

} // namespace kv::limbs
