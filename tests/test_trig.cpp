// The game's own cosine, sine and arc tangent against the C library's, over the inputs the rules
// give them (bearings, headings, gun facings from mission files, ratios of map deltas) and the
// whole range of doubles: never more than one unit in the last place apart.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "DDUtls/Trig.h"

namespace {

// Distance in units in the last place: the doubles between a and b, counted through zero.
uint64_t UlpDistance(double a, double b)
{
    auto ordered = [](double d) {
        int64_t i;
        std::memcpy(&i, &d, sizeof i);
        return i < 0 ? std::numeric_limits<int64_t>::min() - i : i;
    };
    const int64_t x = ordered(a), y = ordered(b);
    return x > y ? static_cast<uint64_t>(x) - static_cast<uint64_t>(y) : static_cast<uint64_t>(y) - static_cast<uint64_t>(x);
}

struct TFunction {
    const char* Name;
    double (*Ours)(double);
    double (*Library)(double);
};

const TFunction kFunctions[] = {
    {"Sin", Sin, [](double x) { return std::sin(x); }},
    {"Cos", Cos, [](double x) { return std::cos(x); }},
    {"ArcTan", ArcTan, [](double x) { return std::atan(x); }},
};

// Checks every input; reports the worst few.
void ExpectWithinOneUlp(const TFunction& f, const std::vector<double>& inputs)
{
    int bad = 0;
    for (double x : inputs) {
        const double ours = f.Ours(x), theirs = f.Library(x);
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(ours)) << f.Name << "(" << std::hexfloat << x << ")";
            continue;
        }
        if (UlpDistance(ours, theirs) > 1 && ++bad <= 5)
            ADD_FAILURE() << f.Name << "(" << std::hexfloat << x << ") = " << ours << ", the C library gives "
                          << theirs << " (" << std::dec << UlpDistance(ours, theirs) << " ulp)";
    }
    EXPECT_EQ(bad, 0) << f.Name << ": inputs more than one ulp off, of " << inputs.size();
}

double Next(double x, int steps)
{
    for (int i = 0; i < steps; ++i) x = std::nextafter(x, HUGE_VAL);
    for (int i = 0; i > steps; --i) x = std::nextafter(x, -HUGE_VAL);
    return x;
}

// The edges: signed zeros, the smallest numbers, the ends of each method's range and their
// neighbours, the largest double, infinities and NaN.
std::vector<double> EdgeInputs()
{
    constexpr double kPi = std::numbers::pi;
    std::vector<double> base = {0.0, 5e-324, DBL_MIN, 1e-300, 0x1p-28, 0x1p-27, 0x1p-26, 1e-8, 0.5, 1.0, 1.5,
                                kPi / 4, kPi / 2, kPi, 3 * kPi / 2, 2 * kPi, 1647099.0, 1647099.3, 0x1p20 * kPi / 2,
                                0x1p52, 0x1p53, 0x1p66, 1e22, 1e100, 1e300, DBL_MAX};
    for (int k = 1; k <= 16; ++k) base.push_back(k / 16.0);
    for (int k = 1; k <= 32; ++k) base.push_back(k / 32.0);
    std::vector<double> out;
    for (double b : base)
        for (int steps = -2; steps <= 2; ++steps) {
            const double v = Next(b, steps);
            out.push_back(v);
            out.push_back(-v);
        }
    out.push_back(HUGE_VAL);
    out.push_back(-HUGE_VAL);
    out.push_back(std::numeric_limits<double>::quiet_NaN());
    return out;
}

// Angles as the rules form them: whole degrees of headings, gun facings and turns (also far
// outside one turn, as a mission file may give them), bearings with a spread, and the doubles
// nearest to multiples of pi/2, where the reduction loses the most.
std::vector<double> AngleInputs()
{
    constexpr double kPi = std::numbers::pi;
    std::vector<double> out;
    for (int d = -3600; d <= 3600; ++d) {
        out.push_back(d * kPi / 180);
        out.push_back(d / 180.0 * kPi);
    }
    for (int64_t d : {100000LL, 2147483647LL, -2147483648LL, 123456789LL, 359999999LL}) out.push_back(d / 180.0 * kPi);
    for (int spread = 0; spread < 1000; ++spread)
        for (int heading : {0, 45, 90, 315}) {
            out.push_back(heading * kPi / 180 + spread * 0.001);
            out.push_back(heading * kPi / 180 - spread * 0.001);
        }
    for (int n = 1; n <= 200000; n += (n < 1000 ? 1 : 97))
        for (int steps = -1; steps <= 1; ++steps) out.push_back(Next(n * (kPi / 2), steps));
    return out;
}

std::vector<double> RandomInputs(uint64_t seed, int count, int lowExponent, int highExponent)
{
    std::mt19937_64 generator(seed);
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        const uint64_t bits = generator();
        const int exponent = lowExponent + static_cast<int>(generator() % static_cast<uint64_t>(highExponent - lowExponent + 1));
        const double mantissa = 1.0 + static_cast<double>(bits >> 12) * 0x1p-52;   // [1, 2)
        const double v = std::ldexp(mantissa, exponent);
        out.push_back(bits & 1 ? -v : v);
    }
    return out;
}

std::vector<double> UniformInputs(uint64_t seed, int count, double low, double high)
{
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> spread(low, high);
    std::vector<double> out;
    for (int i = 0; i < count; ++i) out.push_back(spread(generator));
    return out;
}

// Directions between map points: dy / dx of whole-pixel deltas.
std::vector<double> RatioInputs(uint64_t seed, int count)
{
    std::mt19937_64 generator(seed);
    std::uniform_int_distribution<int> delta(-20000, 20000);
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        const double dx = delta(generator), dy = delta(generator);
        if (dx != 0) out.push_back(dy / dx);
    }
    for (int dy = -300; dy <= 300; ++dy)
        for (int dx : {-7, -3, -1, 1, 2, 5, 16, 300}) out.push_back(static_cast<double>(dy) / dx);
    return out;
}

TEST(Trigonometry, WithinOneUlpOfTheCLibraryAtTheEdges)
{
    for (const TFunction& f : kFunctions) ExpectWithinOneUlp(f, EdgeInputs());
}

TEST(Trigonometry, SineAndCosineWithinOneUlpOverTheAnglesOfTheRules)
{
    const std::vector<double> angles = AngleInputs();
    const std::vector<double> turns = UniformInputs(1, 200000, -8 * std::numbers::pi, 8 * std::numbers::pi);
    for (const TFunction* f : {&kFunctions[0], &kFunctions[1]}) {
        ExpectWithinOneUlp(*f, angles);
        ExpectWithinOneUlp(*f, turns);
    }
}

TEST(Trigonometry, SineAndCosineWithinOneUlpOverAllDoubles)
{
    const std::vector<double> small = RandomInputs(2, 100000, -60, 20);
    const std::vector<double> large = RandomInputs(3, 100000, 20, 1023);
    for (const TFunction* f : {&kFunctions[0], &kFunctions[1]}) {
        ExpectWithinOneUlp(*f, small);
        ExpectWithinOneUlp(*f, large);
    }
}

TEST(Trigonometry, ArcTanWithinOneUlpOverDirectionsAndAllDoubles)
{
    ExpectWithinOneUlp(kFunctions[2], RatioInputs(4, 200000));
    ExpectWithinOneUlp(kFunctions[2], UniformInputs(5, 100000, -2, 2));
    ExpectWithinOneUlp(kFunctions[2], RandomInputs(6, 200000, -80, 80));
    ExpectWithinOneUlp(kFunctions[2], RandomInputs(7, 20000, 80, 1023));
}

TEST(Trigonometry, OddAndEvenAsTheFunctionsAre)
{
    for (double x : UniformInputs(8, 10000, -1e7, 1e7)) {
        EXPECT_EQ(Sin(-x), -Sin(x)) << x;
        EXPECT_EQ(Cos(-x), Cos(x)) << x;
        EXPECT_EQ(ArcTan(-x), -ArcTan(x)) << x;
    }
    EXPECT_TRUE(std::signbit(Sin(-0.0)));
    EXPECT_TRUE(std::signbit(ArcTan(-0.0)));
}

}  // namespace
