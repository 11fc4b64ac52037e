#!/usr/bin/env python3
"""Independent reference for number-text conversion between bases 2..65536.

Works on Python integers and exact fractions, not on digit strings, so it
shares nothing with the library's digit-by-digit arithmetic.

    radix_reference.py SEED COUNT   prints COUNT random cases, one per line:
        text <TAB> baseTo <TAB> baseFrom <TAB> numPlaces <TAB> expected
"""
import random
import sys
from fractions import Fraction

CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def parse_digits(s, base):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "<":
            j = s.index(">", i)
            v = int(s[i + 1:j])
            i = j + 1
        else:
            v = int(c, 36)
            i += 1
        assert v < base
        out.append(v)
    return out


def write_digit(v, base):
    return CHARS[v] if v < (36 if base <= 36 else 10) else "<%d>" % v


def int_digits(n, base):
    d = []
    while n:
        n, r = divmod(n, base)
        d.append(r)
    return d[::-1] or [0]


def fraction_places(frac, base, places):
    """Digits after the point and the carry into the integer part.

    places + 1 digits are taken (cut, not rounded); when the last one is at
    least ceil(base/2) the others round up, and zeros the carry leaves behind
    stay; otherwise the last goes and so do trailing zeros.
    """
    n = int(frac * base ** (places + 1))  # floor, frac >= 0
    extra = n % base
    value = n // base
    if extra < (base + 1) // 2:
        digits = pad(int_digits(value, base), places) if places else []
        while digits and digits[-1] == 0:
            digits.pop()
        return digits, 0
    value += 1
    if value == base ** places:
        return [], 1
    return pad(int_digits(value, base), places), 0


def pad(d, n):
    return [0] * (n - len(d)) + d


def convert(text, base_to, base_from, places):
    neg = text.startswith("-")
    body = text[1:] if neg else text
    if body.endswith(".") and body.count(".") == 1:
        body = body[:-1]
    if "." in body:
        ip, fp = body.split(".")
    else:
        ip, fp = body, None
    int_val = 0
    for v in parse_digits(ip, base_from):
        int_val = int_val * base_from + v
    out = ""
    if fp is None:
        out = "".join(write_digit(v, base_to) for v in int_digits(int_val, base_to))
    else:
        fd = parse_digits(fp, base_from)
        frac = Fraction(sum(v * base_from ** (len(fd) - 1 - i) for i, v in enumerate(fd)),
                        base_from ** len(fd))
        kept, carry = fraction_places(frac, base_to, places)
        fraction = ("." + "".join(write_digit(v, base_to) for v in kept)) if kept else ""
        if ip:
            out = "".join(write_digit(v, base_to) for v in int_digits(int_val + carry, base_to)) + fraction
        elif carry:
            out = "1"
        else:
            out = fraction or "0"
    return ("-" if neg else "") + out


def random_base(rng):
    r = rng.random()
    if r < 0.4:
        return rng.randint(2, 36)
    if r < 0.7:
        return rng.randint(37, 300)
    return rng.randint(301, 65536)


def random_digits(rng, base, n):
    s = ""
    for _ in range(n):
        v = rng.randrange(base)
        if v < 36 and rng.random() < 0.9:
            c = CHARS[v]
            s += c.lower() if rng.random() < 0.3 else c
        else:
            s += "<%d>" % v
    return s


def random_case(rng):
    base_from, base_to = random_base(rng), random_base(rng)
    while base_to == base_from:
        base_to = random_base(rng)
    ni = rng.choice([0, 1, 1, 2, 5, 12, 40])
    nf = rng.choice([None, None, 1, 3, 8, 20])
    text = random_digits(rng, base_from, ni)
    if nf is not None:
        # fractions ending in the largest digit make rounding carries likely
        text += "." + random_digits(rng, base_from, nf)
        if rng.random() < 0.2:
            text += write_digit(base_from - 1, base_from) * 3
    if not text or text == ".":
        text = "0" + text
    if "." not in text and rng.random() < 0.05:
        text += "."  # a trailing point is dropped
    if rng.random() < 0.3:
        text = "-" + text
    places = rng.choice([0, 1, 2, 5, 10, 30])
    return text, base_to, base_from, places


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    for _ in range(count):
        text, bt, bf, places = random_case(rng)
        print("%s\t%d\t%d\t%d\t%s" % (text, bt, bf, places, convert(text, bt, bf, places)))


if __name__ == "__main__":
    main()
