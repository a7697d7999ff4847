// The player's aircraft: turning, throttle, guns, bombs and rockets, the evade, hits and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>

#include "DDUtls/DDUtls.h"
#include "Main/MainForm.h"
#include "SpriteClasses/Bomb.h"
#include "SpriteClasses/Camera.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/Player.h"
#include "SpriteClasses/Rocket.h"
#include "SpriteClasses/ScrollBackground.h"
#include "SpriteClasses/Tama.h"
#include "platform/Text.h"
#include "platform/headless/Headless.h"

namespace {

// Flies the player's aircraft frame by frame with no window and checks what keys, enemy shots and
// elapsed time do to it. PlayerTest sets up a form on a headless backend, Fly puts an aircraft
// into the mission, PlayerControl passes key changes and Frame moves the sprite engine on. Results
// are read from the aircraft, the form's score and messages, the sprites left in the engine and
// the waves played. PlayerSprite, CameraSprite, ControlsActive and the random seed live outside
// the fixture. Loadout values have to be set before the aircraft is created, and the engine is
// cleared between cases that share a test.
constexpr int kFire = 32, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kBomb = 66, kEvade = 67, kRocket = 86;

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() : Backend(MOVRAK_GAME_DIR), Form(Backend) {}

    void SetUp() override
    {
        // The sprites take their pictures and sizes from this list by name, so it has to be loaded
        // before the first aircraft is made.
        Form.ImageList.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/img.dat");
        // CreatePlayer does nothing in another scene, and Fly would then have no aircraft to
        // return.
        Form.Scene = scMission;
        // CreatePlayer copies the loadout into the aircraft. A test that wants other stores
        // changes these before Fly, as later changes would not reach an aircraft already flying.
        Form.LoadoutGunRounds = 100;
        Form.LoadoutBombs = 3;
        Form.LoadoutRockets = 4;
        Form.Score = 1000;
        // A fixed seed makes the random draws the same in each run.
        SetRandSeed(2);
    }

    // Tests that loop over cases also call this by hand, so sprites of one case do not show up in
    // the counts of the next. References from Fly and pointers to sprites are dead after it.
    void TearDown() override
    {
        Form.SpriteEngine.Clear();
    }

    // The set-up the main game scene start gives: heading 315, full throttle, the start course.
    static TPlayerSetup StartSetup(int32_t hitPoints, int32_t x = 5000, int32_t y = 5000, int32_t heading = 315)
    {
        TPlayerSetup s;
        s.X = x;
        s.Y = y;
        s.Z = 10;
        s.Heading = heading;
        s.HitPoints = hitPoints;
        s.MaxSpeed = 0.3f;
        s.Throttle = 1.0f;
        s.TurnSpeed = 0.2f;
        s.Course.Travelled = -2;
        s.Course.CurX = x;
        s.Course.CurY = y;
        s.Course.Spread = 0;
        // The heading is in degrees and the bearing in radians: 315 becomes about 5.498.
        s.Course.Bearing = heading * std::numbers::pi / 180;
        // In pixels per millisecond: 0.3 at full throttle. MaxSpeed and Throttle must be filled in
        // by now.
        s.Course.Speed = s.MaxSpeed * s.Throttle;
        s.Course.Mode = cmFixed;
        s.Course.TurnRate = 0.2 * std::numbers::pi / 180;
        // StartCourse works from the fields set above, so it comes last.
        s.Course = StartCourse(s.Course, x, y, 0, 0);
        return s;
    }

    // The reference belongs to a sprite in the engine and holds until the engine is cleared.
    TPlayer& Fly(int32_t hitPoints = 350, int32_t heading = 315)
    {
        Form.CreatePlayer(StartSetup(hitPoints, 5000, 5000, heading));
        return *PlayerSprite;
    }

    void Frame(int32_t m = 16)
    {
        // Move lets the sprites act and Dead then takes out those that died. After a frame a shot
        // that has hit is gone from Count and Last, and an old pointer to it must not be read.
        Form.SpriteEngine.Move(m);
        Form.SpriteEngine.Dead();
    }

    template <class T>
    int Count() const
    {
        int n = 0;
        for (int32_t i = 0; i < Form.SpriteEngine.AllCount(); ++i)
            if (dynamic_cast<T*>(Form.SpriteEngine.Items(i))) ++n;
        return n;
    }

    template <class T>
    T* Last() const
    {
        // New sprites go to the end of the engine's list, so searching backwards finds the newest
        // one of the type.
        for (int32_t i = Form.SpriteEngine.AllCount() - 1; i >= 0; --i)
            if (auto* s = dynamic_cast<T*>(Form.SpriteEngine.Items(i))) return s;
        return nullptr;
    }

    // An enemy shot lying still on the aircraft.
    TTama* EnemyShot(uint8_t kind, const TPlayer& p)
    {
        // The shot is handed to the engine, which takes it out again in Dead or Clear, so no test
        // deletes it.
        auto* shot = new TTama(&Form.SpriteEngine);
        // Keeps the shot in place, so it still lies on the aircraft when the next frame looks for
        // hits.
        shot->Moved = false;
        shot->Started = true;
        shot->IsEnemy = 1;
        shot->ShotKind = kind;
        CentreOn(*shot, p);
        return shot;
    }

    // The count runs on through the whole test and is not reset by TearDown, so a test with
    // several cases has to compare before and after.
    int Plays(const char* name) const { return Backend.WavesDev.CountOf(name); }

    // Declared before Form because the form is built on it and must also be destroyed first.
    THeadlessBackend Backend;
    TMainForm Form;
};

} // namespace

TEST_F(PlayerTest, CreatePlayerCopiesTheSetupAndMakesTheCamera)
{
    for (int32_t hp : {500, 350, 200}) {   // easy, normal, real
        Form.CreatePlayer(StartSetup(hp, 1234, 2345));
        ASSERT_NE(PlayerSprite, nullptr);
        TPlayer& p = *PlayerSprite;
        EXPECT_EQ(p.HitPoints, hp);
        EXPECT_EQ(p.X, 1234);
        EXPECT_EQ(p.Y, 2345);
        EXPECT_EQ(p.Z(), 10);
        EXPECT_EQ(p.Heading, 315);
        EXPECT_FLOAT_EQ(p.Throttle, 1.0f);
        EXPECT_FLOAT_EQ(p.MaxSpeed, 0.3f);
        EXPECT_FLOAT_EQ(p.TurnSpeed, 0.2f);
        EXPECT_EQ(p.FlightState, fsLevel);
        EXPECT_FLOAT_EQ(p.Scale, 1.0f);
        EXPECT_EQ(p.EvadeTime, 5000);
        EXPECT_EQ(p.Bombs, 3);
        EXPECT_EQ(p.Rockets, 4);
        // Stops the test here if there is no gun table, since the next lines read through it.
        ASSERT_TRUE(p.Guns);
        EXPECT_EQ(p.Guns->GunCount, 2);
        EXPECT_EQ(p.Guns->GunInterval, 100);
        EXPECT_EQ(p.Guns->GunAmmo[0], 100);
        EXPECT_EQ(p.Guns->GunAmmo[1], 100);
        ASSERT_TRUE(p.Formation);
        EXPECT_EQ(p.Formation->BoxSize, 600);
        EXPECT_EQ(p.Width, Form.ImageList.Find("hayabusa").Width());
        EXPECT_TRUE(p.Collisioned);
        EXPECT_TRUE(ControlsActive);
        ASSERT_NE(CameraSprite, nullptr);
        // The camera comes after the aircraft, so it moves after it in every frame.
        EXPECT_EQ(Form.SpriteEngine.Items(Form.SpriteEngine.AllCount() - 1), CameraSprite);
        // The aircraft is second to last, straight before the camera, so the camera follows a
        // position already brought up to date in the same frame.
        EXPECT_EQ(Form.SpriteEngine.Items(Form.SpriteEngine.AllCount() - 2), PlayerSprite);
        TearDown();
    }
}

TEST_F(PlayerTest, CreatePlayerOutsideTheMissionSceneDoesNothing)
{
    Form.Scene = scBriefing;
    Form.CreatePlayer(StartSetup(350));
    EXPECT_EQ(PlayerSprite, nullptr);
    EXPECT_EQ(CameraSprite, nullptr);
    EXPECT_FALSE(ControlsActive);
    EXPECT_EQ(Form.SpriteEngine.AllCount(), 0);
}

TEST_F(PlayerTest, TurningWrapsAndRoundsTheStep)
{
    struct Case { int heading; bool left, right; int m; int want; bool turning; };
    // The step is rounded: 16 ms * 0.2 = 3.2 gives 3, and 18 ms gives 3.6 and so 4. A step over
    // the end lands on the end itself, so 1 less 3 gives 359 and not 358, and 358 plus 3 gives 0
    // and not 1. Both keys together cancel out, yet the aircraft still counts as turning.
    for (auto c : {Case{1, true, false, 16, 359, true}, {358, false, true, 16, 0, true}, {100, true, false, 16, 97, true},
                   {100, true, false, 18, 96, true}, {100, false, true, 16, 103, true}, {100, false, true, 18, 104, true},
                   {2, true, false, 18, 359, true}, {40, true, true, 16, 40, true}, {40, false, false, 16, 40, false}}) {
        TPlayer& p = Fly(350, c.heading);
        PlayerControl(&p, kLeft, c.left);
        PlayerControl(&p, kRight, c.right);
        Frame(c.m);
        EXPECT_EQ(p.Heading, c.want) << c.heading << " m " << c.m;
        EXPECT_EQ(p.Turning, c.turning) << c.heading;
        // The picture has to follow the new heading in the same frame, not one frame later.
        EXPECT_EQ(p.AnimPos, AngleToFrame(p.AnimCount, c.want));
        TearDown();
    }
}

TEST_F(PlayerTest, FliesByItsHeadingFromTheWholePixel)
{
    TPlayer& p = Fly(350, 0);
    const double x0 = p.X, y0 = p.Y;
    // Nine frames here and one more below, so that the scroll offset from before the tenth can be
    // kept for the sight.
    for (int i = 0; i < 9; ++i) Frame(16);
    // The sight is placed with the scroll offset of the previous frame (the camera moves later).
    const double offsetX = Form.SpriteEngine.X, offsetY = Form.SpriteEngine.Y;
    Frame(16);
    EXPECT_EQ(p.X, x0 + 50);   // Round(16 * 0.3) = 5 px a frame
    EXPECT_EQ(p.Y, y0);
    // The centre is taken before the aircraft moves, so after ten frames it still shows the ninth
    // position, 9 * 5 = 45 px along, while X is already at 50.
    EXPECT_EQ(p.CenterX, Round(x0 + 45) + p.Width / 2);
    // At heading 0 the sight lies 430 px ahead in X and level with the aircraft in Y. Unlike the
    // centre it uses the position after the move.
    EXPECT_EQ(p.SightX, Round(p.X + offsetX + p.Width / 2 + 0.3f / 0.3 * 430));
    EXPECT_EQ(p.SightY, Round(p.Y + offsetY + p.Height / 2));
}

TEST_F(PlayerTest, ThrottleLimitsAndSpeeds)
{
    struct Case { float start; int key; float want; };
    // One press changes the throttle by 0.1 and it stays between 0.5 and 1.0, so the first two
    // cases must leave it alone.
    for (auto c : {Case{1.0f, kUp, 1.0f}, {0.5f, kDown, 0.5f}, {1.0f, kDown, 0.9f}, {0.5f, kUp, 0.6f}}) {
        TPlayer& p = Fly();
        p.Throttle = c.start;
        PlayerControl(&p, c.key, false);   // the state of the key is not looked at
        EXPECT_NEAR(p.Throttle, c.want, 1e-6) << c.start << " key " << c.key;
        EXPECT_NEAR(p.Course.Speed, 0.3 * c.want, 1e-6);
        // The camera's course is kept 0.05 faster than the aircraft's, so a throttle change has to
        // reach both.
        EXPECT_NEAR(CameraSprite->Course.Speed, 0.3 * c.want + 0.05, 1e-6);
        TearDown();
    }
    TPlayer& p = Fly();
    // Five steps of 0.1 lead from full throttle down to the lower limit: 0.3 * 0.5 = 0.15 px a
    // millisecond.
    for (int i = 0; i < 5; ++i) PlayerControl(&p, kDown, true);
    EXPECT_FLOAT_EQ(p.Throttle, 0.5f);
    EXPECT_NEAR(p.Course.Speed, 0.15, 1e-6);
}

TEST_F(PlayerTest, GunsFireByTheirTimersAndChargeTheScore)
{
    TPlayer& p = Fly(350, 0);
    // The timers are set by hand so that the two guns, with an interval of 100 ms each, fire in
    // different frames.
    p.Guns->GunTimer[0] = 0;
    p.Guns->GunTimer[1] = 50;
    PlayerControl(&p, kFire, true);
    std::vector<int> shotFrames;
    for (int frame = 1; frame <= 8; ++frame) {
        const int before = Count<TTama>();
        Frame(16);
        if (Count<TTama>() > before) {
            shotFrames.push_back(frame);
            TTama* shot = Last<TTama>();
            // The gun with the head start fires in frame 5, the other in frame 8.
            const int gun = frame == 5 ? 1 : 0;
            const TPoint muzzle = p.Guns->GetGunPos(gun, p.Heading);
            // The shot is centred on the muzzle at the aircraft's position after its move. It
            // matches exactly because a new shot does not fly on in the frame it is made.
            EXPECT_EQ(shot->X, muzzle.X + p.X - shot->Width / 2);
            EXPECT_EQ(shot->Y, muzzle.Y + p.Y - shot->Height / 2);
            EXPECT_EQ(shot->ShotKind, skBullet);
            EXPECT_FLOAT_EQ(shot->ShotSpeed, 2.0f);
            EXPECT_EQ(shot->ShotDir, 0);
            EXPECT_EQ(shot->Owner.Get(), &p);
        }
    }
    // A timer is compared as it stood when the frame began. Gun 1 holds 50 + 3 * 16 = 98 in frame
    // 4, too little, and 114 in frame 5. Gun 0 holds 96 in frame 7 and 112 in frame 8.
    EXPECT_EQ(shotFrames, (std::vector<int>{5, 8}));   // gun 1 had 50 ms gathered
    // Each round costs 10 points, so two rounds take 1000 down to 980.
    EXPECT_EQ(Form.Score, 980);
    EXPECT_EQ(Plays("50cal"), 2);
    EXPECT_EQ(p.Guns->GunAmmo[0], 99);
    EXPECT_EQ(p.Guns->GunAmmo[1], 99);
}

TEST_F(PlayerTest, HoldingFireWithNoRoundsFiresNothingAndChargesNothing)
{
    Form.LoadoutGunRounds = 0;
    TPlayer& p = Fly();
    PlayerControl(&p, kFire, true);
    const int32_t timer = p.Guns->GunTimer[0];
    for (int i = 0; i < 30; ++i) Frame(16);
    EXPECT_EQ(Count<TTama>(), 0);
    EXPECT_EQ(Form.Score, 1000);
    EXPECT_EQ(Plays("50cal"), 0);
    // The timer goes on gathering all 480 ms, because it is not taken back when no round leaves
    // the gun.
    EXPECT_EQ(p.Guns->GunTimer[0], timer + 30 * 16);
}

TEST_F(PlayerTest, ScoreNeverDropsBelowZero)
{
    // Less than the 10 points that one round costs, so the charge has to stop at 0 and not go to
    // -5.
    Form.Score = 5;
    TPlayer& p = Fly(350, 0);
    // Well past the interval of 100, so the gun fires in the very next frame.
    p.Guns->GunTimer[0] = 200;
    PlayerControl(&p, kFire, true);
    Frame(16);
    EXPECT_EQ(Count<TTama>(), 1);
    EXPECT_EQ(Form.Score, 0);
    // Fire is released so that the hit below is the one thing that could still lower the score.
    PlayerControl(&p, kFire, false);
    EnemyShot(0, p);
    Frame(16);
    EXPECT_EQ(p.HitPoints, 349);
    EXPECT_EQ(Form.Score, 0);
}

TEST_F(PlayerTest, OneHitPerFrameShellTakesTwoBulletOne)
{
    TPlayer& p = Fly(350, 0);
    Frame(16);   // the camera's first move brings the aircraft on screen, where its sounds are heard
    TTama* shell = EnemyShot(2, p);
    TTama* bullet = EnemyShot(0, p);
    Frame(16);
    EXPECT_EQ(p.HitPoints, 348);   // the shell, first in creation order; the pass ends there
    // A hit costs 10 points whatever its damage: the shell took two hit points and the bullet
    // below takes one, at the same price.
    EXPECT_EQ(Form.Score, 990);
    EXPECT_EQ(Plays("kan"), 1);
    (void)shell;
    EXPECT_EQ(Count<TTama>(), 1);
    // The bullet lay on the aircraft as well but was not reached in that frame, so it is still
    // there to hit in the next one.
    EXPECT_EQ(Last<TTama>(), bullet);
    TExplosion* flash = Last<TExplosion>();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->BlastKind, bkHitFlash);
    EXPECT_EQ(flash->Z(), p.Z() + 1);
    EXPECT_EQ(flash->Width, Form.ImageList.Find("explosion_s").Width());

    Frame(16);
    EXPECT_EQ(p.HitPoints, 347);
    EXPECT_EQ(Form.Score, 980);
    EXPECT_EQ(Count<TTama>(), 0);
}

TEST_F(PlayerTest, FriendlyShotsAndProbesDoNotDamage)
{
    TPlayer& p = Fly(350, 0);
    TTama* friendly = EnemyShot(0, p);
    friendly->IsEnemy = 0;
    // Kind 1 does no damage even as an enemy's. Both shots must also stay alive, since a harmless
    // touch does not use them up.
    TTama* probe = EnemyShot(1, p);
    Frame(16);
    EXPECT_EQ(p.HitPoints, 350);
    EXPECT_EQ(Form.Score, 1000);
    EXPECT_FALSE(friendly->IsDead());
    EXPECT_FALSE(probe->IsDead());
    EXPECT_EQ(Plays("kan"), 0);
}

TEST_F(PlayerTest, EvadeClimbsStaysHighAndComesBack)
{
    struct Case { int m; int highFrames; };
    // The climb is counted in frames and the time at the top in milliseconds. The top ends once
    // more than 400 ms have gathered: 26 * 16 = 416, 9 * 50 = 450 because 8 * 50 is just 400, and
    // 5 * 100 = 500.
    for (auto c : {Case{16, 26}, {50, 9}, {100, 5}}) {
        TPlayer& p = Fly(350, 0);
        PlayerControl(&p, kEvade, true);
        EXPECT_EQ(p.FlightState, fsClimbing);
        EXPECT_EQ(p.EvadeTime, 0);

        int climb = 0;
        // The limit of 100 frames ends the loop if the state never changes, and the count below
        // then fails.
        while (p.FlightState == fsClimbing && climb < 100) { Frame(c.m); ++climb; }
        EXPECT_EQ(climb, 26) << c.m;
        EXPECT_EQ(p.FlightState, fsTop);
        // 26 steps of 0.02 on top of 1.0, the same for each frame length.
        EXPECT_NEAR(p.Scale, 1.52f, 1e-4);

        int high = 0;   // frames until StateTime has grown past 400 ms
        while (p.FlightState == fsTop && high < 100) { Frame(c.m); ++high; }
        EXPECT_EQ(high, c.highFrames) << c.m;
        EXPECT_EQ(p.FlightState, fsDescending);

        int down = 0;
        while (p.FlightState == fsDescending && down < 100) { Frame(c.m); ++down; }
        EXPECT_EQ(down, 26) << c.m;
        EXPECT_EQ(p.FlightState, fsLevel);
        EXPECT_LE(p.Scale, 1.0f);
        TearDown();
    }
}

TEST_F(PlayerTest, EvadeRepeatsOnlyAfterFiveSeconds)
{
    TPlayer& p = Fly(350, 0);
    PlayerControl(&p, kEvade, true);
    int frames = 0;
    while (p.FlightState != fsLevel) { Frame(16); ++frames; }
    EXPECT_EQ(frames, 26 + 26 + 26);
    // 78 * 16 = 1248 ms have passed since the key, far less than 5000, so the press below must be
    // refused.
    ASSERT_EQ(p.EvadeTime, frames * 16);
    PlayerControl(&p, kEvade, true);
    EXPECT_EQ(p.FlightState, fsLevel);
    while (p.EvadeTime < 5000) Frame(16);
    // The gathered time goes up in steps of 16 and would reach 5008 after 235 more frames; it is
    // cut to 5000.
    EXPECT_EQ(p.EvadeTime, 5000);
    Frame(16);
    EXPECT_EQ(p.EvadeTime, 5000);   // at most 5000
    PlayerControl(&p, kEvade, true);
    EXPECT_EQ(p.FlightState, fsClimbing);
}

TEST_F(PlayerTest, EvadingAircraftLetsShotsPass)
{
    TPlayer& p = Fly(350, 0);
    PlayerControl(&p, kEvade, true);
    // Three frames lie well inside the climb of 26. The shots are a bullet, a shell and a bullet,
    // so both harmful kinds are tried.
    for (int i = 0; i < 3; ++i) {
        TTama* shot = EnemyShot(i == 1 ? 2 : 0, p);
        Frame(16);
        EXPECT_FALSE(shot->IsDead());
    }
    EXPECT_EQ(p.HitPoints, 350);
    EXPECT_EQ(Form.Score, 1000);
    EXPECT_EQ(Count<TTama>(), 3);
    EXPECT_EQ(Plays("kan"), 0);
}

TEST_F(PlayerTest, EvadingAircraftCannotFireBombOrLaunch)
{
    TPlayer& p = Fly(350, 0);
    // Both timers are past the interval, so it is the evade that holds the guns back and not the
    // waiting time.
    p.Guns->GunTimer[0] = p.Guns->GunTimer[1] = 200;
    PlayerControl(&p, kEvade, true);
    PlayerControl(&p, kFire, true);
    // Ten frames end before the climb does, so each press comes while the aircraft is evading.
    for (int i = 0; i < 10; ++i) {
        Frame(16);
        PlayerControl(&p, kBomb, true);
        PlayerControl(&p, kRocket, true);
    }
    EXPECT_EQ(p.Bombs, 3);
    EXPECT_EQ(p.Rockets, 4);
    EXPECT_EQ(Count<TBomb>(), 0);
    EXPECT_EQ(Count<TRocket>(), 0);
    EXPECT_EQ(Count<TTama>(), 0);
}

TEST_F(PlayerTest, BombsAndRocketsAreCountedAndRunOut)
{
    Form.LoadoutBombs = 1;
    Form.LoadoutRockets = 1;
    TPlayer& p = Fly(350, 0);
    Frame(16);
    // The second round finds nothing left: the counts must stay at 0 and no further sprite may
    // appear.
    for (int i = 0; i < 2; ++i) {
        PlayerControl(&p, kBomb, true);
        PlayerControl(&p, kRocket, true);
    }
    EXPECT_EQ(p.Bombs, 0);
    EXPECT_EQ(p.Rockets, 0);
    EXPECT_EQ(Count<TBomb>(), 1);
    EXPECT_EQ(Count<TRocket>(), 1);
    // The bomb leaves with the speed of the aircraft, 0.3 at full throttle.
    EXPECT_NEAR(Last<TBomb>()->Course.Speed, 0.3, 1e-6);
}

TEST_F(PlayerTest, DamageSmokeBelowTwentyOneHitPoints)
{
    struct Case { int hp; int puffs; };
    // 20 is the highest value that smokes. The puff timer starts again after a puff, so six frames
    // give one in frame 3 and one in frame 6.
    for (auto c : {Case{20, 2}, {21, 0}}) {
        TPlayer& p = Fly(c.hp, 0);
        for (int i = 0; i < 6; ++i) Frame(16);   // 0, 16, 32 > 30: a puff every third frame
        EXPECT_EQ(Count<TSmoke>(), c.puffs) << c.hp;
        (void)p;
        TearDown();
    }
}

TEST_F(PlayerTest, DestructionAndMissionFailedFromTheSeventhFrame)
{
    static const std::string kShotDown = Sjis(u8"撃墜されてしまった。");
    TPlayer& p = Fly(1, 0);
    EnemyShot(0, p);
    // The hit brings the points to 0, but the aircraft stays visible until its next move finds it
    // without hit points.
    Frame(16);
    EXPECT_EQ(p.HitPoints, 0);
    EXPECT_TRUE(p.Visible);

    Frame(16);   // the frame of destruction
    EXPECT_FALSE(p.Visible);
    EXPECT_EQ(p.FlightState, fsDestroyed);
    EXPECT_FALSE(p.Guns);
    EXPECT_EQ(Form.HQMessage, kShotDown);
    EXPECT_EQ(Form.HQMessageAge, 0);
    EXPECT_EQ(Plays("Explosion"), 1);
    // The wreck breaks into one piece for each pattern of its picture.
    EXPECT_EQ(Count<TJIB>(), Form.ImageList.Find("hayabusa_JIB").PatternCount());
    EXPECT_EQ(Form.MissionFailed, 0);

    for (int frame = 1; frame <= 10; ++frame) {
        Frame(16);
        // The mission counts as failed from the seventh frame after the destruction, which leaves
        // time for the explosion to be seen.
        EXPECT_EQ(Form.MissionFailed != 0, frame >= 7) << "frame " << frame << " after";
    }
    // The counter stops at 6 although ten frames have run.
    EXPECT_EQ(p.DeathFrames, 6);
}

// Our choice: a destroyed aircraft does not evade, so nothing reads its released gun table.
TEST_F(PlayerTest, EvadeKeyDoesNothingAfterDestruction)
{
    // With no hit points from the start the aircraft is destroyed in its first move, without a
    // shot.
    TPlayer& p = Fly(0, 0);
    Frame(16);
    ASSERT_EQ(p.FlightState, fsDestroyed);
    // The evade would be ready by its time, so the refusal below comes from the destroyed state.
    ASSERT_EQ(p.EvadeTime, 5000);
    PlayerControl(&p, kEvade, true);
    PlayerControl(&p, kBomb, true);
    EXPECT_EQ(p.FlightState, fsDestroyed);
    EXPECT_EQ(p.Bombs, 3);
    // One more frame has to run without touching the gun table that was given up.
    Frame(16);
    EXPECT_FALSE(p.Guns);
}

TEST_F(PlayerTest, DetectionScanWakesNearEnemiesAndGathersWingmen)
{
    // Moved is switched off so that the sprites stay where they are put while the scan runs.
    auto place = [](TSprite* s, double x, double y) { s->X = x; s->Y = y; s->Moved = false; };
    TPlayer& p = Fly(350, 0);
    auto* nearEnemy = new TFighter(&Form.SpriteEngine);
    nearEnemy->IsEnemy = 1;
    nearEnemy->State = usOnLeg;
    place(nearEnemy, p.X + 400, p.Y);
    auto* farEnemy = new TFighter(&Form.SpriteEngine);
    farEnemy->IsEnemy = 1;
    farEnemy->State = usOnLeg;
    place(farEnemy, p.X + 3000, p.Y);
    auto* busyEnemy = new TFighter(&Form.SpriteEngine);
    busyEnemy->IsEnemy = 1;
    // Much nearer than the first enemy but no longer on its leg, so its state and not its distance
    // keeps it out.
    busyEnemy->State = usLegDone;
    place(busyEnemy, p.X + 100, p.Y);
    auto* wingman = new TFighter(&Form.SpriteEngine);
    wingman->IsEnemy = 0;
    // Far beyond the distance at which the other enemy is ignored: a wingman is gathered however
    // far away it is.
    place(wingman, p.X + 9000, p.Y + 9000);
    auto* lostWingman = new TFighter(&Form.SpriteEngine);
    lostWingman->IsEnemy = 0;
    // It lies right on the aircraft, so being invisible is the reason it gets no slot.
    lostWingman->Visible = false;
    place(lostWingman, p.X, p.Y);
    auto* tank = new TnoFighter(&Form.SpriteEngine);
    tank->IsEnemy = 1;
    place(tank, p.X - 300, p.Y + 300);

    uint32_t seed = 1;   // one whose first number of 60 is 0: the scan runs this frame
    for (;; ++seed) {
        SetRandSeed(seed);
        if (Random(60) == 0) break;
    }
    // The search has used up the first number, so the seed is set again and the frame draws that
    // same 0. This works as long as the scan's draw is the first one in the frame.
    SetRandSeed(seed);
    Frame(16);

    EXPECT_EQ(nearEnemy->State, usAttack);
    EXPECT_EQ(nearEnemy->Target.Get(), &p);
    EXPECT_EQ(farEnemy->State, usOnLeg);
    EXPECT_FALSE(farEnemy->Target);
    EXPECT_EQ(busyEnemy->State, usLegDone);
    EXPECT_EQ(tank->AlertState, asAiming);
    EXPECT_EQ(tank->Target.Get(), &p);
    EXPECT_EQ(p.Formation->Members[0].Get(), wingman);
    // One wingman qualifies, so the next slot must stay empty.
    EXPECT_FALSE(p.Formation->Members[1]);
    EXPECT_TRUE(wingman->HoldsFormationSlot);
    EXPECT_EQ(wingman->FormationX, Round(p.X) - 300);   // slot 0 at heading 0
    EXPECT_EQ(wingman->FormationY, Round(p.Y) - 300);
}

TEST_F(PlayerTest, NoScanWhenTheDrawIsNotZero)
{
    TPlayer& p = Fly(350, 0);
    auto* enemy = new TFighter(&Form.SpriteEngine);
    enemy->IsEnemy = 1;
    enemy->State = usOnLeg;
    // Close enough to be woken if the scan ran, so the unchanged state shows that it did not.
    enemy->X = p.X + 100;
    enemy->Y = p.Y;
    enemy->Moved = false;
    uint32_t seed = 1;
    for (;; ++seed) {
        SetRandSeed(seed);
        if (Random(60) != 0) break;
    }
    SetRandSeed(seed);
    Frame(16);
    EXPECT_EQ(enemy->State, usOnLeg);
}

TEST_F(PlayerTest, EvadeDrawsTheAircraftStretchedAboutItsCentre)
{
    TSurface surface(640, 480);
    Form.SpriteEngine.SetSurface(&surface);
    TPlayer& p = Fly(350, 0);
    Frame(16);

    // A background index the picture does not use, so every drawn pixel shows.
    std::vector<bool> used(256, false);
    for (uint8_t v : p.Image->Picture.Data()) used[v] = true;
    // The first colour index that the picture leaves free. It needs at least one such index.
    const uint8_t ground = static_cast<uint8_t>(std::find(used.begin(), used.end(), false) - used.begin());

    auto drawnBox = [&]() {
        surface.Fill(ground);
        Form.SpriteEngine.Draw();
        // Starts inside out, so the first drawn pixel sets all four sides. If nothing is drawn the
        // width stays negative, which the assertion on the flat picture catches.
        TRect box{640, 480, -1, -1};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (surface.PixelAt(x, y) != ground) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    // One past the last drawn pixel, so that the width is right minus left.
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box;
    };

    const TRect flat = drawnBox();
    ASSERT_GT(flat.Width(), 0);
    // Clear pixels at the edge of the picture can make the drawn box smaller than the sprite, so
    // these are limits and not exact values.
    EXPECT_GE(flat.Left, Trunc(p.WorldX()));
    EXPECT_LE(flat.Right, Trunc(p.WorldX()) + p.Width);

    PlayerControl(&p, kEvade, true);
    while (p.FlightState != fsTop) Frame(16);
    const TRect high = drawnBox();
    const double s = p.Scale, w = p.Width, h = p.Height;
    // Each side moves out by half of the growth. A picture 100 px wide at scale 1.52 grows by 52,
    // so its left edge goes 26 px to the left and its right edge 26 px to the right.
    const TRect want{Round(p.WorldX() + (w - w * s) / 2), Round(p.WorldY() + (h - h * s) / 2),
                     Round(p.WorldX() + w - (w - w * s) / 2), Round(p.WorldY() + h - (h - h * s) / 2)};
    EXPECT_GE(high.Left, want.Left);
    EXPECT_GE(high.Top, want.Top);
    EXPECT_LE(high.Right, want.Right);
    EXPECT_LE(high.Bottom, want.Bottom);
    // A little under the scale of 1.52, which leaves room for rounding and clear edges.
    EXPECT_GT(high.Width(), flat.Width() * 1.4);
    EXPECT_GT(high.Height(), flat.Height() * 1.4);
}

TEST_F(PlayerTest, SoundsAreHeardOnlyNearTheScreen)
{
    struct Case { double x, y; bool heard; };
    // The screen is 640 by 480 with a margin of 300 px on each side, and the limit itself is
    // silent: -300 and 640 + 300 = 940 are not heard, -299 and 939 are. Downwards the limit is 480
    // + 300 = 780.
    for (auto c : {Case{-300, 100, false}, {940, 100, false}, {-299, 100, true}, {939, 100, true},
                   {100, -300, false}, {100, 780, false}, {100, -299, true}, {100, 779, true}, {320, 240, true}}) {
        const int before = Plays("bomb_drop");
        Form.PlaySoundAt("bomb_drop", c.x, c.y);
        EXPECT_EQ(Plays("bomb_drop") - before, c.heard ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(PlayerTest, SoundNameIgnoresCaseAndAMissingWaveIsAnError)
{
    Form.PlaySoundAt("explosion", 0, 0);
    EXPECT_EQ(Plays("Explosion"), 1);
    EXPECT_THROW(Form.PlaySoundAt("no_such_wave", 0, 0), EGameError);
    // The distance is looked at before the name, so an unknown wave raises the error just when it
    // would have been heard.
    EXPECT_NO_THROW(Form.PlaySoundAt("no_such_wave", 2000, 0));   // too far to be looked up
}

TEST_F(PlayerTest, GroundOptionHidesTheMapAtTheNextFrame)
{
    ASSERT_NE(Form.OptionDrawBgd, nullptr);
    auto* map = new TScrollBackground(&Form.SpriteEngine);
    auto* other = new TTama(&Form.SpriteEngine);
    other->Moved = false;
    // The box is read when a frame runs, so the map is still visible straight after the change.
    Form.OptionDrawBgd->Checked = false;
    EXPECT_TRUE(map->Visible);
    Frame(16);
    EXPECT_FALSE(map->Visible);
    // The option hides the map alone and leaves other sprites as they are.
    EXPECT_TRUE(other->Visible);
    Form.OptionDrawBgd->Checked = true;
    Frame(16);
    EXPECT_TRUE(map->Visible);
}

namespace {

// kept: until its first move the aircraft's course direction is 0, so a bomb released before the
// first mission frame flies east; from the first move on it follows the heading.
TEST_F(PlayerTest, ABombBeforeTheFirstMoveFliesEast)
{
    TPlayer& p = Fly(350, 315);
    PlayerControl(&p, 66, true);
    TBomb* early = Last<TBomb>();
    ASSERT_NE(early, nullptr);
    // The aircraft already heads 315 but its course has not taken that over yet.
    EXPECT_DOUBLE_EQ(early->Course.Bearing, 0.0);

    Frame();
    PlayerControl(&p, 66, true);
    TBomb* later = Last<TBomb>();
    // The second bomb has to be a new sprite, as otherwise the bearing of the first would be read
    // again.
    ASSERT_NE(later, early);
    EXPECT_NEAR(later->Course.Bearing, 315 * std::numbers::pi / 180, 1e-9);
    EXPECT_EQ(p.Bombs, 1);
}

}  // namespace

namespace {

// mended: a start point at the end of the 32-bit range (any value a mission file may hold) keeps
// the aircraft's centre and sight inside the range.
TEST_F(PlayerTest, AStartAtTheEndOfTheRangeKeepsTheCentreInRange)
{
    Form.CreatePlayer(StartSetup(350, INT32_MAX - 5, INT32_MAX - 5, 315));
    TPlayer& p = *PlayerSprite;
    Frame();
    // Half the width added to a start 5 px below the top of the range would run over it and turn
    // negative. The centre stops at the largest value instead.
    EXPECT_EQ(p.CenterX, INT32_MAX);
    EXPECT_EQ(p.CenterY, INT32_MAX);
    Form.CreatePlayer(StartSetup(350, INT32_MIN + 5, INT32_MIN + 5, 135));
    TPlayer& q = *PlayerSprite;
    Frame();
    // At the lower end half the width leads back into the range, so the centre lies a little above
    // the smallest value. Both bounds together show that it was neither cut off there nor wrapped
    // round.
    EXPECT_LT(q.CenterX, INT32_MIN + 100);
    EXPECT_GT(q.CenterX, INT32_MIN);
}

}  // namespace
