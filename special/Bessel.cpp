#include "special/Bessel.h"

#include <algorithm>
#include <cmath>

#include "floating/Elementary.h"
#include "floating/Trig.h"
#include "special/Gamma.h"
#include "special/SpecialCommon.h"

namespace kv {

using special::Int;
using special::Log2Abs;

namespace {

// Argument size from which J and integer-order Y switch from series to Hankel's expansion.
const std::int64_t kHankelFrom = 40;

Float Half() { return Float(FloatConstHalf()); }

Float GammaOf(const Float& x) {
    Float r;
    FloatGamma(r.rec(), x.rec());
    return r;
}

Float Euler() {
    Float r;
    FloatEulerGamma(r.rec());
    return r;
}

bool IsInt(const Float& x, std::int32_t& n) { return FloatAsInt32(x.rec(), n); }

std::int32_t Trunc(const Float& x) {
    std::int32_t n = 0;
    special::TruncInt32(x.rec(), n);
    return n;
}

// Bits to 32-bit words plus one, with negative bits counted as zero: 40 bits give 2 words, 0 bits
// give 1.
std::int32_t WordsFor(double bits) { return static_cast<std::int32_t>(std::max(bits, 0.0) / 32) + 1; }

// sum t^k / (k! (nu+1)_k) at the current precision; `loss` is how far the
// largest term stood above the sum, in bits.
Float PowerSum(const Float& nu, const Float& t, double& loss) {
    // Each term follows from the last by t / (k (nu + k)); the sum stops once adding a term leaves
    // it unchanged. top starts at 0, the log2 of the first term 1.
    Float sum, term = Int(1), next;
    double top = 0;
    // The bound handed to SeriesLimit grows with sqrt|t|, which is |x|/2 for the t that SeriesJI
    // passes.
    const std::int64_t limit = special::SeriesLimit(std::sqrt(std::fabs(t.toDouble())) * 4);
    for (std::int64_t k = 1; k <= limit; ++k) {
        next = sum + term;
        if (next == sum) break;
        std::swap(sum, next);
        term = term * t / (Int(k) * (nu + Int(k)));
        top = std::max(top, Log2Abs(term));
    }
    loss = top - Log2Abs(sum);
    return sum;
}

// J (modified false) or I by the power series (x/2)^nu sum (-+x^2/4)^k / (k! Gamma(nu+k+1)),
// at the current precision or, when its terms cancel, with that many bits more.
Float SeriesJI(const Float& nu, const Float& x, bool modified) {
    const std::int32_t P = precisionWords;
    const Float h = x / Int(2);
    Float t = h * h;
    if (!modified) t = -t;
    double loss;
    Float sum = PowerSum(nu, t, loss);
    // Only a loss above 16 bits pays for a second sum; a loss of 100 bits adds WordsFor(100) = 4
    // words. The widened scope lasts to the return, so pow and Gamma run at it as well.
    WorkingPrecision more(loss > 16 ? P + WordsFor(std::min(loss, 64.0 * P + 256)) : P);
    if (loss > 16) sum = PowerSum(nu, t, loss);
    // Order zero takes (x/2)^0 = 1 without calling pow.
    const Float p = nu.isZero() ? Int(1) : pow(h, nu);
    return p * sum / GammaOf(nu + Int(1));
}

// Hankel's sums P (isQ false) and Q at the current precision, counted as
// settled once a term no longer changes the sum at `settleWords`; false when
// a term grows first.
bool HankelSum(Float& r, const Float& nu, const Float& x, bool isQ, std::int32_t settleWords) {
    const Float mu = Int(4) * nu * nu;
    // Each step moves the index by two, so one factor of -1/(64 x^2) carries two powers of 1/(8x)
    // with the sign alternation.
    const Float inv = -(Int(1) / (Int(64) * x * x));
    Float sum, term = isQ ? (mu - Int(1)) / (Int(8) * x) : Int(1), prev = term, next;
    const std::int64_t limit = special::SeriesLimit();
    // k takes the odd values 1, 3, 5, ..., so the bound is doubled to allow the same number of
    // terms.
    for (std::int64_t k = 1; k <= 2 * limit; k += 2) {
        next = sum + term;
        bool settled;
        {
            WorkingPrecision compare(settleWords);
            settled = next == sum;
        }
        if (settled) {
            r = sum;
            return true;
        }
        std::swap(sum, next);
        if (isQ) {
            const Float a = Int(2 * k + 1), b = Int(2 * k + 3);
            term = term * inv / (Int(k + 1) * Int(k + 2)) * (mu - a * a) * (mu - b * b);
        } else {
            const Float a = Int(2 * k - 1), b = Int(2 * k + 1);
            term = term * inv / (Int(k + 1) * Int(k)) * (mu - a * a) * (mu - b * b);
        }
        // A term larger than the one before means the asymptotic series has started to diverge;
        // the partial sum is kept and reported as unsettled.
        if (FloatCompareMagnitude(term.rec(), prev.rec()) > 0) {
            r = sum;
            return false;
        }
        prev = term;
    }
    r = sum;
    return false;
}

// J_nu(x) (and Y_nu(x) when y is given) from Hankel's expansion, x >= 40.
bool Hankel(Float& j, Float* y, const Float& nu, const Float& x, std::int32_t settleWords) {
    Float P, Q;
    // The bitwise & evaluates both sums even when the first fails, since P and Q are both needed
    // below.
    const bool ok = HankelSum(P, nu, x, false, settleWords) & HankelSum(Q, nu, x, true, settleWords);
    Float s, c;
    {
        // chi = x - (nu/2 + 1/4) pi with the bits of its integer part on top.
        WorkingPrecision wide(precisionWords + WordsFor(Log2Abs(x) + Log2Abs(nu) + 8));
        const Float chi = x - (nu / Int(2) + Int(1) / Int(4)) * Float::pi();
        FloatSin(s.rec(), chi.rec());
        FloatCos(c.rec(), chi.rec());
    }
    // J = sqrt(2/(pi x)) (P cos chi - Q sin chi) and Y = sqrt(2/(pi x)) (P sin chi + Q cos chi).
    const Float scale = sqrt(Int(2) / (Float::pi() * x));
    j = scale * (P * c - Q * s);
    if (y) *y = scale * (P * s + Q * c);
    return ok;
}

// ---------------------------------------------------------------- J

bool JImpl(Float& r, Float nu, Float x) {
    const std::int32_t W = precisionWords;
    // One guard word for the whole computation; the settle tests below still use the caller's W.
    WorkingPrecision guard(W + 1);
    if (x.isZero()) {
        // J_0(0) = 1 and every other order gives 0, reported as settled.
        r = nu.isZero() ? Int(1) : Float();
        return true;
    }
    bool negate = false;
    std::int32_t n;
    const bool integer = IsInt(nu, n);
    if (integer && n < 0) {  // J_-n = (-1)^n J_n
        nu = -nu;
        // n odd makes J_-n = -J_n; n = -3 sets negate and continues with n = 3.
        negate = n % 2 != 0;
        n = -n;
    }
    if (x.isNegative()) {  // J_n(-x) = (-1)^n J_n(x)
        // The reflection holds only for integer order, so other orders at negative x give 0 and
        // false.
        if (!integer) {
            r = Float();
            return false;
        }
        x = -x;
        // The two signs combine: J_-3(-x) flips once for -3 and once for odd 3, so negate ends
        // false.
        negate = negate != (n % 2 != 0);
    }
    bool ok = true;
    if (x < Int(kHankelFrom)) {
        r = SeriesJI(nu, x, false);
    } else if (nu.isNegative()) {
        // From a = 1 - frac|nu| and a + 1 down to nu.
        const Float anu = -nu;
        // nu = -2.3 gives m = 2 and a = 0.7: the loop runs m + 1 = 3 times down J_{a-1} = (2a/x)
        // J_a - J_{a+1}, producing J_-0.3, J_-1.3 and J_-2.3.
        const std::int32_t m = Trunc(anu);
        // The extra words grow with sqrt(m + 1) / 32, so none are added until m + 1 reaches 1024.
        WorkingPrecision rec(W + 1 + static_cast<std::int32_t>(std::sqrt(m + 1.0)) / 32);
        Float a = Int(1) - (anu - Int(m)), u, b, d;
        ok = Hankel(u, nullptr, a, x, W);
        // The Hankel call sits left of &&, so it runs even after the first failed.
        ok = Hankel(b, nullptr, a + Int(1), x, W) && ok;
        for (std::int32_t i = 0; i <= m; ++i) {
            d = Int(2) * a * u / x - b;
            b = u;
            u = d;
            --a;
        }
        r = u;
    } else {
        const std::int32_t m = Trunc(nu);
        Float f = nu - Int(m);
        WorkingPrecision rec(W + 1 + static_cast<std::int32_t>(std::sqrt(static_cast<double>(m))) / 32);
        // Orders below 2 go straight to Hankel's expansion.
        if (m <= 1) {
            ok = Hankel(r, nullptr, nu, x, W);
        } else if (nu <= x) {
            Float u, b, d;
            ok = Hankel(u, nullptr, f, x, W);
            ok = Hankel(b, nullptr, f + Int(1), x, W) && ok;
            // Upward recurrence J_{f+1} = (2f/x) J_f - J_{f-1}; nu = 3.5 starts from J_0.5, J_1.5
            // and takes m - 1 = 2 steps to J_2.5 and J_3.5.
            for (std::int32_t i = 1; i < m; ++i) {
                ++f;
                d = Int(2) * f * b / x - u;
                u = b;
                b = d;
            }
            r = b;
        } else {
            // Beyond x the recurrence is not used; the series gets three guard words.
            WorkingPrecision series(W + 3);
            r = SeriesJI(nu, x, false);
        }
    }
    if (negate) r = -r;
    return ok;
}

// ---------------------------------------------------------------- Y

// Harmonic number H_n.
Float Harmonic(std::int64_t n) {
    Float h;
    for (std::int64_t j = 1; j <= n; ++j) h += Int(1) / Int(j);
    return h;
}

// Y_n by the logarithmic series at the current precision.
bool YLogSeries(Float& r, std::int32_t n, const Float& x) {
    Float jn;
    const bool ok = JImpl(jn, Float(Int(n)), x);
    const Float h = x / Int(2);
    const Float A = Int(2) * jn * (log(h) + Euler());
    Float B;
    if (n > 0) {
        Float term = GammaOf(Int(n)) / pow(h, n);  // (n-1)! (x/2)^-n
        const Float q = h * h;
        // term goes from (n-1)! (x/2)^-n through ratios (x/2)^2 / (k (n - k)); the break skips a
        // ratio whose n - k would be zero.
        for (std::int32_t k = 1; k <= n; ++k) {
            B += term;
            if (k == n) break;
            term = term * q / (Int(k) * Int(n - k));
        }
    }
    Float h1, h2 = Harmonic(n), g = -(pow(h, n) / GammaOf(Int(n + 1))), E, prev = Int(1);
    const Float q = -(h * h);
    const std::int64_t limit = special::SeriesLimit(x.toDouble() * 4);
    for (std::int64_t k = 1; k <= limit; ++k) {
        // h1 holds H_k and h2 holds H_{n+k} for the current term; the loop stops once E no longer
        // changes.
        E += (h1 + h2) * g;
        if (E == prev) break;
        prev = E;
        h1 += Int(1) / Int(k);
        h2 += Int(1) / Int(n + k);
        g = g * q / (Int(k) * Int(n + k));
    }
    r = (A - B + E) / Float::pi();
    return ok;
}

bool YInteger(Float& r, std::int32_t n, const Float& x) {
    const std::int32_t W = precisionWords;
    if (x.isZero() || x.isNegative()) {
        r = Float();
        return false;
    }
    // From 40 on, Y_0 and Y_1 come from Hankel and the upward recurrence Y_{k+1} = (2k/x) Y_k -
    // Y_{k-1} reaches n; n = 0 and n = 1 take no step.
    if (x >= Int(kHankelFrom)) {
        WorkingPrecision guard(W + 1 + static_cast<std::int32_t>(std::sqrt(static_cast<double>(n))) / 32);
        Float j, y0, y1, y2;
        // Both Hankel calls run because of the bitwise &; the J values they produce are discarded.
        const bool ok = Hankel(j, &y0, Int(0), x, W) & Hankel(j, &y1, Int(1), x, W);
        // A failed Hankel sum still serves when n <= x, returning false; only n > x falls through
        // to the logarithmic series.
        if (ok || Int(n) <= x) {
            for (std::int32_t k = 1; k < n; ++k) {  // upward: stable for Y
                y2 = Int(2 * k) * y1 / x - y0;
                y0 = std::move(y1);
                y1 = std::move(y2);
            }
            r = n == 0 ? y0 : y1;
            return ok;
        }
    }
    // The series' terms reach about e^x while Y stays near 1/sqrt(x).
    WorkingPrecision guard(W + 1 + WordsFor(1.4426950408889634 * x.toDouble() + 8));
    // Past 8 W + 64 words the function gives 0 and false instead of summing.
    if (precisionWords > 8 * W + 64) {  // beyond what the cancellation allows at a sane cost
        r = Float();
        return false;
    }
    return YLogSeries(r, n, x);
}

bool JOrderOf(Float& r, const Float& nu, const Float& x) { return JImpl(r, nu, x); }

bool YFraction(Float& r, const Float& nu, const Float& x) {
    const std::int32_t W = precisionWords;
    if (x.isZero() || x.isNegative()) {
        r = Float();
        return false;
    }
    // near measures in bits how close the fractional part is to 0 or 1, where sin(nu pi) below is
    // small: f = 2^-40 gives 40 bits, less than one extra word.
    const Float f = nu - Int(Trunc(nu));
    const double near = std::max(std::fabs(Log2Abs(f)), std::fabs(Log2Abs(Int(1) - f)));
    WorkingPrecision guard(W + 1 + static_cast<std::int32_t>(near / 32) + WordsFor(Log2Abs(nu)));
    const Float twice = nu * Int(2);
    std::int32_t twoNu;
    // Half-integer orders have cos(nu pi) = 0, so Y comes from a single J: nu = 2.5 gives twoNu =
    // 5, m = 2 and Y = -J_-2.5; nu = -2.5 gives J_2.5.
    if (IsInt(twice, twoNu)) {
        // nu = +-(m + 1/2): Y_{m+1/2} = (-1)^(m+1) J_{-(m+1/2)}, Y_{-(m+1/2)} = (-1)^m J_{m+1/2}.
        const bool ok = JOrderOf(r, -nu, x);
        r = -r;
        const std::int32_t m = (std::abs(twoNu) - 1) / 2;
        if (m % 2 != 0) r = -r;
        if (nu.isNegative()) r = -r;
        return ok;
    }
    Float jp, jm, s, c;
    bool ok = JOrderOf(jp, nu, x);
    ok = JOrderOf(jm, -nu, x) && ok;
    const Float a = nu * Float::pi();
    FloatSin(s.rec(), a.rec());
    FloatCos(c.rec(), a.rec());
    // Y_nu = (J_nu cos(nu pi) - J_-nu) / sin(nu pi).
    r = (jp * c - jm) / s;
    return ok;
}

bool YImpl(Float& r, const Float& nu, const Float& x) {
    std::int32_t n;
    if (IsInt(nu, n)) {
        const bool ok = YInteger(r, std::abs(n), x);
        // Y_-n = (-1)^n Y_n.
        if (n < 0 && n % 2 != 0) r = -r;
        return ok;
    }
    return YFraction(r, nu, x);
}

// ---------------------------------------------------------------- I and K

// The asymptotic sums of I (sign -1) and K (sign +1): 1 -+ (mu-1)/(8x) + (mu-1)(mu-9)/(2! (8x)^2) ...
bool ModifiedAsymptoticSum(Float& r, const Float& nu, const Float& x, int sign, std::int32_t settleWords) {
    const Float mu = Int(4) * nu * nu;
    // sign -1 makes I's terms alternate; K's keep the sign of the products (mu - (2k-1)^2).
    const Float step = Int(sign) / (Int(8) * x);
    Float sum, term = Int(1), prev = Int(1), next;
    const std::int64_t limit = special::SeriesLimit();
    for (std::int64_t k = 1; k <= limit; ++k) {
        next = sum + term;
        bool settled;
        {
            WorkingPrecision compare(settleWords);
            settled = next == sum;
        }
        if (settled) {
            r = sum;
            return true;
        }
        std::swap(sum, next);
        const Float o = Int(2 * k - 1);
        // term_k = term_{k-1} sign (mu - (2k-1)^2) / (8x k). For nu = 1/2, mu = 1 makes the first
        // factor zero, so the next pass settles with the sum 1.
        term = term * step / Int(k) * (mu - o * o);
        if (FloatCompareMagnitude(term.rec(), prev.rec()) > 0) {
            r = sum;
            return false;
        }
        prev = term;
    }
    r = sum;
    return false;
}

// The exponential of x needs the bits of x on top.
std::int32_t ExpWords(const Float& x) { return precisionWords + WordsFor(Log2Abs(x) + 4); }

bool IImpl(Float& r, Float nu, Float x) {
    const std::int32_t W = precisionWords;
    std::int32_t n;
    const bool integer = IsInt(nu, n);
    if (integer && n < 0) {  // I_-n = I_n
        nu = -nu;
        n = -n;
    }
    bool negate = false;
    if (x.isNegative()) {  // I_n(-x) = (-1)^n I_n(x)
        if (!integer) {
            r = Float();
            return false;
        }
        x = -x;
        negate = n % 2 != 0;
    }
    // Threshold 16 W + 5|nu|: W = 4 and nu = 0 give 64, so the series runs up to x = 64.
    const double t = 16.0 * W + 5.0 * std::fabs(nu.toDouble());
    WorkingPrecision guard(W + 1);
    bool ok = true;
    if (x.toDouble() <= t) {
        r = SeriesJI(nu, x, true);
    } else {
        WorkingPrecision wide(ExpWords(x));
        Float S;
        ok = ModifiedAsymptoticSum(S, nu, x, -1, W);
        // I_nu(x) is about S e^x / sqrt(2 pi x).
        r = S * exp(x) / sqrt(Int(2) * x * Float::pi());
    }
    if (negate) r = -r;
    return ok;
}

// K's asymptotic expansion reaches W words once e^-2x is below them.
bool KAsymptoticReaches(const Float& x, std::int32_t W) { return x.toDouble() > 11.1 * W + 10; }

bool KAsymptotic(Float& r, const Float& nu, const Float& x, std::int32_t settleWords) {
    WorkingPrecision wide(ExpWords(x));
    Float S;
    const bool ok = ModifiedAsymptoticSum(S, nu, x, 1, settleWords);
    // K_nu(x) is about S e^-x sqrt(pi / (2x)).
    r = S * exp(-x) * sqrt(Float::pi() / (Int(2) * x));
    return ok;
}

// Words for a sum whose terms reach e^x while K is near e^-x.
std::int32_t KCancelWords(const Float& x) {
    // 2.885... is 2 log2 e: x = 20 adds about 66 bits, which is 3 words after the guard word.
    return precisionWords + 1 + WordsFor(2.8853900817779268 * x.toDouble() + 8);
}

// K_n = (-1)^(n+1) I_n (ln(x/2) + gamma) + B + E, with B = (1/2) sum over k < n of (n-k-1)!/k!
// (-x^2/4)^k (x/2)^-n and E = (-1)^n (1/2) (x/2)^n sum (H_k + H_{n+k}) (x^2/4)^k / (k! (n+k)!).
bool KLogSeries(Float& r, std::int32_t n, const Float& x) {
    Float in;
    const bool ok = IImpl(in, Float(Int(n)), x);
    const Float h = x / Int(2);
    Float A = in * (log(h) + Euler());
    if (n % 2 == 0) A = -A;
    Float B;
    if (n > 0) {
        Float term = GammaOf(Int(n)) / pow(h, n) / Int(2);
        const Float q = -(h * h);
        for (std::int32_t k = 1; k <= n; ++k) {
            B += term;
            if (k == n) break;
            term = term * q / (Int(k) * Int(n - k));
        }
    }
    Float h1, h2 = Harmonic(n), g = pow(h, n) / (Int(2) * GammaOf(Int(n + 1)));
    if (n % 2 != 0) g = -g;
    const Float q = h * h;
    // prev is set 1 apart from the first partial sum so the loop does not stop at the first
    // comparison.
    Float E, prev = Int(1) + (h1 + h2) * g;
    const std::int64_t limit = special::SeriesLimit(x.toDouble() * 4);
    for (std::int64_t k = 1; k <= limit; ++k) {
        E += (h1 + h2) * g;
        if (E == prev) break;
        prev = E;
        h1 += Int(1) / Int(k);
        h2 += Int(1) / Int(n + k);
        g = g * q / (Int(k) * Int(n + k));
    }
    r = A + B + E;
    return ok;
}

// (pi/2) (I_-nu - I_nu) / sin(nu pi), nu not an integer.
bool KFromI(Float& r, const Float& nu, const Float& x) {
    const Float f = nu - Int(Trunc(nu));
    const double near = std::max(std::fabs(Log2Abs(f)), std::fabs(Log2Abs(Int(1) - f)));
    // The same guard as YFraction: extra words when the order lies close to an integer, plus words
    // for the size of nu.
    WorkingPrecision guard(precisionWords + 1 + static_cast<std::int32_t>(near / 32) + WordsFor(Log2Abs(nu)));
    Float im, ip, s;
    bool ok = IImpl(im, -nu, x);
    ok = IImpl(ip, nu, x) && ok;
    FloatSin(s.rec(), (nu * Float::pi()).rec());
    r = Float::pi() / Int(2) * (im - ip) / s;
    return ok;
}

// K_nu: the asymptotic expansion where it reaches W words, for orders f and
// f + 1 (f the fractional part, or 0 and 1) and then the upward recurrence
// K_{p+1} = (2p/x) K_p + K_{p-1}, stable for K; elsewhere the logarithmic
// series or (I_-nu - I_nu)/sin(nu pi) with the words their cancellation costs.
bool KImpl(Float& r, Float nu, const Float& x) {
    const std::int32_t W = precisionWords;
    // K_-nu = K_nu, so only the magnitude of the order is used.
    if (nu.isNegative()) nu = -nu;  // K_-nu = K_nu
    if (x.isZero() || x.isNegative()) {
        r = Float();
        return false;
    }
    std::int32_t n;
    const bool integer = IsInt(nu, n);
    const std::int32_t m = Trunc(nu);
    const Float f = nu - Int(m);
    WorkingPrecision guard(W + 1);
    // Integer orders have f = 0, so this branch starts from K_0 and K_1. An unsettled sum falls
    // through to the series below with the result overwritten.
    if (KAsymptoticReaches(x, W)) {
        Float a, b, d;
        bool ok = KAsymptotic(a, f, x, W);
        if (m == 0) {
            r = a;
            if (ok) return true;
        } else {
            ok = KAsymptotic(b, f + Int(1), x, W) && ok;
            Float p = f + Int(1);
            for (std::int32_t i = 1; i < m; ++i) {
                // K_{p+1} = (2p/x) K_p + K_{p-1}; nu = 3.2 starts from K_0.2 and K_1.2 and takes
                // two steps.
                d = Int(2) * p * b / x + a;
                a = std::move(b);
                b = std::move(d);
                ++p;
            }
            r = b;
            if (ok) return true;
        }
    }
    // The widened words apply to the log series and to KFromI alike; past 8 W + 64 words the
    // result is 0 and false.
    WorkingPrecision more(KCancelWords(x));
    if (precisionWords > 8 * W + 64) {  // beyond what the cancellation allows at a sane cost
        r = Float();
        return false;
    }
    if (integer) return KLogSeries(r, n, x);
    if (m == 0) return KFromI(r, nu, x);
    Float a, b, d;
    // Orders with a whole part start from K_f and K_f+1 by the reflection, then follow the same
    // upward recurrence as above.
    bool ok = KFromI(a, f, x);
    ok = KFromI(b, f + Int(1), x) && ok;
    Float p = f + Int(1);
    for (std::int32_t i = 1; i < m; ++i) {
        d = Int(2) * p * b / x + a;
        a = std::move(b);
        b = std::move(d);
        ++p;
    }
    r = b;
    return ok;
}

// impl runs with precisionWords still at the caller's W, which each implementation reads as its
// base before adding guard words.
template <class Impl> bool Rounded(BigFloat& result, const BigFloat& nu, const BigFloat& x, Impl impl) {
    Float r;
    const bool ok = impl(r, Float(nu), Float(x));
    special::RoundTo(result, r);
    return ok;
}

} // namespace

bool BesselArgumentsAccepted(const BigFloat& nu, const BigFloat& x, bool integerOrdersOnNegative) {
    // Any x >= 0 is accepted; negative x only with the flag set and an order that is an exact
    // 32-bit integer.
    if (!FloatIsNegative(x)) return true;
    std::int32_t n;
    return integerOrdersOnNegative && FloatAsInt32(nu, n);
}

bool BesselJ(BigFloat& result, const BigFloat& nu, const BigFloat& x) {
    return Rounded(result, nu, x, [](Float& r, const Float& n, const Float& v) { return JImpl(r, n, v); });
}

bool BesselY(BigFloat& result, const BigFloat& nu, const BigFloat& x) {
    return Rounded(result, nu, x, [](Float& r, const Float& n, const Float& v) { return YImpl(r, n, v); });
}

bool BesselI(BigFloat& result, const BigFloat& nu, const BigFloat& x) {
    return Rounded(result, nu, x, [](Float& r, const Float& n, const Float& v) { return IImpl(r, n, v); });
}

bool BesselK(BigFloat& result, const BigFloat& nu, const BigFloat& x) {
    return Rounded(result, nu, x, [](Float& r, const Float& n, const Float& v) { return KImpl(r, n, v); });
}

bool BesselZero(BigFloat& result, bool isY, const BigFloat& nu, const BigFloat& x0) {
    // The derivative comes from Z'_nu = (nu/x) Z_nu - Z_{nu+1}, which J and Y both satisfy, so
    // each step costs two evaluations.
    const std::int32_t W = precisionWords;
    Float x(x0);
    bool ok = false;
    {
        WorkingPrecision guard(W + 1);
        const Float N(nu), N1 = N + Int(1);
        Float tol;
        // tol is 10^-outputDigits, worked out at the guard words.
        FloatPowI(tol.rec(), Int(10).rec(), -outputDigits);
        // A value the function cannot vouch for cannot locate a zero either.
        bool valuesGood = true;
        auto Z = [&](Float& r, const Float& order) {
            WorkingPrecision caller(W);  // what J and Y can vouch for is judged at the caller's words
            valuesGood = (isY ? YImpl(r, order, x) : JImpl(r, order, x)) && valuesGood;
        };
        // One Newton step; false on a zero derivative or an iterate leaving x > 0.
        auto step = [&](const Float& a) {
            Float b;
            Z(b, N1);
            const Float d = a * N / x - b;
            if (d.isZero()) return false;
            x = x - a / d;
            return !(x.isNegative() || x.isZero());
        };
        if (!(x.isNegative() || x.isZero())) {
            // At most 101 evaluations and 100 steps: at i == 100 the loop breaks before stepping.
            for (int i = 0; i <= 100; ++i) {
                Float a;
                Z(a, N);
                if (abs(a) < tol) {
                    // Converged to the output digits: one more step makes the
                    // rest of the working digits right as well.
                    const Float keep = x;
                    // A failed final step restores the converged iterate rather than the one it
                    // produced.
                    if (!step(a)) x = keep;
                    ok = valuesGood;
                    break;
                }
                if (i == 100 || !step(a)) break;
            }
        }
    }
    // The last iterate is rounded and returned even when ok stays false.
    special::RoundTo(result, x);
    return ok;
}

bool SphericalBesselJ(BigFloat& result, const BigFloat& n, const BigFloat& x) {
    const Float X(x);
    if (X.isNegative()) {
        FloatSetZero(result);
        return false;
    }
    if (X.isZero()) {
        // j_n(0) is 1 for n = 0 and 0 for any other n.
        special::RoundTo(result, FloatIsZero(n) ? Int(1) : Float());
        return true;
    }
    Float r;
    bool ok;
    {
        WorkingPrecision guard(precisionWords + 1);
        // j_n uses order n + 1/2, so n need not be whole.
        ok = JImpl(r, Float(n) + Half(), X);
        r = r * sqrt(Float::pi() / (Int(2) * X));
    }
    special::RoundTo(result, r);
    return ok;
}

bool SphericalBesselY(BigFloat& result, const BigFloat& n, const BigFloat& x) {
    const Float X(x);
    if (X.isNegative() || X.isZero()) {
        FloatSetZero(result);
        return false;
    }
    Float r;
    bool ok;
    {
        WorkingPrecision guard(precisionWords + 1);
        ok = YImpl(r, Float(n) + Half(), X);
        r = r * sqrt(Float::pi() / (Int(2) * X));
    }
    special::RoundTo(result, r);
    return ok;
}

} // namespace kv
