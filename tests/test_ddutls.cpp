// Angles, distances, frames for headings, the shared generator and the movement record.
#include <gtest/gtest.h>

#include <numbers>

#include "DDUtls/DDUtls.h"
#include "SpriteClasses/GameSprite.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Travelled starts at -2, one of the two values at which AdvanceCourse leaves a course alone. The
// course moves only once StartCourse has set it to 0.
TCourse Moving(uint8_t mode, double speed)
{
    TCourse c;
    c.Mode = mode;
    c.Speed = speed;
    c.Travelled = -2;
    return c;
}

} // namespace

// A tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Trunc drops the fraction
// toward zero on both sides.
TEST(Round, HalvesToEven)
{
    struct Case { double v; int32_t want; };
    for (auto c : {Case{2.5, 2}, {3.5, 4}, {-2.5, -2}, {4.8, 5}, {-0.4, 0}, {0.5, 0}})
        EXPECT_EQ(Round(c.v), c.want) << c.v;
    EXPECT_EQ(Trunc(-3.9), -3);
    EXPECT_EQ(Trunc(3.9), 3);
}

// Degrees run from +X toward +Y, so with Y pointing down the screen (0, 10) is 90. Two equal
// points have no direction and give 270.
TEST(PointAngle, QuadrantsAndZeroVector)
{
    struct Case { int x1, y1, x2, y2, want; };
    for (auto c : {Case{0, 0, 10, 0, 0}, {0, 0, 0, 10, 90}, {0, 0, -10, 0, 180}, {0, 0, 0, -10, 270},
                   {0, 0, -10, -10, 225}, {0, 0, 10, -10, 315}, {5, 5, 5, 5, 270}, {0, 0, 10, 10, 45},
                   {0, 0, -10, 10, 135}, {100, 100, 100, 50, 270}})
        EXPECT_EQ(PointAngle(c.x1, c.y1, c.x2, c.y2), c.want) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
}

// The zero vector gives 3 pi / 2, matching the 270 degrees of PointAngle.
TEST(VectorDirection, AxesInRadians)
{
    struct Case { double dx, dy, want; };
    for (auto c : {Case{0, 0, 3 * kPi / 2}, {0, 5, kPi / 2}, {0, -5, 3 * kPi / 2}, {5, 0, 0}, {-5, 0, kPi}})
        EXPECT_DOUBLE_EQ(VectorDirection(c.dx, c.dy), c.want) << c.dx << "," << c.dy;
}

// The limit applies to each axis, not to the result: a delta of 30001 gives 999999, while 30000 on
// both axes still gives the true 42426. Otherwise the root is rounded, so (2, 3) with 3.61 becomes
// 4.
TEST(PointDistance, RoundedAndCutOff)
{
    struct Case { int x1, y1, x2, y2, want; };
    for (auto c : {Case{0, 0, 3, 4, 5}, {0, 0, 30001, 0, 999999}, {0, 0, 30000, 30000, 42426},
                   {0, 0, 0, -30001, 999999}, {30001, 0, 0, 0, 999999}, {0, 0, -30000, 0, 30000},
                   {0, 0, 1, 1, 1}, {0, 0, 2, 3, 4}, {7, 7, 7, 7, 0},
                   // mended: deltas beyond the 32-bit range are cut off instead of wrapping
                   {-2000000000, 0, 2000000000, 0, 999999}, {0, 2000000000, 0, -2000000000, 999999}})
        EXPECT_EQ(PointDistance(c.x1, c.y1, c.x2, c.y2), c.want) << c.x2 << "," << c.y2;
}

// The plain difference competes with those taken across the full turn: for 350 and 10 it is 340,
// but across zero only 20. The order of the two angles does not matter.
TEST(AngleDiff, SmallestOfTheThree)
{
    struct Case { int a, b, want; };
    for (auto c : {Case{350, 10, 20}, {10, 350, 20}, {0, 180, 180}, {90, 90, 0}, {0, 359, 1}, {270, 90, 180}, {45, 100, 55}})
        EXPECT_EQ(AngleDiff(c.a, c.b), c.want) << c.a << "," << c.b;
}

// Each of n frames covers 360 / n degrees from its own heading upward: with 8 frames 44 is still
// frame 0 and 45 is frame 1. No frames at all gives 0 instead of a division by zero.
TEST(AngleToFrame, FrameCoversItsHeadings)
{
    struct Case { int n; double a; int want; };
    for (auto c : {Case{8, 44, 0}, {8, 45, 1}, {8, 359, 7}, {8, 360, 0}, {0, 100, 0}, {8, 0, 0},
                   {36, 359.9, 35}, {8, 90, 2}, {8, 400, 0}, {1, 200, 0}})
        EXPECT_EQ(AngleToFrame(c.n, c.a), c.want) << c.n << " frames, " << c.a;
}

// The seed wraps at 32 bits. From 0 the first step makes it 1, and 100 >> 32 is 0; the second
// makes it 134775814, and 13477581400 >> 32 is 3.
TEST(Random, BorlandSequenceFromSeedZero)
{
    // seed := seed * 134775813 + 1; value = (seed * 100) >> 32
    SetRandSeed(0);
    for (int want : {0, 3, 86, 20, 27, 67, 31, 16, 37, 42}) EXPECT_EQ(Random(100), want);
    SetRandSeed(0);
    Random(100);
    EXPECT_EQ(RandSeed(), 1u);
    Random(100);
    EXPECT_EQ(RandSeed(), 134775814u);
}

TEST(Random, NonPositiveRangeGivesZero)
{
    SetRandSeed(12345);
    for (int n : {0, -1, -100}) EXPECT_EQ(Random(n), 0) << n;
    for (int i = 0; i < 1000; ++i) {
        int v = Random(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
    }
}

TEST(Random, RandomizeReadsTheClockHook)
{
    SetRandomizeClock([] { return 4242u; });
    SetRandSeed(1);
    Randomize();
    EXPECT_EQ(RandSeed(), 4242u);
    // The hook is global, so it is taken out again lest later tests get the fixed clock.
    SetRandomizeClock(nullptr);
}

// A 3-4-5 triangle keeps the expected values exact: distance 5, cosine 3/5 and sine 4/5. Travelled
// leaves -2 for 0, which sets the course going.
TEST(StartCourse, SetsPointsDeltaAndDistance)
{
    TCourse c = Moving(cmArrive, 0.3);
    c = StartCourse(c, 10, 20, 13, 24);
    EXPECT_EQ(c.StartX, 10);
    EXPECT_EQ(c.StartY, 20);
    EXPECT_EQ(c.CurX, 10);
    EXPECT_EQ(c.CurY, 20);
    EXPECT_EQ(c.DestX, 13);
    EXPECT_EQ(c.DestY, 24);
    EXPECT_DOUBLE_EQ(c.DeltaX, 3);
    EXPECT_DOUBLE_EQ(c.DeltaY, 4);
    EXPECT_EQ(c.Remaining, 5);
    EXPECT_EQ(c.Travelled, 0);
    EXPECT_DOUBLE_EQ(c.DirCos, 0.6);
    EXPECT_DOUBLE_EQ(c.DirSin, 0.8);
}

// The destination lies along +X, which would be bearing 0. cmFixed ignores that and keeps pi / 2,
// while cmPass replaces the caller's bearing with the one to the destination.
TEST(StartCourse, FixedKeepsTheCallersBearing)
{
    TCourse c = Moving(cmFixed, 0.3);
    c.Bearing = kPi / 2;
    c = StartCourse(c, 0, 0, 100, 0);
    EXPECT_DOUBLE_EQ(c.Bearing, kPi / 2);
    EXPECT_NEAR(c.DirSin, 1.0, 1e-12);

    TCourse pass = Moving(cmPass, 0.3);
    pass.Bearing = kPi / 2;
    pass = StartCourse(pass, 0, 0, 100, 0);
    EXPECT_DOUBLE_EQ(pass.Bearing, 0);
}

// The generator is shared, so a draw without need would shift every later random number. Start and
// destination coincide here, and the given bearing still stands.
TEST(StartCourse, NoSpreadDrawsNoRandomNumber)
{
    SetRandSeed(777);
    TCourse c = Moving(cmFixed, 0.3);
    c.Bearing = 1.0;
    c = StartCourse(c, 0, 0, 0, 0);
    EXPECT_EQ(RandSeed(), 777u);
    EXPECT_DOUBLE_EQ(c.Bearing, 1.0);
}

TEST(StartCourse, SpreadDeviatesToEitherSideInThousandths)
{
    bool left = false, right = false;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        // Draws the side and then the amount, in the order StartCourse must follow, and notes the
        // seed left behind. The seed is then set back so that StartCourse sees the same numbers.
        SetRandSeed(seed);
        const int side = Random(2);
        const int amount = Random(50);
        const uint32_t after = RandSeed();

        SetRandSeed(seed);
        TCourse c = Moving(cmFixed, 0.3);
        c.Bearing = 2.0;
        c.Spread = 50;
        c = StartCourse(c, 0, 0, 0, 0);
        ASSERT_EQ(RandSeed(), after) << "two numbers drawn";
        // Side 0 adds and side 1 subtracts. Random(50) ends at 49, so the bearing shifts by 0.049
        // at most.
        const double want = side == 0 ? 2.0 + amount * 0.001 : 2.0 - amount * 0.001;
        ASSERT_DOUBLE_EQ(c.Bearing, want) << seed;
        ASSERT_LE(std::abs(c.Bearing - 2.0), 0.049 + 1e-12);
        if (c.Bearing < 2.0) left = true;
        if (c.Bearing > 2.0) right = true;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

// With bearing 0 and a turn to the minus side the result stays below zero; it is not brought back
// into 0 to 2 pi.
TEST(StartCourse, SpreadBearingIsNotNormalised)
{
    uint32_t seed = 1;
    for (;; ++seed) {   // a seed that turns to the minus side by at least 0.001
        SetRandSeed(seed);
        if (Random(2) == 1 && Random(50) > 0) break;
    }
    // The search has already used up this seed's draws, so it is set again for StartCourse.
    SetRandSeed(seed);
    TCourse c = Moving(cmFixed, 0.3);
    c.Bearing = 0;
    c.Spread = 50;
    c = StartCourse(c, 0, 0, 0, 0);
    EXPECT_LT(c.Bearing, 0);
}

// A speed of 5.0 would cover 80 px in this step, so an unchanged point shows that -2 and -1 really
// stop the course.
TEST(AdvanceCourse, HaltedAndArrivedStayUnchanged)
{
    for (int32_t travelled : {-2, -1}) {
        TCourse c = Moving(cmPass, 5.0);
        c.Travelled = travelled;
        c.CurX = 40;
        c.CurY = 50;
        TCourse next = AdvanceCourse(c, 16, TPoint{0, 0});
        EXPECT_EQ(next.Travelled, travelled);
        EXPECT_EQ(next.CurX, 40);
        EXPECT_EQ(next.CurY, 50);
    }
}

// 0.3 * 16 is 4.8, rounded to 5 before it is added. Four steps thus make 20, not the 19 that
// rounding 19.2 at the end would give.
TEST(AdvanceCourse, TravelledGrowsByTheRoundedStep)
{
    TCourse c = Moving(cmFixed, 0.3);
    c.Bearing = 0;
    c = StartCourse(c, 100, 100, 0, 0);
    for (int i = 1; i <= 4; ++i) {
        c = AdvanceCourse(c, 16, TPoint{0, 0});
        EXPECT_EQ(c.Travelled, 5 * i);
        EXPECT_EQ(c.CurX, 100 + 5 * i);
        EXPECT_EQ(c.CurY, 100);
    }
    EXPECT_DOUBLE_EQ(c.Dir, 0);
}

TEST(AdvanceCourse, PointIsMeasuredFromTheStart)
{
    // 45 degrees at 1 px per step: each step alone would round 0.707 to 1, the course does not.
    TCourse c = Moving(cmFixed, 1.0 / 16);
    c.Bearing = kPi / 4;
    c = StartCourse(c, 0, 0, 0, 0);
    for (int i = 0; i < 10; ++i) c = AdvanceCourse(c, 16, TPoint{0, 0});
    // Travelled is 10 by now and 10 * 0.7071 rounds to 7; adding up rounded steps would have led
    // to 10.
    EXPECT_EQ(c.CurX, 7);
    EXPECT_EQ(c.CurY, 7);
    EXPECT_NEAR(c.DirDeg, 45, 1e-9);
}

// Landing exactly on 10 still leaves Travelled at 10; only the next step turns it to -1. Toward 12
// the third step would reach 15, so the point is set to 12 and Travelled to -1 at once.
TEST(AdvanceCourse, ArriveLandsOnTheDestinationAndStays)
{
    struct Case { int destX; int steps[4]; int travelled[4]; };
    // 5 px per step toward (10, 0): exactly on it after two steps; toward (12, 0): the third step stops on it.
    for (auto k : {Case{10, {5, 10, 10, 10}, {5, 10, -1, -1}}, Case{12, {5, 10, 12, 12}, {5, 10, -1, -1}}}) {
        TCourse c = Moving(cmArrive, 5.0 / 16);
        c = StartCourse(c, 0, 0, k.destX, 0);
        for (int i = 0; i < 4; ++i) {
            c = AdvanceCourse(c, 16, TPoint{0, 0});
            EXPECT_EQ(c.CurX, k.steps[i]) << "dest " << k.destX << " step " << i;
            EXPECT_EQ(c.CurY, 0);
            EXPECT_EQ(c.Travelled, k.travelled[i]) << "dest " << k.destX << " step " << i;
            EXPECT_LE(c.CurX, k.destX);
        }
        EXPECT_EQ(c.Remaining, 0);
    }
}

// The second step already passes 7, yet Travelled keeps counting to 20 and never turns to -1.
TEST(AdvanceCourse, PassFliesOnBeyondTheDestination)
{
    TCourse c = Moving(cmPass, 5.0 / 16);
    c = StartCourse(c, 0, 0, 7, 0);
    for (int i = 0; i < 4; ++i) c = AdvanceCourse(c, 16, TPoint{0, 0});
    EXPECT_EQ(c.CurX, 20);
    EXPECT_EQ(c.Travelled, 20);
}

// The turn is not shortened to fit: the target at (1000, 10) is only about 0.01 off, yet Dir
// changes by the full 0.05 and overshoots. Turning left from 0 wraps to just below 2 pi, and a
// target dead ahead causes no turn.
TEST(AdvanceCourse, HomingAppliesTheWholeTurnRate)
{
    struct Case { int targetX, targetY; double want; };
    // Dir 0 from (0, 0): slightly right (down), slightly left (up), dead ahead.
    for (auto k : {Case{1000, 10, 0.05}, {1000, -10, 2 * kPi - 0.05}, {1000, 0, 0}}) {
        TCourse c = Moving(cmHoming, 10.0 / 16);
        c.TurnRate = 0.05;
        c.Dir = 0;
        c = StartCourse(c, 0, 0, 1, 0);
        c = AdvanceCourse(c, 16, TPoint{k.targetX, k.targetY});
        EXPECT_NEAR(c.Dir, k.want, 1e-12) << k.targetY;
        EXPECT_EQ(c.CurX, Round(std::cos(k.want) * 10));
        EXPECT_EQ(c.CurY, Round(std::sin(k.want) * 10));
        // The delta is taken from the point before the step, so it is 1000 and not 990.
        EXPECT_DOUBLE_EQ(c.DeltaX, k.targetX);
        EXPECT_DOUBLE_EQ(c.DeltaY, k.targetY);
    }
}

TEST(AdvanceCourse, HomingDirectionWrapsBelowTwoPi)
{
    // Speed 0 leaves only the turn to check. Dir is set before StartCourse and has to survive it:
    // starting from 0 instead would end at 0.1.
    TCourse c = Moving(cmHoming, 0);
    c.TurnRate = 0.1;
    c.Dir = 2 * kPi - 0.05;
    c = StartCourse(c, 0, 0, 1, 0);
    c = AdvanceCourse(c, 16, TPoint{100, 1});   // target just right of +X: turn right past 2 pi
    EXPECT_NEAR(c.Dir, 0.05, 1e-12);
}

// A mode without a rule of its own leaves the point alone, but Travelled still grows by 1.0 * 16.
TEST(AdvanceCourse, OtherModeStaysWhereItIs)
{
    TCourse c = Moving(7, 1.0);
    c = StartCourse(c, 30, 40, 100, 100);
    c = AdvanceCourse(c, 16, TPoint{0, 0});
    EXPECT_EQ(c.CurX, 30);
    EXPECT_EQ(c.CurY, 40);
    EXPECT_EQ(c.Travelled, 16);
}

// Two rectangles overlap when a corner of either lies in the other, edges included. Sharing the
// edge at 10 counts, and starting at 11 does not.
TEST(RectsOverlap, CornerTestEitherWay)
{
    struct Case { TRect a, b; bool want; };
    for (auto c : {Case{{0, 0, 10, 10}, {5, 5, 20, 20}, true},
                   {{0, 0, 10, 10}, {10, 0, 20, 10}, true},    // only touching: (10, 0) lies in the second
                   {{0, 0, 10, 10}, {11, 0, 20, 10}, false},
                   {{0, 0, 100, 100}, {10, 10, 20, 20}, true},  // B inside A
                   {{10, 10, 20, 20}, {0, 0, 100, 100}, true},  // A inside B
                   {{0, 0, 10, 10}, {0, 10, 10, 20}, true},
                   {{0, 0, 10, 10}, {0, 11, 10, 20}, false},
                   // kept: a cross holds no corner of the other, so it does not overlap
                   {{0, 4, 30, 6}, {14, 0, 16, 10}, false},
                   {{14, 0, 16, 10}, {0, 4, 30, 6}, false}}) {
        EXPECT_EQ(RectsOverlap(c.a, c.b), c.want)
            << c.a.Left << "," << c.a.Top << "," << c.a.Right << "," << c.a.Bottom << " / "
            << c.b.Left << "," << c.b.Top << "," << c.b.Right << "," << c.b.Bottom;
    }
}

// Each size is halved as an integer before the subtraction: 31 gives 15, 9 gives 4 and 3 gives 1.
// The small sprite lands at (113.5, -17).
TEST(CentreOn, IntegerHalvesTowardZero)
{
    TSpriteEngine engine;
    auto* big = new TSprite(&engine);
    big->X = 100.5;
    big->Y = -20;
    big->Width = 31;
    big->Height = 9;
    auto* small = new TSprite(&engine);
    small->Width = 4;
    small->Height = 3;
    CentreOn(*small, *big);
    EXPECT_DOUBLE_EQ(small->X, 100.5 + 15 - 2);
    EXPECT_DOUBLE_EQ(small->Y, -20 + 4 - 1);
    const TRect r = MapRect(*small);
    // 113.5 is a tie and rounds to the even 114. Width and height are added to the rounded corner,
    // so the rectangle keeps its size of 4 by 3.
    EXPECT_EQ(r.Left, Round(113.5));
    EXPECT_EQ(r.Top, -17);
    EXPECT_EQ(r.Right, r.Left + 4);
    EXPECT_EQ(r.Bottom, -14);
}
