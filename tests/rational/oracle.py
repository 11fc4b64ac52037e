# Exact answers from Python's fractions module for the rational tests.
# Usage: oracle.py MODE SEED COUNT; one tab-separated case per line.
import random
import sys
from fractions import Fraction


def rand_int(rng, digits):
    v = rng.randrange(10 ** (digits - 1), 10 ** digits) if digits > 1 else rng.randrange(10)
    return -v if rng.random() < 0.5 else v


def rand_pair(rng):
    """A numerator and a non-zero denominator, unreduced, of random sizes."""
    n = rand_int(rng, rng.choice([1, 2, 5, 10, 20, 40, 80]))
    kind = rng.random()
    if kind < 0.25:
        d = 1
    elif kind < 0.35:
        d = -1
    else:
        d = 0
        while d == 0:
            d = rand_int(rng, rng.choice([1, 2, 5, 10, 20, 40, 80]))
    if rng.random() < 0.3:  # a common factor for the reduction to find
        k = rand_int(rng, rng.choice([1, 3, 12]))
        if k:
            n, d = n * k, d * k
    return n, d


def text(f):
    return str(f.numerator) if f.denominator == 1 else f"{f.numerator}/{f.denominator}"


def fraction(rng, count):
    for _ in range(count):
        (an, ad), (bn, bd) = rand_pair(rng), rand_pair(rng)
        a, b = Fraction(an, ad), Fraction(bn, bd)
        k = rng.randrange(-6, 7)
        cmp = (a > b) - (a < b)
        quot = text(a / b) if b else "-"
        power = "-" if (a == 0 and k <= 0) else text(a ** k)
        print("\t".join([f"{an}/{ad}", f"{bn}/{bd}", text(a + b), text(a - b), text(a * b), quot, str(cmp),
                         str(k), power]))


MODES = {"fraction": fraction}

if __name__ == "__main__":
    mode, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    MODES[mode](random.Random(seed), count)
