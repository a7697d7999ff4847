// Muzzle tables, rate of fire and rounds; formation slots and their members.
#include <gtest/gtest.h>

#include <string>

#include "DDUtls/DDUtls.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/GunTables.h"
#include "platform/ImageList.h"
#include "platform/SpriteEngine.h"

namespace {

// Slot corners inside a 600-pixel box whose centre (300, 300) stands for the leader. All lie on
// the left edge, so at heading 0 the wingmen trail 300 pixels behind, and the order fills the
// outer slots before the inner ones.
const TPoint kPlayerSlots[6] = {{0, 0}, {0, 500}, {0, 100}, {0, 400}, {0, 200}, {0, 300}};

// Builds a set with one gun. The constructor gives each timer a random start, so a test that
// counts time must set GunTimer[0] itself before its first GunReady call.
TFrontGunPosClass OneGun(int32_t interval, int32_t ammo, TPoint muzzle = {54, 37}, int32_t box = 90)
{
    // Only the first point is given; the other five are (0, 0) and belong to no gun, as the count
    // passed below is 1.
    const TPoint points[6] = {muzzle};
    return TFrontGunPosClass(interval, box, 1, ammo, points);
}

// An engine with the game's pictures, for formation members.
class FormationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Images.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/img.dat");
        Engine.SetImages(&Images);
    }
    void TearDown() override { Engine.Clear(); }

    // Makes a friendly fighter belonging to the engine. The tests also use it for leaders, which
    // are never passed to AddMember and so take no slot.
    TFighter* Wingman()
    {
        auto* f = new TFighter(&Engine);
        f->IsEnemy = 0;
        return f;
    }

    // Declared before Engine, which is given its address: members are destroyed in reverse order,
    // so the pictures outlive the engine.
    TImageList Images;
    TSpriteEngine Engine;
};

} // namespace

TEST(RotationRow, QuarterTurnAboutTheBoxCentre)
{
    // The odd box checks that the centre is halved in whole pixels: 61 / 2 gives 30, and the
    // muzzle must turn about (30, 30).
    for (int32_t box : {60, 61, 90}) {
        const int32_t m = box / 2;
        const TPoint points[6] = {{m + 10, m}};
        TFrontGunPosClass guns(100, box, 1, 10, points);
        struct Case { int heading, x, y; };
        // Y grows downwards, so headings turn clockwise on the screen: a muzzle 10 right of the
        // centre is 10 below it at 90 and 10 left of it at 180.
        for (auto c : {Case{0, m + 10, m}, {90, m, m + 10}, {180, m - 10, m}, {270, m, m - 10}}) {
            TPoint p = guns.GetGunPos(0, c.heading);
            EXPECT_EQ(p.X, c.x) << "box " << box << " heading " << c.heading;
            EXPECT_EQ(p.Y, c.y) << "box " << box << " heading " << c.heading;
        }
    }
}

TEST(RotationRow, PlayerFormationAnglesAndDistances)
{
    struct Case { int slot, a0, d; };
    // Angles and distances are rounded to whole numbers. Slot 1 is 300 left of the centre and 200
    // below it: 146.3 degrees becomes 146, and 360.6 pixels becomes 361.
    for (auto c : {Case{0, 225, 424}, {1, 146, 361}, {2, 213, 361}, {3, 161, 316}, {4, 198, 316}, {5, 180, 300}}) {
        const TPoint p = kPlayerSlots[c.slot];
        EXPECT_EQ(PointAngle(300, 300, p.X, p.Y), c.a0) << c.slot;
        EXPECT_EQ(PointDistance(300, 300, p.X, p.Y), c.d) << c.slot;
    }
}

TEST(FormationTable, OffsetsAtHeadingsZeroAndNinety)
{
    TFormationPosClass formation(600, kPlayerSlots);
    struct Case { int slot; TPoint at0, at90; };
    // The table is built from the rounded angle and distance, so even heading 0 doesn't give back
    // the exact slot. Slot 1 at 146 degrees and 361 pixels gives (-299, 202), not (-300, 200);
    // heading 90 uses 146 + 90 = 236 degrees and gives (-202, -299).
    for (auto c : {Case{0, {-300, -300}, {300, -300}}, {1, {-299, 202}, {-202, -299}}, {2, {-303, -197}, {197, -303}},
                   {3, {-299, 103}, {-103, -299}}, {4, {-301, -98}, {98, -301}}, {5, {-300, 0}, {0, -300}}}) {
        const TPoint p0 = formation.SlotTable[c.slot][0];
        const TPoint p90 = formation.SlotTable[c.slot][90];
        EXPECT_EQ(p0.X - 300, c.at0.X) << "slot " << c.slot;
        EXPECT_EQ(p0.Y - 300, c.at0.Y) << "slot " << c.slot;
        EXPECT_EQ(p90.X - 300, c.at90.X) << "slot " << c.slot;
        EXPECT_EQ(p90.Y - 300, c.at90.Y) << "slot " << c.slot;
    }
    EXPECT_EQ(formation.BoxSize, 600);
    for (const auto& m : formation.Members) EXPECT_FALSE(m);
}

TEST(FrontGuns, TimersStartOutOfStepInTensInOrder)
{
    for (uint32_t seed : {1u, 99u, 123456u}) {
        SetRandSeed(seed);
        int32_t want[6];
        // The same draws, in gun order, that the constructor must make after the seed is set
        // again. Each is a multiple of ten.
        for (int k = 0; k < 6; ++k) want[k] = Random(10) * 10;
        const uint32_t after = RandSeed();

        SetRandSeed(seed);
        const TPoint points[6] = {{54, 37}, {54, 42}};
        TFrontGunPosClass guns(100, 90, 2, 250, points);
        // Two guns still use six draws. Drawing only for the guns in use would shift every later
        // random number of the game.
        EXPECT_EQ(RandSeed(), after) << "six numbers drawn";
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(guns.GunTimer[k], want[k]) << "seed " << seed << " gun " << k;
            EXPECT_EQ(guns.GunAmmo[k], 250);
        }
        EXPECT_EQ(guns.GunCount, 2);
        EXPECT_EQ(guns.GunInterval, 100);
    }
}

// GunReady compares the timer before adding the frame's time, and the comparison is strict: 100
// against 100 holds fire and grows to 116, then 116 fires.
TEST(FrontGuns, TimerEqualToIntervalDoesNotFire)
{
    TFrontGunPosClass guns = OneGun(100, 5);
    guns.GunTimer[0] = 100;
    EXPECT_FALSE(guns.GunReady(0, 16));
    EXPECT_EQ(guns.GunTimer[0], 116);
    EXPECT_EQ(guns.GunAmmo[0], 5);
    EXPECT_TRUE(guns.GunReady(0, 16));
    // Firing sets the timer to zero; neither the excess of 16 nor the current frame's time is
    // carried over.
    EXPECT_EQ(guns.GunTimer[0], 0);
    EXPECT_EQ(guns.GunAmmo[0], 4);
}

TEST(FrontGuns, FiresOnEveryEighthFrameAtSixteenMs)
{
    TFrontGunPosClass guns = OneGun(100, 3);
    guns.GunTimer[0] = 0;
    std::vector<int> fired;
    for (int frame = 1; frame <= 24; ++frame)
        if (guns.GunReady(0, 16)) fired.push_back(frame);
    // The seventh call sees 96 and leaves 112; the eighth sees 112, fires and starts again from
    // zero. An interval of 100 ms therefore takes 128 ms in frames of 16.
    EXPECT_EQ(fired, (std::vector<int>{8, 16, 24}));
    EXPECT_EQ(guns.GunAmmo[0], 0);
}

TEST(FrontGuns, EmptyGunNeverFiresButItsTimerGrows)
{
    TFrontGunPosClass guns = OneGun(100, 0);
    guns.GunTimer[0] = 0;
    for (int frame = 1; frame <= 20; ++frame) EXPECT_FALSE(guns.GunReady(0, 16));
    // 20 calls of 16 ms. Without a round the timer isn't reset when it passes the interval.
    EXPECT_EQ(guns.GunTimer[0], 320);
    EXPECT_EQ(guns.GunAmmo[0], 0);
}

// mended: a heading outside 0..359 reads the wrapped row instead of memory past the table.
TEST(FrontGuns, HeadingOutsideTheTableReadsTheWrappedRow)
{
    TFrontGunPosClass guns = OneGun(100, 1, {55, 45});
    struct Case { int heading, row; };
    // Negative headings need care, since % in C++ keeps the sign: -1 % 360 is -1, while the row
    // wanted is 359.
    for (auto c : {Case{360, 0}, {361, 1}, {-1, 359}, {720, 0}, {-360, 0}}) {
        TPoint got = guns.GetGunPos(0, c.heading);
        TPoint want = guns.GunTable[0][c.row];
        EXPECT_EQ(got.X, want.X) << c.heading;
        EXPECT_EQ(got.Y, want.Y) << c.heading;
    }
}

// mended: more than six guns would build rows past the six-row table.
TEST(FrontGuns, GunCountIsKeptToTheSixRows)
{
    TPoint points[8] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}};
    TFrontGunPosClass guns(100, 20, 8, 3, points);
    EXPECT_EQ(guns.GunCount, 6);
    // Index 6 is one past the last row, and must be refused rather than read.
    EXPECT_FALSE(guns.GunReady(6, 16));
}

TEST_F(FormationTest, SeventhMemberFindsNoSlotAndAFreedSlotIsReused)
{
    TFormationPosClass formation(600, kPlayerSlots);
    TFighter* f[8];
    for (auto& p : f) p = Wingman();
    // The first six take slots 0 to 5 in the order they are added; the seventh call leaves f[6]
    // without one.
    for (int i = 0; i < 7; ++i) formation.AddMember(f[i]);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(formation.Members[i].Get(), f[i]) << i;
        EXPECT_TRUE(f[i]->HoldsFormationSlot) << i;
    }
    EXPECT_FALSE(f[6]->HoldsFormationSlot);

    // Hiding a member doesn't free its slot at once. AddMember still finds the formation full
    // until PlaceMembers drops the hidden member and clears its HoldsFormationSlot.
    f[3]->Visible = false;   // destroyed
    formation.AddMember(f[6]);
    EXPECT_EQ(formation.Members[3].Get(), f[3]) << "freed only at the next placing";

    TSprite* leader = Wingman();
    leader->X = 1000;
    leader->Y = 2000;
    formation.PlaceMembers(*leader, 0);
    EXPECT_FALSE(formation.Members[3]);
    EXPECT_FALSE(f[3]->HoldsFormationSlot);

    formation.AddMember(f[6]);
    EXPECT_EQ(formation.Members[3].Get(), f[6]);
    EXPECT_TRUE(f[6]->HoldsFormationSlot);
    // f[6] has taken the one freed slot, so the formation is full again and f[7] is left out.
    formation.AddMember(f[7]);
    for (int i = 0; i < 6; ++i) EXPECT_NE(formation.Members[i].Get(), f[7]);
}

TEST_F(FormationTest, AddingAMemberTwiceLeavesTheSlots)
{
    TFormationPosClass formation(600, kPlayerSlots);
    TFighter* f[4];
    for (auto& p : f) p = Wingman();
    for (auto* p : f) formation.AddMember(p);
    // Slots 4 and 5 are still free here, so a second entry for f[3] or f[0] would show up there.
    formation.AddMember(f[3]);
    formation.AddMember(f[0]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(formation.Members[i].Get(), f[i]);
    for (int i = 4; i < 6; ++i) EXPECT_FALSE(formation.Members[i]);
}

TEST_F(FormationTest, PlaceMembersWritesOffsetsFromTheLeadersCorner)
{
    TFormationPosClass formation(600, kPlayerSlots);
    TFighter* f[6];
    for (auto& p : f) p = Wingman();
    for (auto* p : f) formation.AddMember(p);
    TFighter* leader = Wingman();
    // Fractions show that the position is rounded, not cut: 1999.6 counts as 2000, so slot 0 at
    // heading 0 gets Y = 2000 - 300 = 1700, where cutting would give 1699.
    leader->X = 1000.4;
    leader->Y = 1999.6;
    struct Case { int heading, slot, x, y; };
    for (auto c : {Case{0, 0, 700, 1700}, {0, 1, 701, 2202}, {0, 5, 700, 2000}, {90, 0, 1300, 1700}, {90, 3, 897, 1701}}) {
        formation.PlaceMembers(*leader, c.heading);
        EXPECT_EQ(f[c.slot]->FormationX, c.x) << c.heading << "/" << c.slot;
        EXPECT_EQ(f[c.slot]->FormationY, c.y) << c.heading << "/" << c.slot;
    }
}

namespace {

// mended: a leader at the end of the range overflowed its wingmen's slots.
TEST_F(FormationTest, SlotsOfALeaderAtTheEndsOfTheRangeAreKeptToTheRange)
{
    TFormationPosClass formation(600, kPlayerSlots);
    TFighter* f[6];
    for (auto& p : f) p = Wingman();
    for (auto* p : f) formation.AddMember(p);
    TFighter* leader = Wingman();
    // Slot 0 at heading 90 lies 300 pixels right of the leader, slot 1 at heading 0 202 below, slot 0
    // at heading 0 300 left and above.
    struct Case { int heading, slot; double x, y; int32_t wantX, wantY; };
    // Each axis is limited by itself: in the first case X would be 2147483647 + 300 and stays at
    // INT32_MAX, while Y is a plain 0 - 300. The last case is far outside int32_t even before the
    // offset is added, and converting such a double directly is undefined in C++.
    for (auto c : {Case{90, 0, 2147483647.0, 0, INT32_MAX, -300}, Case{0, 1, 0, 2147483647.0, 1 - 300, INT32_MAX},
                   Case{0, 0, -2147483648.0, -2147483648.0, INT32_MIN, INT32_MIN},
                   Case{90, 0, 1e300, -1e300, INT32_MAX, INT32_MIN}}) {
        leader->X = c.x;
        leader->Y = c.y;
        formation.PlaceMembers(*leader, c.heading);
        EXPECT_EQ(f[c.slot]->FormationX, c.wantX) << c.heading << "/" << c.slot << " at " << c.x;
        EXPECT_EQ(f[c.slot]->FormationY, c.wantY) << c.heading << "/" << c.slot << " at " << c.y;
    }
}

}  // namespace
