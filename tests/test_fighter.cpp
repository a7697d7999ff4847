// Computer-flown fighters: set-up by type, destruction, hits, smoke, bursts and probes, routes,
// attacks and break-off, formation flying, searches and bombing.
#include <set>

#include "SpriteClasses/Bomb.h"
#include "support/UnitWorld.h"

namespace {

// The new sprites of the last frame have not moved yet.
int NewShots(TUnitWorld& w, const TSprite* owner, uint8_t kind)
{
    // A shot matches only until its first move, so a call after each frame counts the shots of
    // that frame alone. Comparing the owner keeps shots of other sprites out.
    return w.CountOf<TTama>([&](const TTama& t) { return !t.Started && t.ShotKind == kind && t.Owner == owner; });
}

}  // namespace

TEST(FighterSetUp, ValuesByType)
{
    struct Case { uint8_t type; const char* image; int hitPoints; int guns; int interval; int bombs; };
    for (auto c : {Case{0, "spitfire", 50, 2, 70, 0}, {1, "hurricane", 50, 2, 70, 0}, {2, "P40", 50, 2, 70, 0},
                   {3, "F6F", 90, 6, 70, 0}, {4, "hayabusa", 200, 2, 100, 4}}) {
        TUnitWorld w(1);
        // Type 4 is the one put on the friendly side here; the other four fly as enemies.
        TFighter* f = w.AddFighter(c.type, c.type == 4 ? 0 : 1, 300, 200);
        EXPECT_EQ(f->Z(), 10);
        // The first frame does the set-up. Image, size, hit points, guns and bombs are checked
        // after it, whereas the z of 10 is there from construction.
        w.Frame();
        ASSERT_TRUE(f->SetUpDone);
        EXPECT_TRUE(SameTextIgnoreCase(f->Image->Name, c.image)) << f->Image->Name;
        EXPECT_EQ(f->Width, f->Image->Width());
        EXPECT_EQ(f->HitPoints, c.hitPoints) << c.image;
        ASSERT_TRUE(f->Guns);
        EXPECT_EQ(f->Guns->GunCount, c.guns) << c.image;
        EXPECT_EQ(f->Guns->GunInterval, c.interval) << c.image;
        EXPECT_EQ(f->Guns->GunAmmo[0], 500) << c.image;
        EXPECT_EQ(f->Bombs, c.bombs) << c.image;
        EXPECT_TRUE(f->CanSmoke);
    }
}

TEST(FighterSetUp, WingmanHitPointsByDifficulty)
{
    // Each step of difficulty costs a wingman 100 hit points: 300, 200, 100.
    struct Case { uint8_t difficulty; int hitPoints; };
    for (auto c : {Case{0, 300}, {1, 200}, {2, 100}}) {
        TUnitWorld w(c.difficulty);
        TFighter* f = w.AddFighter(ftWingman, 0, 300, 200);
        w.Frame();
        EXPECT_EQ(f->HitPoints, c.hitPoints) << int(c.difficulty);
    }
}

TEST(FighterDestruction, ScoreIsRoundedBaseSpeedTimesThousandOnce)
{
    // The scores are a thousand times the base speeds, so 430 stands for a speed of 0.43. The
    // friendly type 4 adds to the score just as the enemies do.
    struct Case { uint8_t type; uint8_t isEnemy; int score; };
    for (auto c : {Case{0, 1, 430}, {1, 1, 350}, {2, 1, 370}, {3, 1, 450}, {4, 0, 320}}) {
        TUnitWorld w;
        TFighter* f = w.AddFighter(c.type, c.isEnemy, 300, 200);
        w.Frame();
        const int before = w.Form.Score;
        // The loss takes several frames to play out: the first marks the state, the second hides
        // the fighter, drops its guns and scores, and the seventh after that deletes it, nine in
        // all.
        f->HitPoints = 0;
        w.Frame();   // the move notices the loss
        EXPECT_EQ(f->State, usDestroyed);
        EXPECT_TRUE(f->Visible);
        w.Frame();   // destruction
        EXPECT_FALSE(f->Visible);
        EXPECT_FALSE(f->Guns);
        EXPECT_EQ(w.Form.Score - before, c.score) << int(c.type);
        EXPECT_GT(w.CountOf<TJIB>(), 0);
        EXPECT_EQ(w.Plays("Explosion"), 1);
        for (int i = 0; i < 6; ++i) {
            w.Frame();
            // The hidden wreck stays in the engine for six frames, so pointers to it hold that
            // long.
            EXPECT_TRUE(w.Contains(f)) << i;
        }
        w.Frame();   // the seventh frame after: deleted
        EXPECT_FALSE(w.Contains(f));
        // Score and sound are compared again after the deletion, to show that the frames as a
        // wreck added nothing.
        EXPECT_EQ(w.Form.Score - before, c.score);
        EXPECT_EQ(w.Plays("Explosion"), 1);
    }
}

TEST(FighterDestruction, OrderSevenDestroysWithScore)
{
    TUnitWorld w;
    TFighter* f = w.AddFighter(ftP40, 1, 300, 200, {Goal(soSelfDestruct)});
    // The order is carried out without any hit, and the score of 370 equals that for a P40 shot
    // down.
    w.Frames(2);
    EXPECT_FALSE(f->Visible);
    EXPECT_EQ(f->State, usDestroyed);
    EXPECT_EQ(w.Form.Score, 370);
}

TEST(FighterHits, EnemyShotsHurtOnlyFriendlyFighters)
{
    struct Case { uint8_t shooterSide; uint8_t victimSide; uint8_t kind; int loss; };
    // An enemy shot of kind 0 costs a friendly fighter 1 hit point and one of kind 2 costs 2.
    // Enemy against enemy and friend against friend lose nothing.
    for (auto c : {Case{1, 0, 0, 1}, {1, 0, 2, 2}, {1, 1, 0, 0}, {1, 1, 2, 0}, {0, 0, 0, 0}, {0, 0, 2, 0}}) {
        TUnitWorld w;
        // The shooter is kept thousands of pixels away, so neither it nor its own moves can
        // interfere with the meeting of shot and victim.
        TFighter* shooter = w.AddFighter(c.shooterSide ? 0 : 4, c.shooterSide, 5000, 5000);
        TFighter* victim = w.AddFighter(c.victimSide ? 1 : 4, c.victimSide, 300, 200);
        w.Frame();
        const int hp = victim->HitPoints;
        // The shot is placed on the middle of the victim, so the two are sure to overlap.
        TTama* shot = w.AddShot(shooter, c.kind, victim->X + victim->Width / 2, victim->Y + victim->Height / 2);
        w.Frames(3);   // the shot takes its side at its first move; the victim's own test then meets it
        EXPECT_EQ(hp - victim->HitPoints, c.loss) << int(c.shooterSide) << int(c.victimSide) << int(c.kind);
        // A shot that hurts is used up and sounds "kan" once. A harmless one flies on silently.
        EXPECT_EQ(w.Contains(shot), c.loss == 0);
        EXPECT_EQ(w.Plays("kan"), c.loss ? 1 : 0);
    }
}

TEST(FighterHits, EnemyProbeMakesItsOwnerFire)
{
    TUnitWorld w;
    TFighter* shooter = w.AddFighter(ftSpitfire, 1, 5000, 5000);
    TFighter* victim = w.AddFighter(ftWingman, 0, 300, 200);
    w.Frame();
    // A probe that meets an opponent tells its owner to open fire. The owner is far away, so
    // Firing can only come from the probe.
    TTama* probe = w.AddShot(shooter, skProbe, victim->X + victim->Width / 2, victim->Y + victim->Height / 2);
    EXPECT_FALSE(shooter->Firing);
    w.Frames(2);
    EXPECT_TRUE(shooter->Firing);
    EXPECT_TRUE(w.Contains(probe));   // the probe flies on
    // 200 is the wingman's full strength in this world, so the probe costs it nothing.
    EXPECT_EQ(victim->HitPoints, 200);
}

TEST(FighterSmoke, TrailsFromTwentyHitPoints)
{
    struct Case { int hitPoints; int puffs; };
    // The limit includes 20 itself: at 21 there is no smoke, at 20 there is. Six frames last 96
    // ms, less than the 300 ms a puff lives, so both puffs are still there to be counted.
    for (auto c : {Case{21, 0}, {20, 2}, {1, 2}}) {
        TUnitWorld w;
        TFighter* f = w.AddFighter(ftSpitfire, 1, 300, 200);
        w.Frame();   // SmokeTime 16
        f->HitPoints = c.hitPoints;
        w.Frames(6);   // a puff once more than 30 ms have gathered: every third frame at 16 ms
        EXPECT_EQ(w.CountOf<TSmoke>(), c.puffs) << c.hitPoints;
    }
}

TEST(FighterGuns, BurstEndsAfterOneSecondAndItsLastFrameStillFires)
{
    struct Case { uint8_t type; uint8_t isEnemy; int guns; const char* sound; };
    for (auto c : {Case{0, 1, 2, "30cal"}, {3, 1, 6, "30cal"}, {4, 0, 2, "50cal"}}) {
        TUnitWorld w;
        TFighter* f = w.AddFighter(c.type, c.isEnemy, 300, 200);
        w.Frame();
        // Sets the timers of the guns in use far above their intervals of 70 or 100, so that
        // nothing but the burst logic decides whether they fire.
        auto gunsReady = [&] {
            for (int i = 0; i < f->Guns->GunCount; ++i) f->Guns->GunTimer[static_cast<size_t>(i)] = 1000;
        };
        f->Firing = true;
        // The first frame sees 990 and adds 16, giving 1006. The second sees a value above 1000
        // and ends the burst, but its guns fire once more before the third frame falls silent.
        f->FireTimer = 990;
        gunsReady();
        w.Frame();
        EXPECT_EQ(NewShots(w, f, 0), c.guns);
        EXPECT_TRUE(f->Firing);
        EXPECT_EQ(f->FireTimer, 1006);
        gunsReady();
        w.Frame();   // FireTimer passed 1000: the burst ends, this frame still fires
        EXPECT_EQ(NewShots(w, f, 0), c.guns);
        EXPECT_FALSE(f->Firing);
        gunsReady();
        w.Frame();
        EXPECT_EQ(NewShots(w, f, 0), 0);
        EXPECT_EQ(NewShots(w, f, 1), 1);   // a probe instead
        // Each bullet has its own sound: the six guns of type 3 fire in two frames, which makes
        // 12.
        EXPECT_EQ(w.Plays(c.sound), 2 * c.guns) << int(c.type);
    }
}

TEST(FighterGuns, BulletsLeaveTheMuzzlesAlongTheHeading)
{
    TUnitWorld w;
    TFighter* f = w.AddFighter(ftSpitfire, 1, 300, 200);
    w.Frame();
    f->Firing = true;
    f->FireTimer = 0;
    // With the other timers at 0 at most one bullet can appear, so the search below cannot pick up
    // the wrong one.
    f->Guns->GunTimer = {1000, 0, 0, 0, 0, 0};   // only gun 0 is ready
    w.Frame();
    const TTama* shot = nullptr;
    for (int32_t i = 0; i < w.Engine().AllCount(); ++i)
        if (auto* t = dynamic_cast<TTama*>(w.Engine().Items(i)); t && t->ShotKind == skBullet) shot = t;
    ASSERT_NE(shot, nullptr);
    // The muzzle is an offset from the fighter's top left corner, which is still at 300, 200
    // because a fighter without a route does not move. The shot is centred on that point.
    const TPoint muzzle = f->Guns->GetGunPos(0, 0);
    EXPECT_EQ(shot->X + shot->Width / 2, 300 + muzzle.X);
    EXPECT_EQ(shot->Y + shot->Height / 2, 200 + muzzle.Y);
    EXPECT_EQ(shot->ShotDir, 0);
    EXPECT_FLOAT_EQ(shot->ShotSpeed, 2.0f);
    // One bullet takes one round from the 500 loaded at set-up.
    EXPECT_EQ(f->Guns->GunAmmo[0], 499);
}

TEST(FighterGuns, ProbesEveryFrameThatPassesThreeHundredMilliseconds)
{
    TUnitWorld w;
    TFighter* f = w.AddFighter(ftHurricane, 1, 300, 200);
    w.Frame();
    // Starting just past the limit makes frame 0 send a probe, which restarts the timer. After 18
    // frames it holds 288, not yet enough, so the next probe comes with frame 19.
    f->FireTimer = 301;
    std::vector<int> probeFrames;
    for (int frame = 0; frame < 60; ++frame) {
        w.Frame();
        if (NewShots(w, f, 1) == 1) probeFrames.push_back(frame);
    }
    // From 0, FireTimer passes 300 on the 19th frame of 16 ms (304).
    EXPECT_EQ(probeFrames, (std::vector<int>{0, 19, 38, 57}));
    // Without the Firing flag there are probes but no bullets, at least in the last frame.
    EXPECT_EQ(NewShots(w, f, 0), 0);
}

TEST(FighterRoute, OneOneZeroLoopsOverTheFirstTwoPoints)
{
    TUnitWorld w;
    TFighter* f = w.AddFighter(ftHurricane, 1, 1000, 1000, {Goal(soGoTo, 3000, 1000), Goal(soGoTo, 1000, 1000), Goal(soRestartRoute)});
    std::vector<int32_t> indices;
    double minX = 1e9, maxX = -1e9;
    for (int frame = 0; frame < 4000; ++frame) {
        w.Frame();
        // Records the index only when it changes, which turns thousands of frames into a short
        // list. Index 2, the restart order, shows up as a step of its own before the index returns
        // to 0.
        if (indices.empty() || indices.back() != f->SubgoalIndex) indices.push_back(f->SubgoalIndex);
        minX = std::min(minX, f->X);
        maxX = std::max(maxX, f->X);
    }
    ASSERT_GE(indices.size(), 7u);
    const std::vector<int32_t> loop{0, 1, 2, 0, 1, 2, 0};
    EXPECT_EQ(std::vector<int32_t>(indices.begin(), indices.begin() + 7), loop);
    // The two points lie at 1000 and 3000. The bounds leave room for the turns beyond them, 500
    // pixels on the left and 600 on the right.
    EXPECT_GT(minX, 500);
    EXPECT_LT(maxX, 3600);
}

TEST(FighterRoute, FirstOrderZeroStaysPut)
{
    TUnitWorld w;
    TFighter* f = w.AddFighter(ftSpitfire, 1, 700, 500);
    w.Frames(200);
    // No goals were given, so the fighter reads the same order again each frame. Place, state and
    // index all stay as they were.
    EXPECT_EQ(f->X, 700);
    EXPECT_EQ(f->Y, 500);
    EXPECT_EQ(f->State, usReadOrder);
    EXPECT_EQ(f->SubgoalIndex, 0);
}

TEST(FighterRoute, MendedIndexPastTheLastSubgoalStartsOver)
{
    TUnitWorld w;
    TFighter* f = w.AddFighter(ftSpitfire, 1, 700, 500);
    // A message order is done at once and passes on to the next subgoal, so filling the whole list
    // drives the index through to its end.
    for (TSubgoal& g : f->Subgoals) g = Goal(soMessage);
    int32_t maxIndex = 0;
    bool wrapped = false;
    for (int frame = 0; frame < 260; ++frame) {
        const int32_t before = f->SubgoalIndex;
        w.Frame();
        maxIndex = std::max(maxIndex, f->SubgoalIndex);
        // Looks at the index on both sides of one frame, so that a direct step from 100 to 0 is
        // seen. The 260 frames leave time for it.
        if (before == 100 && f->SubgoalIndex == 0) wrapped = true;
    }
    EXPECT_EQ(maxIndex, 100);
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(w.Form.HQMessage, Sjis(u8"メッセージ"));
    EXPECT_TRUE(f->Visible);
}

TEST(FighterAttack, AimsOneHundredPixelsBehindTheTargetAlongItsCourse)
{
    for (int kind = 0; kind < 3; ++kind) {
        TUnitWorld w;
        TFighter* f = w.AddFighter(ftSpitfire, 1, 1000, 1000);
        TSprite* target = nullptr;
        TCourse* course = nullptr;
        if (kind == 0) {
            auto* p = w.AddPlayer(1600, 1300);
            target = p, course = &p->Course;
        } else if (kind == 1) {
            auto* t = w.AddFighter(ftWingman, 0, 1600, 1300);
            // The target is held still so that its place and the course set below are the ones the
            // attacker sees.
            t->Moved = false;
            target = t, course = &t->Course;
        } else {
            auto* t = w.AddUnit(utTruck, 0, 1600, 1300);
            t->Moved = false;
            target = t, course = &t->Course;
        }
        w.Frame();
        // A course of 0.6 and 0.8 has length 1, so 100 pixels behind the target means 60 back in x
        // and 80 back in y: the aim is 1540, 1220.
        course->DirCos = 0.6;
        course->DirSin = 0.8;
        f->Target = target;
        f->State = usAttack;
        w.Frame();
        EXPECT_EQ(f->State, usAttacking);
        // The place is noted before the frame because the way to the aim is worked out from where
        // the fighter stood when that frame began.
        const int32_t curX = f->Course.CurX, curY = f->Course.CurY;
        w.Frame();
        EXPECT_DOUBLE_EQ(f->Course.DeltaX, 1600 - 60 - curX) << kind;
        EXPECT_DOUBLE_EQ(f->Course.DeltaY, 1300 - 80 - curY) << kind;
    }
}

TEST(FighterAttack, BreaksOffBeyondTwoThousandOrWhenTheTargetIsGone)
{
    // Case 0 puts the target 2100 pixels away, beyond the limit of 2000. Case 1 hides it. Case 2
    // is the counter-check at 1800, where the attack must go on.
    for (int how = 0; how < 3; ++how) {
        TUnitWorld w;
        // The second goal is there to show a wrong step: if breaking off moved the route on, the
        // destination would be 6000, 6000.
        TFighter* f = w.AddFighter(ftSpitfire, 1, 1000, 1000, {Goal(soGoTo, 1000, 6000), Goal(soGoTo, 6000, 6000)});
        TPlayer* p = w.AddPlayer(1500, 1000);
        w.Frames(3);
        ASSERT_EQ(f->State, usOnLeg);
        f->Target = p;
        f->State = usAttack;
        w.Frames(20);
        EXPECT_EQ(f->State, usAttacking);
        EXPECT_TRUE(f->Target == p);
        if (how == 0) p->X = f->X + 2100;
        if (how == 1) p->Visible = false;
        if (how == 2) p->X = f->X + 1800;   // still within reach
        w.Frame();
        if (how == 2) {
            EXPECT_EQ(f->State, usAttacking);
            continue;
        }
        // Breaking off clears the target and goes back to reading orders. The index was not
        // touched by the attack, so the next frame takes up the interrupted leg.
        EXPECT_EQ(f->State, usReadOrder) << how;
        EXPECT_FALSE(f->Target);
        w.Frame();
        EXPECT_EQ(f->State, usOnLeg);   // back on the route, at the subgoal it was flying to
        EXPECT_EQ(f->SubgoalIndex, 0);
        EXPECT_EQ(f->Course.DestX, 1000);
        EXPECT_EQ(f->Course.DestY, 6000);
    }
}

TEST(FighterAttack, FreedTargetCountsAsGone)
{
    TUnitWorld w;
    TFighter* f = w.AddFighter(ftSpitfire, 1, 1000, 1000, {Goal(soGoTo, 1000, 6000)});
    TnoFighter* unit = w.AddUnit(utTent, 0, 1300, 1000);
    w.Frames(3);
    f->Target = unit;
    f->State = usAttack;
    unit->Dead();
    w.Frame();   // the unit is freed at the end of this frame
    // Target does not keep the unit alive and turns empty when it is freed. The fighter can
    // therefore test it instead of following a dangling pointer.
    ASSERT_FALSE(f->Target);
    w.Frames(2);
    EXPECT_EQ(f->State, usOnLeg);
}

TEST(FighterFormation, FollowsTheSlotWhileSignalledAndTheRouteOtherwise)
{
    TUnitWorld w;
    const TRoute east{Goal(soGoTo, 6000, 1000)};
    TFighter* slotted = w.AddFighter(ftWingman, 0, 1000, 1000, east);
    // The twin without a slot has the same type, start and route, so a difference between the two
    // comes from the slot alone.
    TFighter* unslotted = w.AddFighter(ftWingman, 0, 1000, 1000, east);
    TPlayer* p = w.AddPlayer(200, 200);
    p->Formation->AddMember(slotted);
    ASSERT_TRUE(slotted->HoldsFormationSlot);
    ASSERT_FALSE(unslotted->HoldsFormationSlot);
    w.Form.WingmanSignal = true;
    slotted->FormationX = 1000;
    // The slot is placed by hand far to the north, at right angles to the route east, so following
    // one or the other is easy to tell apart.
    slotted->FormationY = -3000;
    w.Frames(300);
    EXPECT_LT(slotted->Y, 400);        // turned north to its slot
    EXPECT_LT(slotted->X, 1600);
    EXPECT_GT(unslotted->X, 1900);     // our choice: without a slot it keeps to its route
    EXPECT_NEAR(unslotted->Y, 1000, 60);

    // Without the signal the slot is ignored, though the fighter still holds it. It returns to the
    // leg it had, shown by the distance to the goal shrinking by more than 500.
    w.Form.WingmanSignal = false;
    const int32_t before = PointDistance(Round(slotted->X), Round(slotted->Y), 6000, 1000);
    w.Frames(300);
    const int32_t after = PointDistance(Round(slotted->X), Round(slotted->Y), 6000, 1000);
    EXPECT_LT(after, before - 500);
    EXPECT_EQ(slotted->State, usOnLeg);
}

TEST(FighterSearch, OnlyStateElevenAcceptsATargetAndTheFirstMatchWins)
{
    TUnitWorld w;
    // Added before the tent, so that it comes first in the list the friends search.
    TFighter* enemy = w.AddFighter(ftSpitfire, 1, 1300, 1000, {Goal(soGoTo, 9000, 1000)});
    TnoFighter* tent = w.AddUnit(utTent, 1, 1000, 1400);
    TFighter* inFormation = w.AddFighter(ftWingman, 0, 1000, 1000, {Goal(soGoTo, 1000, 9000)});
    TFighter* onRoute = w.AddFighter(ftWingman, 0, 1000, 1200, {Goal(soGoTo, 1000, 9000)});
    TPlayer* p = w.AddPlayer(200, 200);
    p->Formation->AddMember(inFormation);
    inFormation->FormationX = 1000;
    inFormation->FormationY = 1000;
    w.Form.WingmanSignal = true;
    w.Frames(3);
    ASSERT_EQ(enemy->State, usOnLeg);
    // With a move count of 0 nobody moves while the searches (one frame in 60 each) go on.
    int frames = 0;
    // The limit of 3000 frames leaves about 50 searches on average for each friend, so a run
    // without any find is very unlikely.
    while (enemy->State == usOnLeg && frames < 3000) {
        w.Frame(0);
        ++frames;
    }
    ASSERT_NE(enemy->State, usOnLeg);
    // Which friend finds the enemy first depends on the random draws, so either is accepted.
    TSprite* first = enemy->Target.Get();
    ASSERT_TRUE(first == inFormation || first == onRoute);
    // The tent has taken the same friend as its target, so one find alerts both enemies.
    EXPECT_TRUE(tent->Target == first);
    EXPECT_EQ(tent->AlertState, asAiming);
    for (int i = 0; i < 3000 && (inFormation->State == usOnLeg || onRoute->State == usOnLeg); ++i) w.Frame(0);
    // Both friends found it first in list order, ahead of the tent; the enemy kept its first attacker.
    EXPECT_TRUE(inFormation->Target == enemy);
    EXPECT_TRUE(onRoute->Target == enemy);
    // The second friend also chose the enemy, but by then the enemy had left its route, and so it
    // kept its first target.
    EXPECT_TRUE(enemy->Target == first);
    // Compares with at least usAttack because later frames may already have moved the state on to
    // usAttacking.
    EXPECT_GE(inFormation->State, usAttack);   // it left the formation to attack
}

TEST(FighterBombing, ReleasesWhenTheAimLiesOnTheGroundTarget)
{
    // A wingman with bombs drops one, the same wingman without bombs drops none, and neither does
    // an enemy fighter, which carries none.
    struct Case { uint8_t type; uint8_t side; int bombs; int released; };
    for (auto c : {Case{4, 0, 4, 1}, {4, 0, 0, 0}, {0, 1, 0, 0}}) {
        TUnitWorld w;
        TFighter* f = w.AddFighter(c.type, c.side, 100, 200);
        // A truck straight ahead: at full speed a wingman's bombs land 459 px ahead of its centre.
        TnoFighter* truck = w.AddUnit(utTruck, c.side ? 0 : 1, 580, 200);
        w.Frame();
        // Enough hit points that gunfire cannot destroy the truck and end the attack early.
        truck->HitPoints = 100000;
        f->Bombs = c.bombs;
        f->Target = truck;
        f->State = usAttack;
        w.Frames(80);
        // One bomb for the whole approach: the fighter does not empty its load while the aim stays
        // on the truck.
        EXPECT_EQ(w.CountOf<TBomb>(), c.released) << int(c.type) << " " << c.bombs;
        EXPECT_EQ(f->Bombs, c.bombs - c.released);
        EXPECT_EQ(w.Plays("bomb_drop"), c.released);
    }
}

// The shared generator's next seed (the Borland rule).
static uint32_t NextSeed(uint32_t seed) { return seed * 134775813u + 1u; }

TEST(FighterSearch, OneRandomNumberAFrameOnlyForFriendsInService)
{
    // Between the set-up (six gun timers) and the first probe a fighter draws nothing but the search's
    // Random(60), and only a friendly one whose State is not negative.
    struct Case { uint8_t type; uint8_t isEnemy; int32_t state; int draws; };
    // A friendly fighter draws once in states 0, 10 and 11 and not at all at -2. An enemy draws
    // nothing, whatever its state.
    for (auto c : {Case{4, 0, 0, 1}, {4, 0, 10, 1}, {4, 0, 11, 1}, {4, 0, -2, 0}, {0, 1, 0, 0}, {3, 1, 11, 0}}) {
        TUnitWorld w;
        TFighter* f = w.AddFighter(c.type, c.isEnemy, 700, 500);
        w.Frame();
        f->State = c.state;
        // A timer of 0 is far from the 300 at which a probe would be sent, so no shot can use up
        // random numbers.
        f->FireTimer = 0;
        const uint32_t before = RandSeed();
        w.Frame(0);
        // Each draw moves the seed on by one step. An unchanged seed means no draw and one step
        // means exactly one, so a second draw would fail the test too.
        EXPECT_EQ(RandSeed(), c.draws ? NextSeed(before) : before) << int(c.type) << " state " << c.state;
    }
}

TEST(FighterRoute, EveryOtherOrderLeavesTheFighterMotionless)
{
    TUnitWorld w;
    std::vector<TFighter*> fighters;
    // Runs through all values a byte can hold, one fighter each and 20 pixels apart. All are given
    // the far goal 9000, 9000, so an order wrongly taken as a flight would show in the place or
    // the state.
    for (int order = 0; order < 256; ++order)
        fighters.push_back(w.AddFighter(ftSpitfire, 1, 100 + order * 20, 500, {Goal(uint8_t(order), 9000, 9000)}));
    w.Frames(6);   // the wreck of order 7 is still there (deleted on the ninth frame)
    for (int order = 0; order < 256; ++order) {
        const TFighter* f = fighters[size_t(order)];
        if (order == 1) {
            EXPECT_EQ(f->State, usOnLeg);
        } else if (order == 7) {
            EXPECT_FALSE(f->Visible);
        } else if (order != 6) {
            // Order 6 is left out of these checks. All orders other than 1, 6 and 7 leave the
            // fighter reading the same subgoal at its starting place.
            EXPECT_EQ(f->State, usReadOrder) << order;
            EXPECT_EQ(f->SubgoalIndex, 0) << order;
            EXPECT_EQ(f->X, 100 + order * 20) << order;
            EXPECT_EQ(f->Y, 500) << order;
        }
    }
    EXPECT_EQ(w.Form.Score, 430);   // the one order 7
}
