# Exact answers from Python's fractions module for the matrix tests.
# Usage: matrix_oracle.py MODE SEED COUNT; one tab-separated case per line.
#
# The echelon forms depend on the pivot order, so the elimination is written
# out here as well: largest absolute value first, ties to the earlier row.
import random
import sys
from fractions import Fraction


def text(f):
    return str(f.numerator) if f.denominator == 1 else f"{f.numerator}/{f.denominator}"


def mtext(m):
    return ";".join(", ".join(text(x) for x in row) for row in m)


def random_matrix(rng, rows, cols, rational, rank=None):
    def entry():
        if rational and rng.random() < 0.6:
            return Fraction(rng.randint(-30, 30), rng.randint(1, 12))
        return Fraction(rng.randint(-100, 100))

    m = [[entry() for _ in range(cols)] for _ in range(rows)]
    if rank is not None and 0 < rank < rows:
        # Later rows become combinations of the first `rank` rows.
        for i in range(rank, rows):
            c = [Fraction(rng.randint(-3, 3)) for _ in range(rank)]
            m[i] = [sum(c[k] * m[k][j] for k in range(rank)) for j in range(cols)]
    return m


def eliminate(a, q=None):
    m = [row[:] for row in a]
    rows, cols = len(m), len(m[0])
    parity, row, col = 1, 0, 0
    while row < rows - 1:
        while True:
            best = row
            for p in range(row + 1, rows):
                if abs(m[p][col]) > abs(m[best][col]):
                    best = p
            if m[best][col] != 0:
                break
            col += 1
            if col == cols:
                return m, parity
        if best != row:
            m[row], m[best] = m[best], m[row]
            parity = -parity
        for p in range(row + 1, rows):
            for j in range(col + 1, cols):
                if q is None:
                    m[p][j] = m[p][j] - m[p][col] * m[row][j] / m[row][col]
                else:
                    v = m[row][col] * m[p][j] - m[p][col] * m[row][j]
                    m[p][j] = Fraction(balanced(v.numerator, q), v.denominator)
            m[p][col] = Fraction(0)
        col += 1
        if col == cols:
            break
        row += 1
    return m, parity


def balanced(v, q):
    r = v % q
    return r - q if r > q // 2 else r


def reduce_diagonal(a):
    m = [row[:] for row in a]
    rows, cols = len(m), len(m[0])
    n = min(rows, cols)
    for k in range(n):
        if m[k][k] != 0:
            p = m[k][k]
            for i in range(k, cols):
                m[k][i] /= p
    for k in range(1, n):
        if m[k][k] != 0:
            for r in range(k):
                f = m[r][k]
                for i in range(k, cols):
                    m[r][i] -= f * m[k][i]
    return m


def det_inverse(a):
    """Gauss-Jordan with the first non-zero pivot: (det, inverse or None)."""
    n = len(a)
    m = [row[:] + [Fraction(int(i == j)) for j in range(n)] for i, row in enumerate(a)]
    d = Fraction(1)
    for k in range(n):
        p = next((i for i in range(k, n) if m[i][k] != 0), None)
        if p is None:
            return Fraction(0), None
        if p != k:
            d = -d
        m[k], m[p] = m[p], m[k]
        piv = m[k][k]
        d *= piv
        m[k] = [x / piv for x in m[k]]
        for i in range(n):
            if i != k and m[i][k] != 0:
                f = m[i][k]
                m[i] = [x - f * y for x, y in zip(m[i], m[k])]
    return d, [row[n:] for row in m]


def shapes(rng, count):
    """Sizes from 1 to 30, most of them small; square and rectangular."""
    for c in range(count):
        n = rng.choice([1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 20, 30])
        square = c % 3 != 2
        rows = n
        cols = n if square else max(1, n + rng.choice([-2, -1, 1, 2]))
        yield rows, cols


def elim(rng, count):
    # A, det or "-", inverse or "-", E, parity, rank, reduceDiagonal(E)
    for rows, cols in shapes(rng, count):
        rational = rows <= 12 and rng.random() < 0.5
        r = rng.choice([None, None, max(1, rows - 1), max(1, rows // 2)])
        a = random_matrix(rng, rows, cols, rational, r)
        e, parity = eliminate(a)
        d = inv = "-"
        if rows == cols:
            dv, i = det_inverse(a)
            d, inv = text(dv), mtext(i) if i is not None else "-"
        rk = sum(1 for row in e if any(x != 0 for x in row))
        print("\t".join([mtext(a), d, inv, mtext(e), str(parity), str(rk), mtext(reduce_diagonal(e))]))


def elimq(rng, count):
    # A (balanced residues modulo the prime q), q, eliminateModQ(A, q)
    for rows, cols in shapes(rng, count):
        q = rng.choice([3, 5, 7, 101, 65537])
        a = [[Fraction(balanced(rng.randint(0, q - 1), q)) for _ in range(cols)] for _ in range(rows)]
        e, _ = eliminate(a, q)
        print("\t".join([mtext(a), str(q), mtext(e)]))


def arith(rng, count):
    # A (r×k), B (k×c), C (r×k): A + C, A - C, A·B, trace of A·Aᵀ
    for _ in range(count):
        r, k, c = rng.randint(1, 6), rng.randint(1, 6), rng.randint(1, 6)
        a = random_matrix(rng, r, k, True)
        b = random_matrix(rng, k, c, True)
        cm = random_matrix(rng, r, k, True)
        s = [[x + y for x, y in zip(u, v)] for u, v in zip(a, cm)]
        d = [[x - y for x, y in zip(u, v)] for u, v in zip(a, cm)]
        p = [[sum(a[i][t] * b[t][j] for t in range(k)) for j in range(c)] for i in range(r)]
        tr = sum(sum(x * x for x in row) for row in a)
        print("\t".join([mtext(a), mtext(b), mtext(cm), mtext(s), mtext(d), mtext(p), text(tr)]))


def bigdet(rng, count):
    # Entries of up to 40 digits, some with denominators, sizes to 12: A, det, inverse or "-"
    for _ in range(count):
        n = rng.randint(1, 12)
        digits = rng.choice([1, 9, 10, 19, 20, 40])

        def entry():
            v = rng.randint(-10 ** digits, 10 ** digits)
            return Fraction(v, rng.randint(1, 10 ** rng.choice([1, 5, 20]))) if rng.random() < 0.3 else Fraction(v)

        a = [[entry() for _ in range(n)] for _ in range(n)]
        if n > 2 and rng.random() < 0.2:
            a[n - 1] = [x + y for x, y in zip(a[0], a[1])]
        d, i = det_inverse(a)
        print("\t".join([mtext(a), text(d), mtext(i) if i is not None else "-"]))


MODES = {"elim": elim, "elimq": elimq, "arith": arith, "bigdet": bigdet}

if __name__ == "__main__":
    mode, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    MODES[mode](random.Random(seed), count)
