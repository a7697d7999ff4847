// Shots, bombs and rockets in a real main form and sprite engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Main/MainForm.h"
#include "SpriteClasses/Bomb.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/Player.h"
#include "SpriteClasses/Rocket.h"
#include "SpriteClasses/Tama.h"
#include "platform/headless/Headless.h"
#include "support/TempDir.h"

namespace {

// Collects in the engine's order, sprites of a derived class included, and still finds those
// marked for deletion until the deletion pass has run. The pointers hold until the next Frame,
// which may free the sprites.
template <class T>
std::vector<T*> AllOf(const TSpriteEngine& engine)
{
    std::vector<T*> found;
    for (int32_t i = 0; i < engine.AllCount(); ++i)
        if (auto* s = dynamic_cast<T*>(engine.Items(i))) found.push_back(s);
    return found;
}

class Weapons : public ::testing::Test {
protected:
    Weapons() : Backend(Dir.Str()), Form(Backend)
    {
        // The real pictures are needed, because their sizes decide where blasts are placed and the
        // tests compare against them.
        Form.ImageList.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/img.dat");
        Screen.SetSize(640, 480);
        Form.SpriteEngine.SetSurface(&Screen);
        // A fixed seed makes the random draws of the code under test repeat from run to run.
        SetRandSeed(20261218);
        Form.Score = 0;
    }
    ~Weapons() override
    {
        // Sprites go while the form, the backend and the screen still exist; the members are
        // destroyed only after this body.
        Form.SpriteEngine.Clear();
    }

    TSpriteEngine& Engine() { return Form.SpriteEngine; }

    // One frame of the mission scene's sprite work: move, then the deletion pass.
    void Frame(int32_t moveCount = 16)
    {
        // The order matters: a sprite that ends itself in the move is freed in the deletion pass
        // of the same frame. Raw pointers to it are then dead, which is why the tests follow shots
        // with TSpriteRef, which reads as false once its sprite is gone.
        Engine().Move(moveCount);
        Engine().Dead();
    }

    // A player that stands still (its own move is not under test here).
    TPlayer* Player(int32_t x, int32_t y)
    {
        auto* p = new TPlayer(&Engine());
        p->Moved = false;
        p->X = x;
        p->Y = y;
        PlayerSprite = p;
        return p;
    }

    // The 64 by 64 box is what shots are placed against: at (100, 100) it covers 100 to 163 on
    // both axes. Moved is off, so a change in hit points or fire timer comes from the shot and not
    // from the fighter's own move.
    TFighter* Fighter(int32_t x, int32_t y, uint8_t isEnemy, int32_t hitPoints = 100)
    {
        auto* f = new TFighter(&Engine());
        f->Moved = false;
        f->X = x;
        f->Y = y;
        f->Width = 64;
        f->Height = 64;
        f->IsEnemy = isEnemy;
        f->HitPoints = hitPoints;
        return f;
    }

    TnoFighter* Unit(int32_t x, int32_t y, uint8_t isEnemy, int32_t hitPoints = 100)
    {
        auto* u = new TnoFighter(&Engine());
        u->Moved = false;
        u->X = x;
        u->Y = y;
        u->Width = 64;
        u->Height = 64;
        u->IsEnemy = isEnemy;
        u->HitPoints = hitPoints;
        u->SetZ(0);
        return u;
    }

    // A shot as a shooter makes it: owner, position, kind, speed and direction.
    TTama* Shot(TSprite* owner, uint8_t kind, double x, double y, int32_t dir, float speed = 2.0f)
    {
        // Kinds in these tests are 0 for a bullet, 1 for a sight probe and 2 for a shell. Speed is
        // in pixels per ms, so 2.0 moves 32 pixels in a 16 ms frame; directions are whole degrees,
        // with 90 pointing to larger Y. Target and aim point are left to the caller.
        auto* t = new TTama(&Engine());
        t->Owner = owner;
        t->X = x;
        t->Y = y;
        t->ShotKind = kind;
        t->ShotSpeed = speed;
        t->ShotSpread = 0;
        t->ShotDir = dir;
        return t;
    }

    int Plays(const std::string& wave) const { return Backend.WavesDev.CountOf(wave); }

    TTempDir Dir{"movrak_weapons"};
    THeadlessBackend Backend;
    TMainForm Form;
    TSurface Screen;
};

// ---- Bullets and shells ----

TEST_F(Weapons, PlayerBulletDamageAndScoreByDifficulty)
{
    struct Case { uint8_t difficulty; bool fighter; int32_t damage; int32_t score; };
    // Difficulty 0, 1 and 2 have their own damage, and the values 3 and 200 count as 1. The score
    // does not depend on it: 30 for a fighter, 40 for a unit.
    for (const Case c : { Case{0, true, 10, 30}, {1, true, 5, 30}, {2, true, 2, 30}, {3, true, 5, 30},
                          {200, true, 5, 30}, {0, false, 3, 40}, {1, false, 2, 40}, {2, false, 1, 40},
                          {3, false, 2, 40}, {200, false, 2, 40} }) {
        SCOPED_TRACE(::testing::Message() << "difficulty " << int(c.difficulty) << (c.fighter ? " fighter" : " unit"));
        Engine().Clear();
        Backend.WavesDev.Plays.clear();
        Form.Score = 0;
        Form.Difficulty = c.difficulty;

        TPlayer* player = Player(0, 300);
        TImageSprite* target = c.fighter ? static_cast<TImageSprite*>(Fighter(100, 100, 1))
                                         : static_cast<TImageSprite*>(Unit(100, 100, 1));
        // Different levels, so that the check of the blast's Z, one above the target, expects 11
        // for a fighter and 1 for a unit.
        target->SetZ(c.fighter ? 10 : 0);
        TTama* shot = Shot(player, 0, 110, 120, 0);
        TSpriteRef<TTama> shotRef(shot);
        // Worked out before the frame, since the hit frees the shot: 110 + 2.0 * 16 = 142, inside
        // the target's 100 to 163.
        const double shotX = shot->X + 32, shotY = shot->Y;   // where it is after one 16 ms step at 2.0

        Frame();

        const int32_t hp = c.fighter ? static_cast<TFighter*>(target)->HitPoints : static_cast<TnoFighter*>(target)->HitPoints;
        EXPECT_EQ(hp, 100 - c.damage);
        EXPECT_EQ(Form.Score, c.score);
        EXPECT_EQ(Plays("kan"), 1);
        EXPECT_FALSE(shotRef) << "a damaging hit deletes the shot";

        auto blasts = AllOf<TExplosion>(Engine());
        ASSERT_EQ(blasts.size(), 1u);
        const TPictureItem& flash = Form.ImageList.Find("explosion_s");
        EXPECT_EQ(blasts[0]->BlastKind, bkHitFlash);
        EXPECT_EQ(blasts[0]->Image, &flash);
        EXPECT_EQ(blasts[0]->Width, flash.Width());
        EXPECT_EQ(blasts[0]->Z(), target->Z() + 1);
        const TPictureItem& bullet = Form.ImageList.Find("50cal");
        EXPECT_EQ(blasts[0]->X, shotX + bullet.Width() / 2 - flash.Width() / 2);
        EXPECT_EQ(blasts[0]->Y, shotY + bullet.Height() / 2 - flash.Height() / 2);
    }
}

TEST_F(Weapons, PlayerBulletPassesOverFriendlyUnitsAndFliesOn)
{
    TPlayer* player = Player(0, 300);
    TFighter* friendFighter = Fighter(100, 100, 0);
    TnoFighter* friendUnit = Unit(100, 100, 0);
    TTama* shot = Shot(player, 0, 110, 120, 0);
    TSpriteRef<TTama> shotRef(shot);

    // The first step, to X 142, puts the shot over both friends; the second, to 174, carries it
    // past them.
    Frame();
    Frame();

    EXPECT_EQ(friendFighter->HitPoints, 100);
    EXPECT_EQ(friendUnit->HitPoints, 100);
    EXPECT_EQ(Form.Score, 0);
    EXPECT_EQ(Plays("kan"), 0);
    ASSERT_TRUE(shotRef);
    EXPECT_EQ(shot->X, 110 + 64);
    EXPECT_TRUE(AllOf<TExplosion>(Engine()).empty());
}

TEST_F(Weapons, PlayerBulletTakesOneHitAndEndsThePass)
{
    Form.Difficulty = 0;
    TPlayer* player = Player(0, 300);
    // All three lie in the same place, so the shot overlaps them all. The one made first takes it,
    // and the pass ends there with one score and one sound.
    TFighter* first = Fighter(100, 100, 1);
    TFighter* second = Fighter(100, 100, 1);
    TnoFighter* third = Unit(100, 100, 1);
    Shot(player, 0, 110, 120, 0);

    Frame();

    EXPECT_EQ(first->HitPoints, 90);
    EXPECT_EQ(second->HitPoints, 100);
    EXPECT_EQ(third->HitPoints, 100);
    EXPECT_EQ(Form.Score, 30);
    EXPECT_EQ(Plays("kan"), 1);
    EXPECT_EQ(AllOf<TTama>(Engine()).size(), 0u);
}

TEST_F(Weapons, FriendlyFighterBulletTestsOnlyItsTarget)
{
    Form.Difficulty = 2;
    TFighter* shooter = Fighter(0, 300, 0);
    TFighter* bystander = Fighter(100, 100, 1);   // overlaps the shot but is not its target
    TFighter* target = Fighter(160, 100, 1);
    TTama* shot = Shot(shooter, 0, 110, 120, 0);
    shot->Target = target;

    Frame();   // at X 142: over the bystander only
    EXPECT_EQ(bystander->HitPoints, 100);
    EXPECT_EQ(target->HitPoints, 100);
    EXPECT_TRUE(shot->Target == target);

    Frame();   // at X 174: over both
    EXPECT_EQ(bystander->HitPoints, 100);
    // Difficulty 2 gives 2 points of damage to a fighter, so 100 falls to 98; a friend's hit
    // scores the same 30 as the player's.
    EXPECT_EQ(target->HitPoints, 98);
    EXPECT_EQ(Form.Score, 30);
}

TEST_F(Weapons, ShotWhoseTargetWasDestroyedLosesItAndFliesOn)
{
    for (const bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "target freed" : "target invisible");
        Engine().Clear();
        Form.Score = 0;
        TFighter* shooter = Fighter(0, 300, 0);
        TFighter* target = Fighter(100, 100, 1);
        TTama* shot = Shot(shooter, 0, 110, 120, 0, 0.5f);
        TSpriteRef<TTama> shotRef(shot);
        shot->Target = target;
        target->Visible = false;
        // Dead only marks the sprite; the engine's pass frees it. After that target must not be
        // used, which is why the checks on it below are for the invisible case alone.
        if (freed) { target->Dead(); Engine().Dead(); }

        Frame();

        ASSERT_TRUE(shotRef);
        EXPECT_FALSE(shot->Target) << "the target is dropped";
        EXPECT_EQ(shot->X, 118) << "the shot flies on";
        EXPECT_EQ(Form.Score, 0);
        if (!freed) {
            EXPECT_EQ(target->HitPoints, 100);
            // Still over the target, which shows again: the shot no longer knows it.
            target->Visible = true;
            // At X 126 the shot is still inside the target's 100 to 163, so it is the dropped
            // target that keeps it from a hit.
            Frame();
            EXPECT_EQ(target->HitPoints, 100);
            EXPECT_EQ(Form.Score, 0);
        }
    }
}

TEST_F(Weapons, ShotOfAFreedOwnerIsNotThePlayersWhenThereIsNoPlayer)
{
    // A freed owner reads as no sprite; with no player either, the shot must not pass for the player's.
    TFighter* shooter = Fighter(0, 300, 0);
    TFighter* enemy = Fighter(100, 100, 1);
    TTama* shot = Shot(shooter, 0, 110, 120, 0, 0.5f);
    shooter->Dead();
    Engine().Dead();
    ASSERT_FALSE(shot->Owner);
    ASSERT_EQ(PlayerSprite, nullptr);

    Frame();

    EXPECT_EQ(enemy->HitPoints, 100);
    EXPECT_EQ(Form.Score, 0);
    EXPECT_TRUE(AllOf<TTama>(Engine()).size() == 1u) << "it flies on";
}

TEST_F(Weapons, EnemyShotTestsNothingItself)
{
    TFighter* enemy = Fighter(0, 300, 1);
    TFighter* friendFighter = Fighter(100, 100, 0);
    TTama* shot = Shot(enemy, 0, 110, 120, 0);
    // The target lies under the shot at X 142 and is on the other side, so a test made by the shot
    // itself would show in its hit points.
    shot->Target = friendFighter;

    Frame();

    EXPECT_EQ(shot->IsEnemy, 1) << "side copied from the owner";
    EXPECT_EQ(friendFighter->HitPoints, 100);
    EXPECT_TRUE(shot->Target == friendFighter) << "enemy shots keep their target untouched";
}

TEST_F(Weapons, SideIsCopiedOnlyFromAShooter)
{
    // The side comes from a player, fighter or unit owner; any other owner, or none, leaves it.
    enum Owner { None, Plain, FriendlyFighter, EnemyUnit };
    struct Case { Owner owner; uint8_t given; uint8_t want; };
    // Owners that pass on their side get a shot that starts with the other one, so the copy shows;
    // with a plain sprite or no owner the given value must stay.
    for (const Case c : { Case{None, 1, 1}, {None, 0, 0}, {Plain, 1, 1}, {FriendlyFighter, 1, 0}, {EnemyUnit, 0, 1} }) {
        SCOPED_TRACE(::testing::Message() << "owner " << c.owner << " given " << int(c.given));
        Engine().Clear();
        TSprite* owner = nullptr;
        if (c.owner == Plain) owner = new TSprite(&Engine());
        if (c.owner == FriendlyFighter) owner = Fighter(-500, -500, 0);
        if (c.owner == EnemyUnit) owner = Unit(-500, -500, 1);
        TTama* shot = Shot(owner, 0, 100, 100, 0, 0.0f);
        shot->IsEnemy = c.given;

        Frame();

        ASSERT_TRUE(shot->Started);
        EXPECT_EQ(shot->IsEnemy, c.want);
    }
}

TEST_F(Weapons, FirstMoveSetsUpTheCourse)
{
    TFighter* enemy = Fighter(0, 0, 1);
    TTama* bullet = Shot(enemy, 0, 100, 100, 90, 2.0f);
    TTama* probe = Shot(enemy, 1, 100, 100, 180, 5.0f);
    TnoFighter* gun = Unit(0, 0, 1);
    TTama* shell = Shot(gun, 2, 100, 100, 0, 0.4f);
    shell->SetZ(3);
    shell->AimX = 200;
    shell->AimY = 100;

    Frame();

    EXPECT_TRUE(bullet->Started);
    EXPECT_EQ(bullet->Z(), 9);
    EXPECT_EQ(probe->Z(), 9);
    EXPECT_EQ(shell->Z(), 3) << "a shell keeps its Z";
    EXPECT_EQ(bullet->IsEnemy, 1);
    EXPECT_EQ(shell->IsEnemy, 1);
    EXPECT_EQ(bullet->Course.Mode, cmFixed);
    EXPECT_EQ(shell->Course.Mode, cmPass);
    EXPECT_EQ(bullet->X, 100);
    EXPECT_EQ(bullet->Y, 132);
    EXPECT_EQ(probe->X, 20);
    EXPECT_EQ(shell->X, 106);
    EXPECT_EQ(bullet->Age, 16);
}

TEST_F(Weapons, ShotLifetimesByKind)
{
    // Deleted on the first move at which the age already exceeds the limit (16 ms frames).
    struct Case { uint8_t kind; int framesAlive; };
    // The age grows by 16 at each move and is tested before it grows. Bullets and probes pass the
    // 16th move at 240 and go on the 17th at 256; a shell passes its 63rd at 992 and goes on the
    // 64th at 1008.
    for (const Case c : { Case{0, 16}, {1, 16}, {2, 63} }) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind));
        Engine().Clear();
        TFighter* owner = Fighter(-500, -500, 1);
        TTama* shot = Shot(owner, c.kind, 0, 0, 0, 0.1f);
        shot->AimX = 100;
        TSpriteRef<TTama> ref(shot);
        for (int i = 0; i < c.framesAlive; ++i) Frame();
        ASSERT_TRUE(ref);
        Frame();
        EXPECT_FALSE(ref);
    }
}

TEST_F(Weapons, ShellFliesThroughItsAimPointAndEndsAfter1000ms)
{
    TnoFighter* gun = Unit(-500, -500, 1);
    TTama* shell = Shot(gun, 2, 0, 0, 0, 0.4f);
    shell->AimX = 100;
    shell->AimY = 50;
    TSpriteRef<TTama> ref(shell);

    bool nearAim = false;
    int frames = 0;
    double lastX = 0, lastY = 0;
    while (ref) {
        // Read before each frame, because the shell is freed by the last one. Steps are about 6
        // pixels, so it need not land on the aim point, and 3 pixels on either side count as
        // passing.
        lastX = shell->X;
        lastY = shell->Y;
        if (std::abs(shell->X - 100) <= 3 && std::abs(shell->Y - 50) <= 3) nearAim = true;
        Frame();
        ++frames;
    }
    EXPECT_TRUE(nearAim) << "passes the aim point";
    EXPECT_GT(lastX, 300) << "and flies on beyond it";
    EXPECT_NEAR(lastY, lastX / 2, 3) << "on the line through the aim point";
    EXPECT_EQ(frames, 64) << "gone on the first move past 1000 ms";
}

// ---- Sight probes ----

TEST_F(Weapons, ProbeIsNeverDrawn)
{
    const TPictureItem& cross = Form.ImageList.Find("cross");
    auto inkIn = [&](int x, int y) {
        // Counts pixels that differ from the colour the screen is filled with. That is the
        // picture's transparent colour, so pixels left out of the drawing don't count.
        int ink = 0;
        for (int j = y; j < y + cross.Height(); ++j)
            for (int i = x; i < x + cross.Width(); ++i)
                if (Screen.PixelAt(i, j) != cross.TransparentColor) ++ink;
        return ink;
    };
    TFighter* owner = Fighter(400, 400, 0);
    TTama* probe = Shot(owner, 1, 100, 100, 0, 5.0f);
    probe->SetImage("cross");
    TTama* bullet = Shot(owner, 0, 200, 100, 0, 5.0f);
    bullet->SetImage("cross");

    Screen.Fill(cross.TransparentColor);
    Engine().Draw();

    EXPECT_EQ(inkIn(100, 100), 0);
    EXPECT_GT(inkIn(200, 100), 0) << "the same picture as a bullet is drawn";
}

TEST_F(Weapons, ProbeGoesWhenItsOwnerGoes)
{
    for (const bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "owner freed" : "owner invisible");
        Engine().Clear();
        TFighter* owner = Fighter(400, 400, 0);
        TTama* probe = Shot(owner, 1, 0, 0, 0, 0.1f);
        TSpriteRef<TTama> ref(probe);
        Frame();
        ASSERT_TRUE(ref);
        owner->Visible = false;
        if (freed) { owner->Dead(); Engine().Dead(); }
        Frame();
        EXPECT_FALSE(ref);
    }
}

TEST_F(Weapons, ProbeMakesItsOwnerFireAndStays)
{
    TFighter* owner = Fighter(0, 300, 0);
    owner->FireTimer = 250;
    TFighter* target = Fighter(100, 100, 1);
    TTama* probe = Shot(owner, 1, 110, 120, 0, 1.0f);
    probe->Target = target;
    TSpriteRef<TTama> ref(probe);

    Frame();

    EXPECT_TRUE(owner->Firing);
    EXPECT_EQ(owner->FireTimer, 0);
    EXPECT_TRUE(ref) << "the probe stays";
    EXPECT_EQ(target->HitPoints, 100);
    EXPECT_EQ(Form.Score, 0);
    EXPECT_EQ(Plays("kan"), 0);
}

TEST_F(Weapons, PlayerProbeOnAFriendDoesNothing)
{
    TPlayer* player = Player(0, 300);
    TFighter* friendFighter = Fighter(100, 100, 0);
    friendFighter->FireTimer = 77;
    TTama* probe = Shot(player, 1, 110, 120, 0, 1.0f);
    TSpriteRef<TTama> ref(probe);

    Frame();

    EXPECT_FALSE(friendFighter->Firing);
    EXPECT_EQ(friendFighter->FireTimer, 77);
    EXPECT_TRUE(ref);
}

TEST_F(Weapons, ProbeWhoseOwnerIsGoneTouchesAnEnemySafely)
{
    // mended: the probe's owner is looked up as a fighter that still exists before it is told to fire.
    TFighter* owner = Fighter(0, 300, 0);
    TFighter* target = Fighter(100, 100, 1);
    TTama* probe = Shot(owner, 1, 110, 120, 0, 1.0f);
    probe->Target = target;
    TSpriteRef<TTama> ref(probe);
    // The first frame shows that the probe works while its owner lives; without it the checks
    // after the owner's end would say little.
    Frame();
    ASSERT_TRUE(owner->Firing);

    owner->Dead();
    Engine().Dead();
    target->FireTimer = 55;

    Frame();

    EXPECT_FALSE(ref) << "the probe goes with its owner";
    EXPECT_EQ(target->HitPoints, 100);
    EXPECT_EQ(target->FireTimer, 55);
    EXPECT_FALSE(target->Firing);
}

// ---- Rockets ----

TEST_F(Weapons, RocketStrikesFriendsAndFoesAlike)
{
    struct Case { bool fighter; uint8_t isEnemy; int32_t strike; int32_t blast; };
    // The side makes no difference: the strike costs a fighter 10 and a unit 30, the blast 40
    // more, so 100 falls to 50 or 30. The score is 100 for the strike and 40 for the blast, for
    // friends too.
    for (const Case c : { Case{true, 0, 10, 40}, {false, 0, 30, 40}, {true, 1, 10, 40}, {false, 1, 30, 40} }) {
        SCOPED_TRACE(::testing::Message() << (c.fighter ? "fighter" : "unit") << " side " << int(c.isEnemy));
        Engine().Clear();
        Backend.WavesDev.Plays.clear();
        Form.Score = 0;
        Form.Difficulty = 1;
        TPlayer* player = Player(100, 100);
        const int32_t playerHp = player->HitPoints;
        TImageSprite* target = c.fighter ? static_cast<TImageSprite*>(Fighter(100, 100, c.isEnemy))
                                         : static_cast<TImageSprite*>(Unit(100, 100, c.isEnemy));
        auto hp = [&] { return c.fighter ? static_cast<TFighter*>(target)->HitPoints : static_cast<TnoFighter*>(target)->HitPoints; };
        TRocket* rocket = LaunchRocket(player, 0);
        TSpriteRef<TRocket> ref(rocket);
        EXPECT_EQ(Plays("bazooka"), 1);
        EXPECT_FALSE(rocket->Visible);

        Frame();

        EXPECT_EQ(hp(), 100 - c.strike);
        EXPECT_EQ(Form.Score, 100);
        EXPECT_FALSE(ref) << "bursts in the same move";
        auto blasts = AllOf<TExplosion>(Engine());
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(blasts[0]->BlastKind, bkShell);
        EXPECT_EQ(blasts[0]->Z(), 11);

        Frame();   // the rocket blast then damages what it covers

        EXPECT_EQ(hp(), 100 - c.strike - c.blast);
        EXPECT_EQ(Form.Score, 140);
        EXPECT_EQ(player->HitPoints, playerHp) << "the player is never struck";
        EXPECT_EQ(Plays("Explosion"), 1);
    }
}

TEST_F(Weapons, RocketThatStrikesNothingBurstsPast1000ms)
{
    TPlayer* player = Player(100, 100);
    TRocket* rocket = LaunchRocket(player, 0);
    TSpriteRef<TRocket> ref(rocket);
    const double startX = rocket->X;

    for (int i = 0; i < 63; ++i) Frame();
    ASSERT_TRUE(ref);
    EXPECT_TRUE(AllOf<TExplosion>(Engine()).empty());
    // Taken before the last move, which frees the rocket. The check below adds 11 for that move:
    // 63 steps of 11 pixels are 693, and 704 in all.
    const double flown = rocket->X - startX;

    Frame();   // age 1008 at this move

    EXPECT_FALSE(ref);
    auto blasts = AllOf<TExplosion>(Engine());
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0]->BlastKind, bkShell);
    EXPECT_EQ(blasts[0]->Z(), 11);
    EXPECT_NEAR(flown + 11, 700, 10) << "about 700 pixels";
}

TEST_F(Weapons, RocketTrailsSmokeEverySecondFrame)
{
    TPlayer* player = Player(100, 100);
    LaunchRocket(player, 0);
    const TPictureItem& trail = Form.ImageList.Find("rocket_smoke");

    std::vector<size_t> puffs;
    for (int i = 0; i < 6; ++i) {
        Frame();
        puffs.push_back(AllOf<TSmoke>(Engine()).size());
    }
    // Puffs come on the even frames, and none has faded by the sixth.
    EXPECT_EQ(puffs, (std::vector<size_t>{0, 1, 1, 2, 2, 3}));
    for (TSmoke* puff : AllOf<TSmoke>(Engine())) {
        EXPECT_EQ(puff->Image, &trail);
        EXPECT_EQ(puff->Z(), 8);
        EXPECT_EQ(puff->Course.Speed, 0.05);
        // The rocket heads for 0 degrees, so its smoke drifts back at about 180; the spread covers
        // the 20 whole degrees from 170 to 189.
        EXPECT_GE(puff->Direction, 170);
        EXPECT_LE(puff->Direction, 189);
    }
}

// ---- Bombs ----

// The step is rounded every frame, on each axis: at half throttle the bomb bursts well short of
// half as far, the shorter the more diagonal its heading.
TEST_F(Weapons, BombAtHalfThrottleBurstsShortOfHalfAsFar)
{
    auto burstDistance = [&](double speed, double dir) {
        Engine().Clear();
        Backend.WavesDev.Plays.clear();
        TPlayer* carrier = Player(100, 100);
        TBomb* bomb = ReleaseBomb(carrier, speed, dir);
        EXPECT_EQ(Plays("bomb_drop"), 1);
        EXPECT_EQ(bomb->Z(), 9);
        // Measured from centre to centre, so the sizes of the bomb and the blast don't enter.
        // Taken now because the bomb is freed when it bursts.
        const double startX = bomb->X + bomb->Width / 2, startY = bomb->Y + bomb->Height / 2;
        TSpriteRef<TBomb> ref(bomb);
        int frames = 0;
        while (ref && frames < 200) { Frame(); ++frames; }
        EXPECT_EQ(frames, 95) << "bursts on the first move past 1500 ms";
        auto blasts = AllOf<TExplosion>(Engine());
        EXPECT_EQ(blasts.size(), 1u);
        // ASSERT macros return without a value, which a lambda returning double can't do, so the
        // empty case leaves by hand.
        if (blasts.empty()) return 0.0;
        EXPECT_EQ(blasts[0]->BlastKind, bkBomb);
        EXPECT_EQ(blasts[0]->Z(), 1);
        return std::hypot(blasts[0]->X + blasts[0]->Width / 2 - startX, blasts[0]->Y + blasts[0]->Height / 2 - startY);
    };
    // 16 ms frames: 5 px a step at full throttle, 2 at half; at 315 degrees 4 and 1 on each axis.
    struct Case { int heading; double full, ratio; };
    // The figures fit a step rounded first as a whole and then on each axis: 0.3 * 16 = 4.8 gives
    // 5, and half of it, 2.4, gives 2. At 315 degrees 5 * 0.707 = 3.5 gives 4 and 2 * 0.707 = 1.4
    // gives 1. Over 95 moves that is 475 and 190 straight ahead, a ratio of 0.4, and 380 against
    // 95 on each axis, 537 and 134 in length, a ratio of 0.25.
    for (const Case& c : {Case{0, 475, 0.4}, Case{315, 537, 0.25}}) {
        const double dir = c.heading * std::numbers::pi / 180;
        const double full = burstDistance(0.3f * 1.0f, dir);
        const double half = burstDistance(0.3f * 0.5f, dir);
        EXPECT_NEAR(full, c.full, 1) << c.heading << " degrees";
        EXPECT_NEAR(half / full, c.ratio, 0.01) << c.heading << " degrees";
    }
}

TEST_F(Weapons, BombStrikesNothingOnItsWay)
{
    TPlayer* carrier = Player(100, 100);
    // The enemy stands where the carrier is, so a bomb that tested for hits on its way would
    // strike in the first frame.
    TFighter* enemy = Fighter(100, 100, 1);
    TBomb* bomb = ReleaseBomb(carrier, 0.3, 0);
    TSpriteRef<TBomb> ref(bomb);

    Frame();

    EXPECT_TRUE(ref);
    EXPECT_EQ(enemy->HitPoints, 100);
    EXPECT_EQ(Form.Score, 0);
}

} // namespace

namespace {

// kept: a destroyed aircraft stays in collisions while it waits invisible for its deletion, so
// shots still strike and score on the wreck.
TEST_F(Weapons, AnInvisibleWreckIsStillStruckUntilItIsDeleted)
{
    Form.Difficulty = 0;
    TPlayer* player = Player(0, 300);
    TFighter* wreck = Fighter(100, 100, 1);
    // Only hidden, not marked by Dead, so it stays through the frame. A friend's shot gives up an
    // invisible target, but the player's bullet has no target set here and strikes what it covers:
    // 100 - 10 = 90.
    wreck->Visible = false;
    Shot(player, 0, 110, 120, 0);

    Frame();

    EXPECT_EQ(wreck->HitPoints, 90);
    EXPECT_EQ(Form.Score, 30);
    EXPECT_EQ(Plays("kan"), 1);
}

}  // namespace
