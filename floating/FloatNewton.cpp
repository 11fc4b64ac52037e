// Newton's iterations for 1/x and 1/sqrt(x). A step from a value good to
// about 32 w / 2 bits computes the residual e (1 - x y, or 1 - x y^2) at w
// words, where it cancels to half its length, and corrects y by y e (or
// y e / 2) at half that precision: each step costs about one product at w
// words and adds at most a unit or so of rounding at w words. One guard word
// covers the last step and the final rounding.
#include "floating/FloatNewton.h"

#include <vector>

#include "floating/Elementary.h"
#include "floating/FloatToolkit.h"

namespace kv {

namespace {

// The word counts of the steps, smallest first: each about half the next,
// the last the working precision plus a guard word.
std::vector<std::int32_t> StepWords(std::int32_t words, std::int32_t start) {
    std::vector<std::int32_t> steps;
    for (std::int32_t w = words + 1; w > start; w = w / 2 + 1) steps.insert(steps.begin(), w);
    return steps;
}

// dest = x rounded to the working precision.
void RoundedCopy(BigFloat& dest, const BigFloat& x) {
    FloatCopy(dest, x);
    FloatNormalize(dest);
}

constexpr std::int32_t kStartWords = 4;

} // namespace

bool FloatReciprocal(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x)) return false;
    const std::int32_t words = precisionWords;
    Scratch<BigFloat> y, xw, e, t;
    {
        WorkingPrecision start(kStartWords + 1);
        FloatDiv(y, FloatConstOne(), x);
    }
    for (std::int32_t w : StepWords(words, kStartWords)) {
        WorkingPrecision step(w);
        RoundedCopy(xw, x);
        FloatMul(t, xw, y);
        FloatSub(e, FloatConstOne(), t);
        {
            WorkingPrecision half(w / 2 + 2);
            FloatMul(e, y, e);
        }
        FloatAdd(y, y, e);
    }
    RoundedCopy(result, y);
    return true;
}

bool FloatReciprocalSqrt(BigFloat& result, const BigFloat& x) {
    if (FloatIsZero(x) || FloatIsNegative(x)) return false;
    const std::int32_t words = precisionWords;
    Scratch<BigFloat> y, xw, e, t;
    {
        WorkingPrecision start(kStartWords + 1);
        FloatSqrt(t, x);
        FloatNormalize(t);
        FloatDiv(y, FloatConstOne(), t);
    }
    for (std::int32_t w : StepWords(words, kStartWords)) {
        WorkingPrecision step(w);
        RoundedCopy(xw, x);
        FloatMul(t, y, y);
        FloatMul(t, t, xw);
        FloatSub(e, FloatConstOne(), t);
        {
            WorkingPrecision half(w / 2 + 2);
            FloatMul(e, y, e);
            ScaleByPow2(e, -1);
        }
        FloatAdd(y, y, e);
    }
    RoundedCopy(result, y);
    return true;
}

} // namespace kv
