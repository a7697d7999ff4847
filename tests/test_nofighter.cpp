// Ground, naval and transport units: set-up by type, destruction, hits, smoke, orders and arrival,
// the alert cycle, the tank's gun and the bomber's bombs.
#include <algorithm>

#include "SpriteClasses/Bomb.h"
#include "support/UnitWorld.h"

namespace {

// A shell is counted while its Started flag is still clear. Called once after each frame, this
// gives the shells that left in that frame, which the timing tests rely on.
int NewShells(TUnitWorld& w, const TSprite* owner)
{
    return w.CountOf<TTama>([&](const TTama& t) { return !t.Started && t.ShotKind == skShell && t.Owner == owner; });
}

// Tells a fresh round by DamageDone still being 0. There is no owner filter, so a test that uses
// this should have only one tank firing.
int NewTankRounds(TUnitWorld& w)
{
    return w.CountOf<TExplosion>([](const TExplosion& e) { return e.BlastKind == bkShell && e.DamageDone == 0; });
}

}  // namespace

TEST(UnitSetUp, ValuesByType)
{
    // In the list below only the first element names Case; the compiler deduces the list's type
    // from it and the bare braces after it follow.
    struct Case { uint8_t type; const char* image; int hitPoints; int z; bool turns; };
    for (auto c : {Case{0, "C47", 50, 10, true}, {1, "burenimu", 50, 10, true}, {2, "M3_dai", 80, 0, true},
                   {3, "M3_dai", 80, 0, true}, {4, "Track", 20, 0, true}, {5, "tractor", 30, 0, true},
                   {6, "Fletcher", 150, 0, false}, {7, "AAGun", 50, 0, false}, {8, "155mm", 50, 0, false},
                   {9, "tent", 10, 0, false}}) {
        TUnitWorld w;
        TnoFighter* u = w.AddUnit(c.type, 1, 300, 200);
        w.Frame();
        EXPECT_TRUE(SameTextIgnoreCase(u->Image->Name, c.image)) << u->Image->Name;
        EXPECT_EQ(u->Width, u->Image->Width());
        EXPECT_EQ(u->HitPoints, c.hitPoints) << c.image;
        EXPECT_EQ(u->MaxHitPoints, c.hitPoints);
        EXPECT_EQ(u->Z(), c.z) << c.image;
        EXPECT_EQ(u->TurnsWithCourse, c.turns) << c.image;
        EXPECT_FLOAT_EQ(u->SpeedFactor, 1.0f);
        EXPECT_TRUE(u->CanSmoke);
        // Only types 2 and 3 carry a turret. They share one hull picture and one set of values
        // here.
        EXPECT_EQ(u->Turret != nullptr, c.type == 2 || c.type == 3) << c.image;
    }
}

TEST(UnitSetUp, FixedGunsKeepTheFrameOfTheMissionSetUp)
{
    TUnitWorld w;
    TnoFighter* gun = w.AddUnit(ut155mm, 1, 300, 200);
    // 90 degrees is a quarter turn: frame 8 of 32 for this gun and frame 2 of 8 for the other.
    // Three frames of moving must leave both values alone.
    gun->AnimPos = AngleToFrame(32, 90);   // as the mission set-up does before the first move
    TnoFighter* aa = w.AddUnit(utAAGun, 1, 600, 200);
    aa->AnimPos = AngleToFrame(8, 90);
    w.Frames(3);
    EXPECT_EQ(gun->AnimPos, 8);
    EXPECT_EQ(aa->AnimPos, 2);
}

TEST(UnitDestruction, ScoreIsTenTimesTheHitPointsOnEitherSide)
{
    struct Case { uint8_t type; int score; const char* sound; };
    // Destroying a unit of the player's own side pays the same as an enemy, so each type runs once
    // for each side.
    for (uint8_t side : {0, 1}) {
        for (auto c : {Case{0, 500, "Explosion"}, {1, 500, "Explosion"}, {2, 800, "destroyed"}, {3, 800, "destroyed"},
                       {4, 200, "destroyed"}, {5, 300, "destroyed"}, {6, 1500, "destroyed"}, {7, 500, "destroyed"},
                       {8, 500, "destroyed"}, {9, 100, "destroyed"}}) {
            TUnitWorld w;
            TnoFighter* u = w.AddUnit(c.type, side, 300, 200);
            w.Frame();
            // The score is taken just before the unit is destroyed, so that only the destruction
            // enters the difference, for example 50 hit points giving 500.
            const int before = w.Form.Score;
            u->HitPoints = 0;
            w.Frame();   // state -1 and destruction in the same move
            EXPECT_FALSE(u->Visible);
            EXPECT_EQ(w.Form.Score - before, c.score) << int(c.type) << " side " << int(side);
            EXPECT_EQ(w.Plays(c.sound), 1) << int(c.type);
            EXPECT_GT(w.CountOf<TJIB>(), 0) << int(c.type);
            // The wreck outlives its destruction: it is still in the engine after these six frames
            // and gone after the seventh. The last check on the score makes sure that the removal
            // does not pay a second time.
            for (int i = 0; i < 6; ++i) w.Frame();
            EXPECT_TRUE(w.Contains(u));
            w.Frame();
            EXPECT_FALSE(w.Contains(u));
            EXPECT_EQ(w.Form.Score - before, c.score);
        }
    }
}

TEST(UnitHits, EnemyShotsHurtOnlyUnitsOfThePlayersSide)
{
    struct Case { uint8_t shooterSide; uint8_t victimSide; uint8_t kind; int loss; };
    // Side 1 is the enemy. Kind 0 costs one hit point and kind 2 costs two, but only when an enemy
    // shot meets a unit of side 0; the remaining pairs lose nothing.
    for (auto c : {Case{1, 0, 0, 1}, {1, 0, 2, 2}, {1, 1, 0, 0}, {1, 1, 2, 0}, {0, 0, 2, 0}}) {
        TUnitWorld w;
        // The shooter only lends the shot its side. It stands far off at 5000,5000 so that it is
        // not in the way of the shot.
        TnoFighter* shooter = w.AddUnit(utTent, c.shooterSide, 5000, 5000);
        TnoFighter* victim = w.AddUnit(utFletcher, c.victimSide, 100, 200);
        w.Frame();
        TTama* shot = w.AddShot(shooter, c.kind, victim->X + victim->Width / 2, victim->Y + victim->Height / 2);
        w.Frames(3);
        // 150 is the full strength of this victim type. A shot that did damage is used up, while
        // one that did none must still be in the engine.
        EXPECT_EQ(150 - victim->HitPoints, c.loss) << int(c.shooterSide) << int(c.victimSide) << int(c.kind);
        EXPECT_EQ(w.Contains(shot), c.loss == 0);
    }
}

TEST(UnitSmoke, TrailsFromAThirdOfTheHitPoints)
{
    struct Case { uint8_t type; int hitPoints; bool smokes; };
    // The limit is a third rounded down, and that value itself smokes: 80 / 3 gives 26, so 26
    // smokes and 27 does not; 150 gives 50 and 10 gives 3.
    for (auto c : {Case{2, 27, false}, {2, 26, true}, {6, 51, false}, {6, 50, true}, {9, 4, false}, {9, 3, true}}) {
        TUnitWorld w;
        TnoFighter* u = w.AddUnit(c.type, 1, 300, 200);
        w.Frame();
        u->HitPoints = c.hitPoints;
        w.Frames(6);
        EXPECT_EQ(w.CountOf<TSmoke>() > 0, c.smokes) << int(c.type) << " at " << c.hitPoints;
        if (c.smokes) {
            // The smoke at Z 1 is counted and set against all smoke, so a single puff at another
            // height fails the test.
            const int z = w.CountOf<TSmoke>([](const TSmoke& s) { return s.Z() == 1; });
            EXPECT_EQ(z, w.CountOf<TSmoke>());   // a ground unit's smoke lies at Z 1
        }
    }
}

TEST(UnitOrders, RouteOrdersAndTheirEffects)
{
    const std::string failed = Sjis(u8"司令部：敵部隊が目標地点に到達。作戦を中止せよ。");
    const std::string placeholder = Sjis(u8"メッセージ");
    struct Case { uint8_t order; uint8_t side; uint8_t missionFailed; bool message; bool failText; bool bombing; bool visible; int32_t state; };
    // Order 2 fails the mission whichever side the unit is on. Order 7 destroys the unit, hence
    // the hidden sprite and State -1. Codes 8 and 200 stand for those without an effect of their
    // own.
    for (auto c : {Case{2, 1, 1, true, true, false, true, 10}, {2, 0, 1, true, true, false, true, 10},
                   {3, 1, 0, false, false, true, true, 10}, {5, 1, 0, false, false, false, true, 10},
                   {6, 1, 0, true, false, false, true, 10}, {7, 1, 0, false, false, false, false, -1},
                   {8, 1, 0, false, false, false, true, 10}, {200, 1, 0, false, false, false, true, 10}}) {
        TUnitWorld w;
        // The next subgoal halts the unit (order 5), so each order acts once.
        TnoFighter* u = w.AddUnit(utBomber, c.side, 300, 200, {Goal(c.order), Goal(soHalt)});
        // Five frames let the order act and are still too few for the wreck of order 7 to be
        // deleted, so u can be read afterwards.
        w.Frames(5);
        EXPECT_EQ(w.Form.MissionFailed, c.missionFailed) << int(c.order);
        EXPECT_EQ(!w.Form.HQMessage.empty(), c.message) << int(c.order);
        if (c.message) {
            EXPECT_EQ(w.Form.HQMessage, c.failText ? failed : placeholder);
        }
        EXPECT_EQ(u->Bombing, c.bombing) << int(c.order);
        EXPECT_EQ(u->Visible, c.visible) << int(c.order);
        EXPECT_EQ(u->State, c.state) << int(c.order);
        // The unit has 50 hit points, and destruction pays ten times that even when the route
        // orders it.
        EXPECT_EQ(w.Form.Score, c.order == 7 ? 500 : 0) << int(c.order);
    }
}

TEST(UnitOrders, FirstOrderZeroKeepsTheUnitWhereItWasPlaced)
{
    TUnitWorld w;
    TnoFighter* u = w.AddUnit(utTruck, 1, 700, 500);
    w.Frames(100);
    EXPECT_EQ(u->X, 700);
    EXPECT_EQ(u->Y, 500);
}

TEST(UnitOrders, MendedIndexPastTheLastSubgoalStartsOver)
{
    TUnitWorld w;
    TnoFighter* u = w.AddUnit(utTruck, 1, 700, 500);
    // Order 3 passes on to the next subgoal without waiting, so a route filled with it drives the
    // index up to its end by itself.
    for (TSubgoal& g : u->Subgoals) g = Goal(soBombingOn);
    bool wrapped = false;
    int32_t maxIndex = 0;
    for (int frame = 0; frame < 260; ++frame) {
        const int32_t before = u->SubgoalIndex;
        w.Frame();
        maxIndex = std::max(maxIndex, u->SubgoalIndex);
        // The index may stand at 100 when a frame ends, but the wrap has to take it from there
        // straight to 0 within the next frame.
        wrapped = wrapped || (before == 100 && u->SubgoalIndex == 0);
    }
    EXPECT_EQ(maxIndex, 100);
    EXPECT_TRUE(wrapped);
}

TEST(UnitArrival, FlyingUnitsMeetTheBoxGroundUnitsNeedThePoint)
{
    // Subgoal offsets from the unit's top-left corner, as multiples of its size plus pixels.
    struct Case { uint8_t type; int dxW; int dx; int dy; bool arrives; };
    // For the ground unit the box is half open: an offset of width - 1 still arrives, the width
    // itself and -1 do not. The flying unit arrives even 40 pixels past its right edge, but not at
    // 120.
    for (auto c : {Case{9, 0, 0, 0, true}, {9, 1, -1, 0, true}, {9, 1, 0, 0, false}, {9, 0, -1, 0, false},
                   {9, 1, 40, 0, false}, {0, 1, 40, 0, true}, {0, 1, 120, 0, false}}) {
        TUnitWorld w;
        TnoFighter* u = w.AddUnit(c.type, 1, 1000, 1000);
        w.Frame();
        // The goals are set after a first frame because their offsets are built from the unit's
        // Width.
        const int32_t gx = 1000 + c.dxW * u->Width + c.dx, gy = 1000 + c.dy;
        u->Subgoals[0] = Goal(soGoTo, gx, gy);
        u->Subgoals[1] = Goal(soHalt);
        w.Frames(3);   // 10 -> 11, then one route step
        // The halt in the second slot holds the index at 1 after an arrival, so extra frames
        // cannot carry it past the value checked.
        EXPECT_EQ(u->SubgoalIndex == 1, c.arrives) << int(c.type) << " " << c.dxW << " " << c.dx;
    }
}

TEST(UnitAlert, UnitsWithoutGunsNeverFire)
{
    for (uint8_t type : {0, 4, 8, 9}) {
        TUnitWorld w;
        TnoFighter* u = w.AddUnit(type, 1, 300, 200);
        TnoFighter* target = w.AddUnit(utTent, 1, 500, 200);
        w.Frame();
        // The target is on the unit's own side and is set by hand, so the test does not depend on
        // how units find their targets.
        u->Target = target;
        u->AlertState = asAiming;
        int shells = 0;
        for (int i = 0; i < 600; ++i) {
            w.Frame();
            shells += NewShells(w, u);
        }
        EXPECT_EQ(shells, 0) << int(type);
        // Keeping the target shows that the unit stayed alerted for all 600 frames, and that the
        // lack of shells does not come from a dropped target.
        EXPECT_TRUE(u->Target == target) << int(type);   // still alerted
    }
}

TEST(UnitAlert, TractorAimsTwoSecondsAndFiresEveryFiftyMillisecondsForOneHundredFifty)
{
    TUnitWorld w;
    TnoFighter* tractor = w.AddUnit(utTractor, 1, 300, 200);
    TnoFighter* target = w.AddUnit(utTent, 1, 600, 200);
    w.Frame();
    tractor->Target = target;
    tractor->AlertState = asAiming;
    // Both timers start from zero so that the frame numbers below can be worked out exactly.
    tractor->AlertTimer = 0;
    tractor->ShotTimer = 0;
    std::vector<int> shellFrames, firingFrames;
    for (int frame = 1; frame <= 280; ++frame) {
        w.Frame();
        if (NewShells(w, tractor)) shellFrames.push_back(frame);
        if (tractor->AlertState == asFiring) firingFrames.push_back(frame);
    }
    // At 16 ms: the aiming phase ends when AlertTimer passes 2000 (frame 127), the firing phase when it
    // passes 150 (ten frames later); a shell leaves when ShotTimer passes 50, which counts only while firing.
    const std::vector<int> shells{132, 137, 270, 275};
    EXPECT_EQ(shellFrames, shells);
    // The state reads as firing on 11 frames in each phase, 127 to 137 and 265 to 275. The run of
    // 280 frames ends before a third phase could begin.
    ASSERT_EQ(firingFrames.size(), 22u);
    EXPECT_EQ(firingFrames.front(), 127);
    EXPECT_EQ(firingFrames[10], 137);
    EXPECT_EQ(firingFrames[11], 265);
    EXPECT_EQ(w.Plays("50cal"), 4);
}

TEST(UnitAlert, ShellsFlyAtTheTargetsCentre)
{
    TUnitWorld w;
    TnoFighter* gun = w.AddUnit(utAAGun, 1, 300, 200);
    TnoFighter* target = w.AddUnit(utTent, 1, 600, 300);
    w.Frame();
    gun->Target = target;
    gun->AlertState = asFiring;
    gun->AlertTimer = 0;
    // A timer already above 50, in the firing state, makes the shell leave in the very next frame.
    gun->ShotTimer = 100;
    w.Frame();
    const TTama* shell = nullptr;
    for (int32_t i = 0; i < w.Engine().AllCount(); ++i)
        if (auto* t = dynamic_cast<TTama*>(w.Engine().Items(i)); t && t->Owner == gun) shell = t;
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->ShotKind, skShell);
    EXPECT_EQ(shell->AimX, 600 + target->Width / 2);
    EXPECT_EQ(shell->AimY, 300 + target->Height / 2);
    EXPECT_EQ(shell->Z(), gun->Z() + 1);
    EXPECT_EQ(shell->ShotSpread, 100);
    EXPECT_FLOAT_EQ(shell->ShotSpeed, 0.4f);
    // The centres are compared, not the corners, because the shell starts in the middle of the gun
    // whatever the size of either picture.
    EXPECT_EQ(shell->X + shell->Width / 2, 300 + gun->Width / 2);
}

TEST(UnitAlert, TargetBeyondTwoThousandOrDestroyedIsDropped)
{
    for (int how = 0; how < 2; ++how) {
        TUnitWorld w;
        TnoFighter* gun = w.AddUnit(utAAGun, 1, 300, 200);
        TnoFighter* target = w.AddUnit(utTent, 1, 600, 200);
        w.Frame();
        gun->Target = target;
        gun->AlertState = asAiming;
        w.Frame();
        // The alert has to be running before the change below, otherwise the idle state checked at
        // the end would prove nothing.
        ASSERT_NE(gun->AlertState, asIdle);
        // 2001 is the first whole distance beyond the limit. The other pass leaves the distance
        // alone and hides the target, as destruction does.
        if (how == 0) target->X = 300 + 2001;
        else target->Visible = false;
        w.Frame();
        EXPECT_EQ(gun->AlertState, asIdle) << how;
        EXPECT_FALSE(gun->Target) << how;
    }
}

TEST(UnitTankGun, OnlyAgainstGroundUnitsBeyondThreeHundredFifty)
{
    struct Case { int target; int distance; int rounds; };   // target: 0 truck, 1 C47 (flying), 2 the player
    // The limit is exclusive: at 350 the gun stays silent and at 351 it fires. A flying unit and
    // the player at 400 draw no rounds although they are far enough.
    for (auto c : {Case{0, 300, 0}, {0, 350, 0}, {0, 351, 2}, {0, 400, 2}, {1, 400, 0}, {2, 400, 0}}) {
        TUnitWorld w;
        TnoFighter* tank = w.AddUnit(utM3, 1, 100, 100);
        TSprite* target = nullptr;
        if (c.target == 2) {
            target = w.AddPlayer(100 + c.distance, 100);
        } else {
            TnoFighter* u = w.AddUnit(c.target == 0 ? 4 : 0, 1, 100 + c.distance, 100);
            target = u;
        }
        w.Frame();
        // The target must outlast 200 frames of fire, since a destroyed target is dropped and the
        // second round would never come. The cast gives null for the player, who is left as he is.
        if (auto* u = dynamic_cast<TnoFighter*>(target)) u->HitPoints = 100000;
        tank->Target = target;
        tank->AlertState = asAiming;
        std::vector<int> roundFrames;
        for (int frame = 1; frame <= 200; ++frame) {
            w.Frame();
            if (NewTankRounds(w)) roundFrames.push_back(frame);
        }
        ASSERT_EQ(static_cast<int>(roundFrames.size()), c.rounds) << c.target << " at " << c.distance;
        if (c.rounds) {
            // The first round at once (GunTimer starts at 20000), then once more than 3000 ms have gathered.
            EXPECT_EQ(roundFrames[0], 1);
            // 187 frames of 16 ms make 2992, still too little; 188 make 3008, and the round leaves
            // on the frame after, 189 after the first. A third would be due at 379, beyond the 200
            // frames run here.
            EXPECT_EQ(roundFrames[1], 1 + 189);
            EXPECT_EQ(w.Plays("tank_hou"), 2);
        }
        EXPECT_TRUE(tank->Target == target);   // the machine gun keeps it alerted
    }
}

TEST(UnitBomber, BombsEveryHundredMillisecondsBetweenOrdersThreeAndFour)
{
    TUnitWorld w;
    // Both aircraft fly the same route from the same point, so the C47 is close to every blast and
    // its hit points show whether the bombs reach flying units.
    const TRoute route{Goal(soGoTo, 1500, 1000), Goal(soBombingOn), Goal(soGoTo, 2500, 1000), Goal(soBombingOff), Goal(soGoTo, 3500, 1000), Goal(soHalt)};
    TnoFighter* bomber = w.AddUnit(utBomber, 1, 1000, 1000, route);
    TnoFighter* c47 = w.AddUnit(utC47, 1, 1000, 1000, route);
    std::vector<int> bombFrames;
    int onAt = -1, offAt = -1;
    for (int frame = 1; frame <= 900; ++frame) {
        // The flag is read before the frame and compared after it, which gives the exact frames
        // where bombing starts and stops.
        const bool wasBombing = bomber->Bombing;
        w.Frame();
        if (!wasBombing && bomber->Bombing) onAt = frame;
        if (wasBombing && !bomber->Bombing) offAt = frame;
        if (w.CountOf<TBomb>([](const TBomb& b) { return b.Age == 0; })) bombFrames.push_back(frame);
    }
    ASSERT_GT(onAt, 0);
    ASSERT_GT(offAt, onAt);
    // front() and back() need at least one bomb, and ten give the interval check below enough gaps
    // to mean something.
    ASSERT_GE(bombFrames.size(), 10u);
    EXPECT_GE(bombFrames.front(), onAt);
    EXPECT_LE(bombFrames.back(), offAt);
    // Seven frames of 16 ms make 112, the first sum above 100, and the bomb falls on the frame
    // after that, so the gap is 8 frames and not 7.
    for (size_t i = 1; i < bombFrames.size(); ++i) EXPECT_EQ(bombFrames[i] - bombFrames[i - 1], 8);   // 128 ms
    // Each listed frame stands for one bomb. Two bombs in one frame, or a bomb that had not burst
    // by frame 900, would break this sum.
    EXPECT_EQ(w.Form.Score, 200 * static_cast<int>(bombFrames.size()));   // every bomb burst, once
    EXPECT_EQ(bomber->HitPoints, 50);   // its own blasts pass under it
    EXPECT_EQ(c47->HitPoints, 50);
}

TEST(UnitTurret, PointsAtTheTargetOrAlongTheHull)
{
    TUnitWorld w;
    // Draw has to go into the same back buffer that turretPicture clears and reads.
    w.Engine().SetSurface(&w.Form.DXDraw.BackBuffer());
    TnoFighter* tank = w.AddUnit(utM3, 1, 100, 100);
    TnoFighter* target = w.AddUnit(utTent, 1, 100, 400);
    w.Frame();
    auto turretPicture = [&] {
        TSurface& s = w.Form.DXDraw.BackBuffer();
        s.Fill(0);
        w.Engine().Draw();
        std::vector<uint8_t> box;
        // The box is as large as the turret picture and starts 20 pixels inside the tank's corner
        // at 100,100. Its pixels are stored row by row, so x,y lies at y * width + x.
        for (int y = 120; y < 120 + tank->Turret->Height(); ++y)
            for (int x = 120; x < 120 + tank->Turret->Width(); ++x) box.push_back(s.PixelAt(x, y));
        return box;
    };
    const auto alongHull = turretPicture();
    // No frame runs between the two pictures. The hull is the same in both, and any difference
    // comes from the turret alone.
    tank->Target = target;   // straight down: 90 degrees
    const auto atTarget = turretPicture();
    EXPECT_NE(alongHull, atTarget);
    // The turret frame for 90 degrees drawn alone matches what the tank drew.
    TSurface alone(640, 480);
    alone.Fill(0);
    const int frame = AngleToFrame(tank->AnimCount, 90);
    alone.Draw(0, 0, *tank->Turret, frame);
    size_t same = 0, ink = 0;
    for (int y = 0; y < tank->Turret->Height(); ++y)
        for (int x = 0; x < tank->Turret->Width(); ++x) {
            const uint8_t p = alone.PixelAt(x, y);
            // Pixels of value 0 are skipped: the hull shows through there, so the tank's picture
            // may hold any colour. Only the turret's own pixels have to agree.
            if (p == 0) continue;
            ++ink;
            same += atTarget[static_cast<size_t>(y * tank->Turret->Width() + x)] == p;
        }
    // With no turret pixels at all, the comparison below would pass as 0 == 0.
    ASSERT_GT(ink, 0u);
    EXPECT_EQ(same, ink);
}

// One step of Delphi's Random generator, modulo 2 to the 32nd through unsigned wrap-around: seed 0
// gives 1, and 1 gives 134775814. Comparing seeds proves that exactly one number was drawn,
// whatever its value.
static uint32_t NextSeed(uint32_t seed) { return seed * 134775813u + 1u; }

TEST(UnitSearch, OneRandomNumberAFrameOnlyForUnitsOfThePlayersSideInService)
{
    // After its creation (AlertTimer) a unit without a gun draws nothing but the search's Random(60),
    // and only one of the player's side whose State is not negative.
    struct Case { uint8_t isEnemy; int32_t state; int draws; };
    for (auto c : {Case{0, 0, 1}, {0, 10, 1}, {0, -2, 0}, {1, 0, 0}, {1, 10, 0}}) {
        TUnitWorld w;
        TnoFighter* u = w.AddUnit(utTent, c.isEnemy, 700, 500);
        w.Frame();
        u->State = c.state;
        const uint32_t before = RandSeed();
        // A frame of zero milliseconds gathers no time, which keeps the timers from adding draws
        // of their own.
        w.Frame(0);
        EXPECT_EQ(RandSeed(), c.draws ? NextSeed(before) : before) << int(c.isEnemy) << " state " << c.state;
    }
}

TEST(UnitOrders, EveryOrderCodeIsSafeAndEightUpHalts)
{
    TUnitWorld w;
    std::vector<TnoFighter*> units;
    // The units stand 100 pixels apart and each is stored at the index of its order. The goal at
    // 90000 lies far to the right of even the last one at 25600, so order 1 is still under way
    // after six frames.
    for (int order = 0; order < 256; ++order)
        units.push_back(w.AddUnit(utTruck, 1, 100 + order * 100, 500, {Goal(uint8_t(order), 90000, 500), Goal(soHalt)}));
    w.Frames(6);   // the wreck of order 7 is still there (deleted on the ninth frame)
    for (int order = 0; order < 256; ++order) {
        const TnoFighter* u = units[size_t(order)];
        if (order == 1) {
            EXPECT_EQ(u->State, usOnLeg);
            EXPECT_GT(u->X, 100 + order * 100);
        } else if (order == 7) {
            EXPECT_FALSE(u->Visible);
        } else {
            EXPECT_EQ(u->X, 100 + order * 100) << order;
            EXPECT_EQ(u->State, usReadOrder) << order;
            // 2, 3, 4 and 6 go on to the halting order 5; 0, 5 and 8 up stay on the first subgoal.
            const bool next = order == 2 || order == 3 || order == 4 || order == 6;
            EXPECT_EQ(u->SubgoalIndex, next ? 1 : 0) << order;
        }
    }
    // All units share one world, so this flag is set once for the whole run and says nothing about
    // which unit set it.
    EXPECT_EQ(w.Form.MissionFailed, 1);   // order 2
}
