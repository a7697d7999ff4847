// Units, routes and areas at the ends of the 32-bit range, as a mission file may hold them: the
// sums of positions and offsets are formed in 64 bits and kept to the range, so nothing overflows
// (the sanitizer build checks) and the rules still give the sound answer.
#include <climits>
#include <cstring>

#include "SpriteClasses/PixelMath.h"
#include "support/UnitWorld.h"

namespace {

constexpr int32_t kMax = INT32_MAX;
constexpr int32_t kMin = INT32_MIN;

TEventTrigger* AddTrigger(TUnitWorld& w, int32_t x, int32_t y, int32_t width, int32_t height)
{
    TUnitEntry entry{};
    entry.IsEnemy = 1;
    entry.Kind = ukEventTrigger;
    entry.X = x;
    entry.Y = y;
    entry.Width = width;
    entry.Height = height;
    std::memcpy(entry.Message, "edge", 5);
    w.Form.CreateUnit(entry);
    return dynamic_cast<TEventTrigger*>(w.Engine().Items(w.Engine().AllCount() - 1));
}

}  // namespace

TEST(RangeEnds, MendedCentresAreKeptToTheRange)
{
    TUnitWorld w;
    TFighter* f = w.AddFighter(ftWingman, 0, kMax - 20, kMin + 3);
    TnoFighter* u = w.AddUnit(utTent, 0, kMax, kMax);
    w.Frames(3);
    EXPECT_EQ(f->CenterX, kMax);                       // X + Width div 2 lies past the end
    EXPECT_EQ(f->CenterY, kMin + 3 + f->Height / 2);
    EXPECT_EQ(u->CenterX, kMax);
    EXPECT_EQ(u->CenterY, kMax);
    EXPECT_EQ(MiddleOf(kMin + 0.0, -10), kMin);        // and at the other end
}

TEST(RangeEnds, ArrivalAtSubgoalsAtTheEndsOfTheRange)
{
    struct Case { int kind; double x, y; int32_t gx, gy; };   // kind: 0 fighter, 1 flying unit, 2 ground unit
    for (auto c : {Case{0, kMax - 30.0, 0, kMax, 0}, Case{0, kMin + 0.0, kMin + 0.0, kMin, kMin},
                   Case{1, kMin + 0.0, kMin + 0.0, kMin, kMin}, Case{1, kMax - 10.0, kMax - 10.0, kMax, kMax},
                   Case{2, kMax - 5.0, 1000, kMax, 1001}}) {
        TUnitWorld w;
        const TRoute route{Goal(soGoTo, c.gx, c.gy), Goal(soHalt)};
        TSprite* s = nullptr;
        int32_t* index = nullptr;
        if (c.kind == 0) {
            TFighter* f = w.AddFighter(ftSpitfire, 1, c.x, c.y, route);
            s = f, index = &f->SubgoalIndex;
        } else {
            TnoFighter* u = w.AddUnit(c.kind == 1 ? 0 : 9, 1, c.x, c.y, route);
            s = u, index = &u->SubgoalIndex;
        }
        w.Frames(5);   // 0 -> 10 -> 11 (one step and the arrival test) -> 12 -> 10
        EXPECT_EQ(*index, 1) << c.kind << " at " << c.x;
        EXPECT_GE(s->X, kMin);
        EXPECT_LE(s->X, kMax);
    }
}

TEST(RangeEnds, ACourseAtTheEndOfTheRangeStopsThere)
{
    // mended: the new point of a course is formed in 64 bits and kept to the range.
    TCourse homing{};
    homing.Mode = cmHoming;
    homing.Speed = 1.0;
    homing.CurX = kMax - 3;
    homing.CurY = kMin + 2;
    homing.Dir = 0;
    homing = AdvanceCourse(homing, 16, TPoint{kMax, kMin + 2});
    EXPECT_EQ(homing.CurX, kMax);
    EXPECT_EQ(homing.CurY, kMin + 2);

    TCourse fixed{};
    fixed.Mode = cmFixed;
    fixed.Speed = 2.0;
    fixed.Bearing = 3 * 3.14159265358979 / 2;   // straight up
    fixed = StartCourse(fixed, 0, kMin + 5, 0, 0);
    fixed = AdvanceCourse(fixed, 16, TPoint{});
    EXPECT_EQ(fixed.CurY, kMin);
    EXPECT_EQ(fixed.CurX, 0);
}

TEST(RangeEnds, FightersAtTheEndFireSearchAndAttack)
{
    TUnitWorld w;
    // A friendly wingman and an enemy fighter and truck, all in the far corner of the range.
    TFighter* wingman = w.AddFighter(ftWingman, 0, kMax - 200, kMax - 200, {Goal(soGoTo, kMax, kMax), Goal(soGoTo, kMax - 1000, kMax)});
    TFighter* enemy = w.AddFighter(ftSpitfire, 1, kMax - 150, kMax - 400, {Goal(soGoTo, kMax, kMax - 3000), Goal(soGoTo, kMax, kMax)});
    TnoFighter* truck = w.AddUnit(utTruck, 1, kMax - 50, kMax - 30);
    w.Frame();
    truck->HitPoints = 1000000;
    wingman->HitPoints = 1000000;
    enemy->HitPoints = 1000000;
    bool alerted = false;
    for (int i = 0; i < 400; ++i) {
        wingman->Firing = true;   // both keep their guns going
        enemy->Firing = true;
        w.Frame();
        alerted = alerted || truck->AlertState != asIdle;
        ASSERT_LE(wingman->CenterX, kMax);
        ASSERT_LE(wingman->X, kMax);
    }
    EXPECT_TRUE(alerted);   // the wingman's searches reached across the corner
    int shots = 0;
    for (int32_t i = 0; i < w.Engine().AllCount(); ++i)
        if (auto* t = dynamic_cast<TTama*>(w.Engine().Items(i))) {
            ++shots;
            EXPECT_LE(t->X, kMax);
            EXPECT_LE(t->Y, kMax);
        }
    EXPECT_GT(shots, 0);

    // An attack on a target at the end of the range aims at a point kept to the range: the truck
    // faces up and left, so "100 px behind" it lies past the end.
    wingman->Target = truck;
    wingman->State = usAttack;
    truck->Course.DirCos = -1;
    truck->Course.DirSin = -1;
    w.Frame();
    ASSERT_EQ(wingman->State, usAttacking);
    const int32_t curX = wingman->Course.CurX, curY = wingman->Course.CurY;
    w.Frame();
    EXPECT_DOUBLE_EQ(wingman->Course.DeltaX, double(kMax) - curX);
    EXPECT_DOUBLE_EQ(wingman->Course.DeltaY, double(kMax) - curY);
}

TEST(RangeEnds, ShellsAimAtACentreKeptToTheRange)
{
    TUnitWorld w;
    TnoFighter* gun = w.AddUnit(utAAGun, 1, kMax - 1500, 0);
    TnoFighter* target = w.AddUnit(utTent, 1, kMax - 10, 0);
    w.Frame();
    gun->Target = target;
    gun->AlertState = asFiring;
    gun->AlertTimer = 0;
    gun->ShotTimer = 100;
    w.Frame();
    const TTama* shell = nullptr;
    for (int32_t i = 0; i < w.Engine().AllCount(); ++i)
        if (auto* t = dynamic_cast<TTama*>(w.Engine().Items(i)); t && t->Owner == gun) shell = t;
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->AimX, kMax);
    EXPECT_EQ(shell->AimY, target->Height / 2);
    w.Frames(80);   // the shell flies through and on, and stops at the end of the range
}

TEST(RangeEnds, WrecksAtTheEndOfTheRangeScatterFromTheirPlace)
{
    TUnitWorld w;
    TFighter* f = w.AddFighter(ftP40, 1, kMax - 10, kMin, {Goal(soSelfDestruct)});
    TnoFighter* u = w.AddUnit(utM3, 0, kMax - 10, kMax - 10, {Goal(soSelfDestruct)});
    w.Frames(2);
    ASSERT_FALSE(f->Visible);
    ASSERT_FALSE(u->Visible);
    int pieces = 0;
    for (int32_t i = 0; i < w.Engine().AllCount(); ++i)
        if (auto* j = dynamic_cast<TJIB*>(w.Engine().Items(i))) {
            ++pieces;
            EXPECT_GE(j->X, kMax - 10.0 - 20);   // mended: no wrap to the other end
        }
    EXPECT_GT(pieces, 0);
}

TEST(RangeEnds, TriggerAreasOfAnySize)
{
    struct Case { int32_t x, y, width, height; int32_t cx, cy; bool fires; };
    for (auto c : {Case{1000, 1000, kMax, 100, 5000, 1050, true},          // reaches past the end
                   Case{kMax - 10, kMax - 10, 100, 100, kMax, kMax, true},
                   Case{kMin, kMin, 10, 10, kMin, kMin, true},
                   Case{1000, 1000, -100, 100, 950, 1050, false},          // a negative width
                   Case{1000, 1000, kMin, kMin, 0, 0, false},
                   Case{kMax, kMax, kMax, kMax, kMax, kMax, true}}) {
        TUnitWorld w;
        TPlayer* p = w.AddPlayer(0, 0);
        TEventTrigger* t = AddTrigger(w, c.x, c.y, c.width, c.height);
        p->CenterX = c.cx;
        p->CenterY = c.cy;
        w.Frame();
        EXPECT_EQ(w.Form.HQMessage == "edge", c.fires) << c.x << " " << c.width << " at " << c.cx;
        EXPECT_EQ(w.Contains(t), !c.fires);
    }
}

TEST(RangeEnds, SpawnersAtTheEndsOfTheRange)
{
    TUnitWorld w;
    for (int32_t x : {kMin, kMax}) {
        auto* s = new TEnemyAdventer(&w.Engine());
        s->SpawnKind = ukSpitfire;
        s->WatchIndex = 2;
        s->SpawnLimit = 100;
        s->X = x;
        s->Y = x;
        s->Subgoals[0] = Goal(soGoTo, x == kMin ? kMax : kMin, x);
    }
    w.Frames(500);
    EXPECT_GE(w.CountOf<TFighter>(), 4);
    w.CountOf<TFighter>([](const TFighter& f) {
        EXPECT_GE(f.X, kMin);
        EXPECT_LE(f.X, kMax);
        return true;
    });
}

TEST(RangeEnds, MendedSmokeTimeOfAHealthyUnitStopsAtTheEndOfTheRange)
{
    // SmokeTime grows every frame in which nothing smokes; in a very long mission (here a few
    // frames of 100 000 seconds each) it stops at the end of the range instead of wrapping round.
    TUnitWorld w;
    TFighter* f = w.AddFighter(ftSpitfire, 1, 700, 500);
    TnoFighter* u = w.AddUnit(utTent, 1, 300, 200);
    w.Frames(30, 100000000);
    EXPECT_EQ(f->SmokeTime, kMax);
    EXPECT_EQ(u->SmokeTime, kMax);
    EXPECT_TRUE(f->Visible);
    f->HitPoints = 20;   // and a puff still leaves at once when it is hit
    w.Frame();
    EXPECT_EQ(f->SmokeTime, 0);
}
