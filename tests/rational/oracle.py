# Exact answers from Python's fractions module for the rational tests.
# Usage: oracle.py MODE SEED COUNT; one tab-separated case per line.
import math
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


# Polynomials: lists of Fractions, constant term first, stripped.
def strip(p):
    p = list(p)
    while len(p) > 1 and p[-1] == 0:
        p.pop()
    return p or [Fraction(0)]


def ptext(p):
    return ", ".join(text(c) for c in p)


def padd(a, b, sign=1):
    n = max(len(a), len(b))
    a = a + [Fraction(0)] * (n - len(a))
    b = b + [Fraction(0)] * (n - len(b))
    return strip([x + sign * y for x, y in zip(a, b)])


def pmul(a, b):
    r = [Fraction(0)] * (len(a) + len(b) - 1)
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            r[i + j] += x * y
    return strip(r)


def is_zero(p):
    return len(p) == 1 and p[0] == 0


def pdivmod(x, y):
    if is_zero(y):
        return [Fraction(0)], [Fraction(0)]
    q = [Fraction(0)] * max(1, len(x) - len(y) + 1)
    r = list(x)
    while not is_zero(r) and len(r) >= len(y):
        t = r[-1] / y[-1]
        k = len(r) - len(y)
        q[k] = t
        for j, c in enumerate(y):
            r[j + k] -= t * c
        r.pop()
        r = strip(r)
    return strip(q), r


def primitive(p):
    if is_zero(p):
        return p
    lcm = 1
    for c in p:
        lcm = lcm * c.denominator // math.gcd(lcm, c.denominator)
    ints = [int(c * lcm) for c in p]
    g = 0
    for v in ints:
        g = math.gcd(g, v)
    ints = [v // g for v in ints]
    if ints[-1] < 0:
        ints = [-v for v in ints]
    return [Fraction(v) for v in ints]


def pgcd(a, b):
    while not is_zero(b):
        a, b = b, pdivmod(a, b)[1]
    return primitive(a)


def rand_poly(rng, integral=False):
    deg = rng.randrange(0, 9)
    p = []
    for _ in range(deg + 1):
        if rng.random() < 0.15:
            p.append(Fraction(0))
        elif integral:
            p.append(Fraction(rand_int(rng, rng.choice([1, 2, 6]))))
        else:
            n, d = rand_pair(rng)
            p.append(Fraction(n, d) if abs(n) < 10 ** 12 else Fraction(rand_int(rng, 3), rng.randrange(1, 50)))
    return strip(p)


def poly(rng, count):
    for i in range(count):
        integral = i % 3 == 0
        a, b = rand_poly(rng, integral), rand_poly(rng, integral)
        if i % 5 == 0:  # a common factor, so the GCD is not trivial
            c = rand_poly(rng, integral)
            a, b = pmul(a, c), pmul(b, c)
        if i % 7 == 0:  # common powers of x
            a = [Fraction(0)] * rng.randrange(0, 3) + a
            b = [Fraction(0)] * rng.randrange(0, 3) + b
            a, b = strip(a), strip(b)
        q, r = pdivmod(a, b)
        print("\t".join(ptext(p) for p in [a, b, padd(a, b), padd(a, b, -1), pmul(a, b), q, r, pgcd(a, b)]))


def powmod(rng, count):
    for _ in range(count):
        x, y = rand_poly(rng, True), rand_poly(rng, rng.random() < 0.5)
        if len(x) > 2 and rng.random() < 0.5:
            x = strip(x[:2])
        p = rng.randrange(0, 13)
        if len(x) > 1:
            base = primitive(x)
        else:
            base = [Fraction(x[0].numerator)]
        acc = [Fraction(1)]
        for _ in range(p):
            acc = pdivmod(pmul(acc, base), y)[1]
        acc = pdivmod(acc, y)[1]
        print("\t".join([ptext(x), str(p), ptext(y), ptext(acc)]))


MODES = {"fraction": fraction, "poly": poly, "powmod": powmod}

if __name__ == "__main__":
    if hasattr(sys, "set_int_max_str_digits"):
        sys.set_int_max_str_digits(0)
    mode, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    MODES[mode](random.Random(seed), count)
