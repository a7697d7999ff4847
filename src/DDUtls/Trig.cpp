// Cosine, sine and arc tangent of our own. Nothing here calls the C library: the arguments are
// reduced exactly enough with error-free transformations (no fused multiply-add: the game is built
// with -ffp-contract=off), then short Taylor polynomials finish the job. The constants are the
// roundings of pi/2, 2/pi and atan(k/16) noted beside them (scripts/trig-constants.py prints them).
#include "DDUtls/Trig.h"

#include <cstdint>
#include <cstring>

namespace {

// --- error-free transformations --------------------------------------------------------------

struct TDouble2 {
    double Hi, Lo;   // the value is Hi + Lo, |Lo| much smaller than |Hi|
};

TDouble2 TwoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b| (or a == 0)
TDouble2 FastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

TDouble2 Split(double a)
{
    constexpr double kSplitter = 134217729.0;   // 2^27 + 1
    const double c = kSplitter * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a * b exactly as Hi + Lo (for |a|, |b| well inside the range, as here).
TDouble2 TwoProduct(double a, double b)
{
    const double p = a * b;
    const TDouble2 x = Split(a), y = Split(b);
    return {p, ((x.Hi * y.Hi - p) + x.Hi * y.Lo + x.Lo * y.Hi) + x.Lo * y.Lo};
}

double FromBits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

uint64_t BitsOf(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// 2^e for a normal result (-1022 <= e <= 1023).
double Power2(int e) { return FromBits(static_cast<uint64_t>(e + 1023) << 52); }

// --- constants -------------------------------------------------------------------------------

constexpr double kPio2Hi = 0x1.921fb54442d18p+0;    // pi/2 rounded
constexpr double kPio2Lo = 0x1.1a62633145c07p-54;   // pi/2 - kPio2Hi rounded
constexpr double kInvPio2 = 0x1.45f306dc9c883p-1;   // 2/pi rounded
// pi/2 in three pieces of at most 33 bits and a rest, so n * piece is exact for |n| < 2^20.
constexpr double kPio2Part1 = 0x1.921fb544p+0;
constexpr double kPio2Part2 = 0x1.0b4611a6p-34;
constexpr double kPio2Part3 = 0x1.3198a2ep-69;
constexpr double kPio2Rest = 0x1.b839a252049c1p-104;
constexpr double kMediumLimit = 1647099.0;          // a little under 2^20 * pi/2
constexpr double kRoundShift = 0x1.8p52;            // adding and taking it away rounds to an integer

// The bits of 2/pi after the binary point, 32 a word (1280 bits: enough for every double).
constexpr uint32_t kTwoOverPi[] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D,
};
constexpr int kTwoOverPiBits = 32 * static_cast<int>(sizeof kTwoOverPi / sizeof kTwoOverPi[0]);

// Taylor coefficients: 1/n! with alternating signs, rounded.
constexpr double kSin3 = -1.0 / 6, kSin5 = 1.0 / 120, kSin7 = -1.0 / 5040, kSin9 = 1.0 / 362880,
                 kSin11 = -1.0 / 39916800, kSin13 = 1.0 / 6227020800, kSin15 = -1.0 / 1307674368000,
                 kSin17 = 1.0 / 355687428096000;
constexpr double kCos4 = 1.0 / 24, kCos6 = -1.0 / 720, kCos8 = 1.0 / 40320, kCos10 = -1.0 / 3628800,
                 kCos12 = 1.0 / 479001600, kCos14 = -1.0 / 87178291200, kCos16 = 1.0 / 20922789888000,
                 kCos18 = -1.0 / 6402373705728000;

// atan(k/16), k = 0..16, as a rounded value and the rounded rest.
constexpr TDouble2 kAtanTable[17] = {
    {0, 0},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60}, {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},  {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57}, {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56}, {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56}, {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},  {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},  {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56}, {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// --- sine and cosine near zero ---------------------------------------------------------------

// sin(x + y) for |x| <= about pi/4, |y| tiny beside x.
double SinNearZero(double x, double y)
{
    const double z = x * x;
    const double v = z * x;
    const double r =
        kSin5 + z * (kSin7 + z * (kSin9 + z * (kSin11 + z * (kSin13 + z * (kSin15 + z * kSin17)))));
    // x + x^3 (kSin3 + x^2 r) + y (1 - x^2 / 2), summed small terms first.
    return x - ((z * (0.5 * y - v * r) - y) - v * kSin3);
}

// cos(x + y) for |x| <= about pi/4, |y| tiny beside x.
double CosNearZero(double x, double y)
{
    const double z = x * x;
    const double r =
        z * (kCos4 + z * (kCos6 + z * (kCos8 + z * (kCos10 + z * (kCos12 + z * (kCos14 + z * (kCos16 + z * kCos18)))))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    // 1 - x^2/2 keeps its rounding error ((1 - w) - hz is exact).
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// --- argument reduction: x = n pi/2 + r, |r| <= about pi/4 --------------------------------------

struct TReduced {
    int Quadrant;   // n mod 4
    TDouble2 R;
};

// 32 bits of 2/pi starting at bit `first` (bit 1 is the first after the point; bits before it are 0).
uint32_t TwoOverPiWord(int first)
{
    uint32_t word = 0;
    for (int i = 0; i < 32; ++i) {
        const int bit = first + i;
        uint32_t b = 0;
        if (bit >= 1 && bit <= kTwoOverPiBits) b = (kTwoOverPi[(bit - 1) / 32] >> (31 - (bit - 1) % 32)) & 1u;
        word = (word << 1) | b;
    }
    return word;
}

// For large |x|: x * 2/pi with the bits of 2/pi that matter, in integers.
TReduced ReduceLarge(double ax)
{
    const uint64_t bits = BitsOf(ax);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1075;   // ax = m * 2^exponent
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);

    // Bits of 2/pi from index exponent - 1 on: the ones before only add multiples of 4 to x * 2/pi.
    // B holds 192 of them, most significant word first; x * 2/pi = m * B / 2^190 (mod 4).
    constexpr int kWords = 6;
    uint32_t b[kWords];
    for (int i = 0; i < kWords; ++i) b[i] = TwoOverPiWord(exponent - 1 + 32 * i);

    // P = m * B in 8 words, least significant first.
    uint32_t p[kWords + 2] = {};
    const uint32_t mLimbs[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
    for (int j = 0; j < 2; ++j) {
        uint64_t carry = 0;
        for (int i = 0; i < kWords; ++i) {
            const int at = i + j;
            const uint64_t t = uint64_t{mLimbs[j]} * b[kWords - 1 - i] + p[at] + carry;
            p[at] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        for (int at = kWords + j; carry != 0 && at < kWords + 2; ++at) {
            const uint64_t t = uint64_t{p[at]} + carry;
            p[at] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
    }
    // Bits 190 and 191 are n mod 4; bits 0..189 the fraction.
    int quadrant = static_cast<int>(p[5] >> 30);
    p[5] &= 0x3FFFFFFFu;
    bool negative = false;
    if (p[5] & 0x20000000u) {   // fraction >= 1/2: take 1 - fraction, one quadrant on
        negative = true;
        quadrant = (quadrant + 1) & 3;
        uint64_t borrow = 0;
        for (int i = 0; i < 6; ++i) {
            const uint64_t top = i == 5 ? (uint64_t{1} << 30) : 0;
            const uint64_t t = top - p[i] - borrow;
            p[i] = static_cast<uint32_t>(t);
            borrow = (t >> 32) & 1u;
        }
    }
    // The fraction (p[0..5] / 2^190) as a double pair, from its highest set bit.
    int top = 5;
    while (top > 0 && p[top] == 0) --top;
    if (top < 2) return {quadrant, {0, 0}};   // within 2^-125 of a multiple of pi/2: cannot be a double's
    const uint64_t high = (uint64_t{p[top]} << 32) | p[top - 1];
    const uint32_t next = p[top - 2];
    int lead = 63;
    while (!((high >> lead) & 1u)) --lead;
    // 53 bits from the lead, then the 43 after them (exact in a double each).
    const int shift = lead - 52;   // -52 <= shift <= 11
    uint64_t hi53, rest;
    if (shift >= 0) {
        hi53 = high >> shift;
        rest = (high & ((uint64_t{1} << shift) - 1)) << 32 | next;
    } else {
        hi53 = (high << -shift) | (uint64_t{next} >> (32 + shift));
        rest = uint64_t{next} & ((uint64_t{1} << (32 + shift)) - 1);
    }
    // Weight of bit 0 of `high`'s low word: 2^(32 (top - 1) - 190).
    const int lowWordExp = 32 * (top - 1) - 190;
    const double fHi = static_cast<double>(static_cast<int64_t>(hi53)) * Power2(lowWordExp + shift);
    const double fLo = static_cast<double>(static_cast<int64_t>(rest)) * Power2(lowWordExp - 32);
    const TDouble2 f = FastTwoSum(fHi, fLo);
    // r = f * pi/2
    const TDouble2 main = TwoProduct(f.Hi, kPio2Hi);
    TDouble2 r = FastTwoSum(main.Hi, main.Lo + (f.Hi * kPio2Lo + f.Lo * kPio2Hi));
    if (negative) r = {-r.Hi, -r.Lo};
    return {quadrant, r};
}

// x finite, |x| > pi/4.
TReduced Reduce(double x)
{
    const bool negative = x < 0;
    const double ax = negative ? -x : x;
    TReduced out;
    if (ax < kMediumLimit) {
        const double fn = (ax * kInvPio2 + kRoundShift) - kRoundShift;
        const double r1 = ax - fn * kPio2Part1;   // exact
        const TDouble2 s1 = TwoSum(r1, -(fn * kPio2Part2));
        const TDouble2 s2 = TwoSum(s1.Hi, -(fn * kPio2Part3));
        const double tail = (s1.Lo + s2.Lo) - fn * kPio2Rest;
        out = {static_cast<int>(static_cast<int64_t>(fn) & 3), FastTwoSum(s2.Hi, tail)};
    } else {
        out = ReduceLarge(ax);
    }
    if (negative) out = {(4 - out.Quadrant) & 3, {-out.R.Hi, -out.R.Lo}};
    return out;
}

constexpr double kQuarterPi = 0x1.921fb54442d18p-1;

bool IsFinite(double x) { return (BitsOf(x) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull; }

// --- arc tangent -----------------------------------------------------------------------------

// atan(a) for a = a.Hi + a.Lo, 0 <= a.Hi <= 1, as an unrounded pair.
TDouble2 ArcTanUpToOne(TDouble2 a)
{
    const int k = static_cast<int>(a.Hi * 16 + 0.5);   // nearest sixteenth: |a - c| <= 1/32
    const double c = k / 16.0;
    // t = (a - c) / (1 + a c), to about 100 bits.
    const double nHi = a.Hi - c;   // exact (Sterbenz for k >= 1; c = 0 otherwise)
    const double nLo = a.Lo;
    const TDouble2 ac = TwoProduct(c, a.Hi);
    const TDouble2 d = TwoSum(1.0, ac.Hi);
    const double dLo = d.Lo + ac.Lo + c * a.Lo;
    const double t0 = nHi / d.Hi;
    const TDouble2 q = TwoProduct(t0, d.Hi);
    const double t1 = (((nHi - q.Hi) - q.Lo) + nLo - t0 * dLo) / d.Hi;
    // atan(t) = t - t^3/3 + t^5/5 - ..., |t| <= 1/32: the terms to t^15 suffice.
    const double z = t0 * t0;
    const double odd =
        t0 * z * (-1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9 + z * (-1.0 / 11 + z * (1.0 / 13 + z * (-1.0 / 15)))))));
    const TDouble2 s = TwoSum(kAtanTable[k].Hi, t0);
    return {s.Hi, s.Lo + (t1 + kAtanTable[k].Lo + odd)};
}

} // namespace

double Sin(double x)
{
    if (!IsFinite(x)) return x - x;
    if (x >= -kQuarterPi && x <= kQuarterPi) return SinNearZero(x, 0);
    const TReduced n = Reduce(x);
    switch (n.Quadrant) {
    case 0: return SinNearZero(n.R.Hi, n.R.Lo);
    case 1: return CosNearZero(n.R.Hi, n.R.Lo);
    case 2: return -SinNearZero(n.R.Hi, n.R.Lo);
    default: return -CosNearZero(n.R.Hi, n.R.Lo);
    }
}

double Cos(double x)
{
    if (!IsFinite(x)) return x - x;
    if (x >= -kQuarterPi && x <= kQuarterPi) return CosNearZero(x, 0);
    const TReduced n = Reduce(x);
    switch (n.Quadrant) {
    case 0: return CosNearZero(n.R.Hi, n.R.Lo);
    case 1: return -SinNearZero(n.R.Hi, n.R.Lo);
    case 2: return -CosNearZero(n.R.Hi, n.R.Lo);
    default: return SinNearZero(n.R.Hi, n.R.Lo);
    }
}

double ArcTan(double x)
{
    if (x != x) return x + x;   // NaN
    const bool negative = x < 0;
    const double ax = negative ? -x : x;
    double result;
    if (ax < 0x1p-27) {
        return x;   // atan x = x - x^3/3 rounds to x
    } else if (ax <= 1) {
        const TDouble2 a = ArcTanUpToOne({ax, 0});
        result = a.Hi + a.Lo;
    } else if (ax < 0x1p66) {
        // atan x = pi/2 - atan(1/x), with 1/x to about 106 bits.
        const double u = 1.0 / ax;
        const TDouble2 q = TwoProduct(u, ax);
        const double uLo = ((1.0 - q.Hi) - q.Lo) / ax;
        const TDouble2 a = ArcTanUpToOne({u, uLo});
        const TDouble2 s = TwoSum(kPio2Hi, -a.Hi);
        result = s.Hi + ((s.Lo + kPio2Lo) - a.Lo);
    } else {
        result = kPio2Hi;   // infinity included
    }
    return negative ? -result : result;
}
