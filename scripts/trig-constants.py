#!/usr/bin/env python3
# Prints the constants of src/DDUtls/Trig.cpp (pi/2 in pieces, 2/pi and its bits, atan(k/16)),
# computed with 2000-bit arithmetic. Not part of the build: run it to check or change them.
# Needs mpmath (Debian: python3-mpmath).
from mpmath import mp, mpf, pi, atan, floor, ldexp, frexp

mp.prec = 2000


def hexf(v):
    return float(v).hex()


def top_bits(v, bits):
    """v > 0 cut to its top `bits` significant bits."""
    m, e = frexp(v)
    return ldexp(floor(ldexp(m, bits)), e - bits)


half_pi = pi / 2
parts, rest = [], half_pi
for _ in range(3):
    parts.append(top_bits(rest, 33))
    rest -= parts[-1]
print("kPio2Hi", hexf(half_pi), "kPio2Lo", hexf(half_pi - mpf(float(half_pi))))
print("kInvPio2", hexf(2 / pi))
for name, v in zip(("kPio2Part1", "kPio2Part2", "kPio2Part3"), parts):
    print(name, hexf(v))
print("kPio2Rest", hexf(rest))
f, words = 2 / pi, []
for _ in range(40):
    f *= 2**32
    words.append(int(floor(f)))
    f -= words[-1]
print("kTwoOverPi", ", ".join("0x%08X" % w for w in words))
for k in range(1, 17):
    a = atan(mpf(k) / 16)
    print("atan(%d/16)" % k, hexf(a), hexf(a - mpf(float(a))))
