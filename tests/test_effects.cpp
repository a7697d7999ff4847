// Blasts, smoke puffs and debris fragments in a real main form and sprite engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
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
#include "platform/headless/Headless.h"
#include "support/TempDir.h"

namespace {

// Collects the sprites whose dynamic type is T or derives from it, in the engine's own order. The
// debris test relies on that order to match fragment i with pattern i. The pointers do not own
// anything and go stale once the engine frees a sprite.
template <class T>
std::vector<T*> AllOf(const TSpriteEngine& engine)
{
    std::vector<T*> found;
    for (int32_t i = 0; i < engine.AllCount(); ++i)
        if (auto* s = dynamic_cast<T*>(engine.Items(i))) found.push_back(s);
    return found;
}

class Effects : public ::testing::Test {
protected:
    // Dir must exist before Backend and Backend before Form, because each is passed to the
    // constructor of the next. The declaration order of the members below decides this, so keep it
    // when adding a member.
    Effects() : Backend(Dir.Str()), Form(Backend)
    {
        Form.ImageList.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/img.dat");
        Screen.SetSize(640, 480);
        Form.SpriteEngine.SetSurface(&Screen);
        // A fixed seed makes the random draws repeat from run to run. Tests that predict draws set
        // their own seed again.
        SetRandSeed(4242);
        Form.Score = 0;
    }
    ~Effects() override
    {
        // The sprites are freed here, in the destructor body, while the form, its image list and
        // the surface still exist. Screen is declared last and is therefore destroyed first.
        Form.SpriteEngine.Clear();
    }

    TSpriteEngine& Engine() { return Form.SpriteEngine; }

    // One game step: Move lets the sprites act and Dead then frees those that finished. A
    // TSpriteRef to a finished sprite therefore reads false after the call, while a raw pointer to
    // it dangles.
    void Frame(int32_t moveCount = 16)
    {
        Engine().Move(moveCount);
        Engine().Dead();
    }

    // Makes a 64 by 64 fighter at rest. The engine takes ownership through the constructor, so
    // callers keep a plain pointer and must not delete it.
    TFighter* Fighter(int32_t x, int32_t y, uint8_t isEnemy, int32_t hitPoints = 500)
    {
        auto* f = new TFighter(&Engine());
        f->Moved = false;   // its own move is not under test
        f->X = x;
        f->Y = y;
        f->Width = 64;
        f->Height = 64;
        f->IsEnemy = isEnemy;
        f->HitPoints = hitPoints;
        return f;
    }

    // Same as Fighter, but for a unit whose height layer matters: the blast tests use z 0 for a
    // unit on the ground and z 10 for one that a kind 1 blast passes over.
    TnoFighter* Unit(int32_t x, int32_t y, uint8_t isEnemy, int32_t z, int32_t hitPoints = 500)
    {
        auto* u = new TnoFighter(&Engine());
        u->Moved = false;
        u->X = x;
        u->Y = y;
        u->Width = 64;
        u->Height = 64;
        u->IsEnemy = isEnemy;
        u->HitPoints = hitPoints;
        u->SetZ(z);
        return u;
    }

    // A picture cut into a grid of patterns, added to the form's image list.
    TPictureItem& GridImage(const std::string& name, int across, int down, int size)
    {
        TPictureItem& item = Form.ImageList.Add();
        item.Name = name;
        // The picture is exactly as large as the grid, so the pattern count is across times down:
        // 4 by 3 at size 12 gives a 48 by 36 picture with 12 patterns.
        item.Picture.SetSize(across * size, down * size);
        item.PatternWidth = size;
        item.PatternHeight = size;
        return item;
    }

    int Plays(const std::string& wave) const { return Backend.WavesDev.CountOf(wave); }

    TTempDir Dir{"movrak_effects"};
    THeadlessBackend Backend;
    TMainForm Form;
    TSurface Screen;
};

// ---- Blasts ----

TEST_F(Effects, BlastDamagesByKindAndVictim)
{
    enum Victim { Fighter_, UnitOnGround, UnitAtZ10 };
    // The table covers three kinds of blast. Kind 0 harms nobody, kind 1 takes 200 from a ground
    // unit of either side but spares fighters and units at z 10, and kind 2 takes 40 from all
    // three victims.
    struct Case { uint8_t kind; Victim victim; uint8_t isEnemy; int32_t damage; };
    for (const Case c : { Case{0, Fighter_, 1, 0}, {0, UnitOnGround, 1, 0}, {0, UnitAtZ10, 1, 0},
                          {1, Fighter_, 1, 0}, {1, UnitOnGround, 1, 200}, {1, UnitOnGround, 0, 200},
                          {1, UnitAtZ10, 1, 0}, {2, Fighter_, 1, 40}, {2, Fighter_, 0, 40},
                          {2, UnitOnGround, 1, 40}, {2, UnitAtZ10, 0, 40} }) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " victim " << c.victim << " side " << int(c.isEnemy));
        Engine().Clear();
        // Both branches are cast to the common base because the conditional operator needs one
        // type. The lambda below casts back, using the same test on c.victim, to reach HitPoints.
        TImageSprite* victim = c.victim == Fighter_ ? static_cast<TImageSprite*>(Fighter(100, 100, c.isEnemy))
                                                    : static_cast<TImageSprite*>(Unit(100, 100, c.isEnemy, c.victim == UnitAtZ10 ? 10 : 0));
        auto hp = [&] { return c.victim == Fighter_ ? static_cast<TFighter*>(victim)->HitPoints : static_cast<TnoFighter*>(victim)->HitPoints; };
        CreateBlast(&Engine(), c.kind, nullptr, *victim, 8);

        // One frame is enough, since a blast deals its damage on its first move.
        Frame();

        EXPECT_EQ(hp(), 500 - c.damage);
    }
}

TEST_F(Effects, BlastScoresAndSoundsOnceAlsoWhenNothingIsHit)
{
    struct Case { uint8_t kind; int32_t score; int baku; int explosion; };
    for (const Case c : { Case{0, 0, 0, 0}, {1, 200, 1, 0}, {2, 40, 0, 1} }) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind));
        Engine().Clear();
        // The play counts add up over the whole test, so they are emptied for each case.
        Backend.WavesDev.Plays.clear();
        Form.Score = 1000;
        // A plain sprite only supplies the place of the blast. It is neither a fighter nor a unit,
        // so the blast finds no victim and the score must come from the blast itself.
        auto* marker = new TSprite(&Engine());
        marker->X = 300;
        marker->Y = 200;
        TExplosion* blast = CreateBlast(&Engine(), c.kind, nullptr, *marker, 8);

        // Five frames give an age of 80, well below the life time of 400. The blast still exists
        // when DamageDone is read, and four further moves have had the chance to score or sound
        // again.
        for (int i = 0; i < 5; ++i) Frame();

        EXPECT_EQ(Form.Score, 1000 + c.score);
        EXPECT_EQ(blast->DamageDone, 1);
        EXPECT_EQ(Plays("baku"), c.baku);
        EXPECT_EQ(Plays("Explosion"), c.explosion);
    }
}

TEST_F(Effects, BlastDamagesOnItsFirstMoveOnly)
{
    // This fighter starts 300 pixels to the right of the other, outside the blast when it deals
    // its damage.
    TFighter* late = Fighter(400, 100, 1);
    TFighter* early = Fighter(100, 100, 1);
    CreateBlast(&Engine(), 2, nullptr, *early, 11);

    Frame();
    EXPECT_EQ(early->HitPoints, 460);
    EXPECT_EQ(late->HitPoints, 500);

    late->X = early->X;   // moves into the blast afterwards
    // The age is now 96 of 400 at the end, so the blast is still there with both fighters inside
    // it. Unchanged hit points therefore show that it is spent, not that it is gone.
    for (int i = 0; i < 5; ++i) Frame();

    EXPECT_EQ(early->HitPoints, 460);
    EXPECT_EQ(late->HitPoints, 500);
    EXPECT_EQ(Form.Score, 40);
    EXPECT_EQ(Plays("Explosion"), 1);
}

TEST_F(Effects, BlastOverlapUsesTheCornerTest)
{
    // kept: a victim that crosses the blast like a plus sign, holding none of its corners, is spared.
    const TPictureItem& image = Form.ImageList.Find("Explosion");
    auto* marker = new TSprite(&Engine());
    marker->X = 200;
    marker->Y = 200;
    TExplosion* blast = CreateBlast(&Engine(), 2, nullptr, *marker, 11);
    // The victims below are shaped from the image size. With a width under 5 the second one would
    // get no positive width.
    ASSERT_GE(image.Width(), 8);
    const int32_t left = Trunc(blast->X), top = Trunc(blast->Y);
    // Spans the blast from 10 pixels left of it to 10 pixels right, but starts 2 pixels below its
    // top and ends 2 above its bottom. It overlaps the middle yet contains none of the four
    // corners.
    TFighter* across = Fighter(left - 10, top + 2, 1);
    across->Width = image.Width() + 20;
    across->Height = image.Height() - 4;
    // The same shape turned upright: taller than the blast, but 2 pixels narrower on either side.
    TFighter* down = Fighter(left + 2, top - 10, 1);
    down->Width = image.Width() - 4;
    down->Height = image.Height() + 20;
    // Reaches from 10 pixels before the blast's top left corner to 10 pixels past it, so that
    // corner lies inside.
    TFighter* corner = Fighter(left - 10, top - 10, 1);
    corner->Width = 20;
    corner->Height = 20;

    Frame();

    EXPECT_EQ(across->HitPoints, 500);
    EXPECT_EQ(down->HitPoints, 500);
    EXPECT_EQ(corner->HitPoints, 460) << "a victim holding a corner of the blast is hit";
}

TEST_F(Effects, BlastLastsUntilItsAgePasses400)
{
    auto* marker = new TSprite(&Engine());
    TExplosion* blast = CreateBlast(&Engine(), 0, nullptr, *marker, 8);
    TSpriteRef<TExplosion> ref(blast);
    EXPECT_EQ(blast->LifeTime, 400);
    EXPECT_EQ(blast->Z(), 8);

    // A move tests the age gathered by the moves before it. The 26th sees 25 * 16 = 400, which
    // does not pass 400, and the 27th sees 416. By then the animation position would be 26 * 16 *
    // 0.012 = 4.992 if no last frame held it back.
    for (int i = 0; i < 26; ++i) Frame();
    // Must stop the test on failure, because the next check reads through the raw pointer.
    ASSERT_TRUE(ref);
    // The animation does not loop: it stops on its last frame.
    EXPECT_DOUBLE_EQ(blast->AnimPos, std::min<double>(blast->AnimCount - 1, 26 * 16 * 0.012));
    Frame();   // age 416 at this move
    EXPECT_FALSE(ref);
}

TEST_F(Effects, CreateBlastReplacesTheImageButNotTheFrameCount)
{
    const TPictureItem& big = Form.ImageList.Find("Explosion");
    const TPictureItem& flash = Form.ImageList.Find("explosion_s");
    auto* marker = new TSprite(&Engine());
    marker->X = 100;
    marker->Y = 50;
    marker->Width = 30;
    marker->Height = 20;

    // With a null image name the blast keeps the "Explosion" picture. It is centred on the marker:
    // the middle is 100 + 30 / 2 = 115 across, and half the image width is taken off that.
    TExplosion* plain = CreateBlast(&Engine(), 2, nullptr, *marker, 11);
    EXPECT_EQ(plain->Image, &big);
    EXPECT_EQ(plain->Width, big.Width());
    EXPECT_EQ(plain->AnimCount, big.PatternCount());
    EXPECT_DOUBLE_EQ(plain->AnimSpeed, 0.012);
    EXPECT_FALSE(plain->AnimLooped);
    EXPECT_EQ(plain->X, 100 + 15 - big.Width() / 2);
    EXPECT_EQ(plain->Z(), 11);

    // A given image name swaps the picture and the size, and the blast is centred by the new size.
    // The frame count stays that of "Explosion".
    TExplosion* small = CreateBlast(&Engine(), 0, "explosion_s", *marker, 4);
    EXPECT_EQ(small->Image, &flash);
    EXPECT_EQ(small->Width, flash.Width());
    EXPECT_EQ(small->Height, flash.Height());
    EXPECT_EQ(small->AnimCount, big.PatternCount());
    // This guards the data file: with the frame count kept, a flash with fewer patterns would be
    // asked for patterns it does not have.
    EXPECT_GE(flash.PatternCount(), big.PatternCount()) << "the flash holds at least as many patterns";
    EXPECT_EQ(small->X, 100 + 15 - flash.Width() / 2);
    EXPECT_EQ(small->Y, 50 + 10 - flash.Height() / 2);
    EXPECT_EQ(small->Z(), 4);
}

TEST_F(Effects, BombBlastSparesAUnitAtZ10)
{
    auto* carrier = new TSprite(&Engine());
    carrier->X = 100;
    carrier->Y = 100;
    // Both units wait at the origin, away from the bomb, while it falls. They differ in z alone.
    TnoFighter* bomber = Unit(0, 0, 1, 10);
    TnoFighter* tank = Unit(0, 0, 1, 0);
    TBomb* bomb = ReleaseBomb(carrier, 0, 0);
    TSpriteRef<TBomb> ref(bomb);
    int frames = 0;
    // The limit of 200 frames ends the loop even if the bomb does not burst; the count of blasts
    // then fails the test.
    while (ref && frames < 200) { Frame(); ++frames; }
    auto blasts = AllOf<TExplosion>(Engine());
    ASSERT_EQ(blasts.size(), 1u);
    // The bomb's last frame created the blast, and its first move comes with the next frame.
    // Sharing its top left corner puts that corner inside both units, which satisfies the corner
    // test.
    bomber->X = tank->X = blasts[0]->X;   // both right under the burst before it acts
    bomber->Y = tank->Y = blasts[0]->Y;

    Frame();

    EXPECT_EQ(bomber->HitPoints, 500);
    EXPECT_EQ(tank->HitPoints, 300);
    EXPECT_EQ(Plays("baku"), 1);
}

// ---- Debris ----

TEST_F(Effects, DebrisGivesOneFragmentPerPatternAtItsPlace)
{
    TPictureItem& pieces = GridImage("TestTank_JIB", 4, 3, 12);
    ASSERT_EQ(pieces.PatternCount(), 12);
    SetRandSeed(777);
    struct Speeds { float x, y; };
    std::vector<Speeds> expected;
    // Replays the draws of SpawnDebris for each fragment. The upward speed takes one draw, plus a
    // second if the first was 0, and the sideways speed takes two. A fragment thus uses three or
    // four numbers, and any change of order shifts all later fragments.
    for (int i = 0; i < 12; ++i) {
        Speeds s{};
        s.y = Random(2) == 0 ? static_cast<float>(-(Random(12) / 8.0)) : 0.0f;
        s.x = Random(2) == 0 ? static_cast<float>(Random(9) / 10.0) : static_cast<float>(-(Random(9) / 10.0));
        expected.push_back(s);
    }
    // The seed after the replay is kept to show that SpawnDebris draws exactly as many numbers,
    // not just the same first ones.
    const uint32_t after = RandSeed();

    SetRandSeed(777);
    // The name differs from "TestTank_JIB" in case, so this also checks that the image lookup
    // ignores case.
    SpawnDebris(&Engine(), "testtank_jib", 200, 150);
    EXPECT_EQ(RandSeed(), after) << "the same draws in the same order";

    auto jibs = AllOf<TJIB>(Engine());
    ASSERT_EQ(jibs.size(), 12u);
    bool someUp = false, someLeft = false, someRight = false;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(::testing::Message() << "fragment " << i);
        const TJIB* jib = jibs[static_cast<size_t>(i)];
        const TRect r = pieces.PatternRect(i);
        EXPECT_EQ(jib->Image, &pieces);
        // The animation position picks the pattern, so every fragment shows its own piece of the
        // picture.
        EXPECT_EQ(jib->AnimPos, i);
        EXPECT_EQ(jib->AnimCount, 12);
        EXPECT_EQ(jib->X, 200 + r.Left);
        EXPECT_EQ(jib->Y, 150 + r.Top);
        // The same place worked out from the grid: fragment 6 is in column 2 and row 1, at 200 +
        // 24 and 150 + 12.
        EXPECT_EQ(jib->X, 200 + (i % 4) * 12);
        EXPECT_EQ(jib->Y, 150 + (i / 4) * 12);
        EXPECT_EQ(jib->Width, 12);
        EXPECT_EQ(jib->Z(), 1);
        EXPECT_FALSE(jib->Collisioned);
        EXPECT_FLOAT_EQ(jib->AccelY, 0.7f);
        EXPECT_EQ(jib->SpeedX, expected[static_cast<size_t>(i)].x);
        EXPECT_EQ(jib->SpeedY, expected[static_cast<size_t>(i)].y);
        EXPECT_LE(jib->SpeedY, 0.0f);
        // The largest upward draw is 11, and 11 / 8 = 1.375. Sideways the largest is 8 / 10 = 0.8.
        EXPECT_GE(jib->SpeedY, -1.375f);
        EXPECT_LE(std::abs(jib->SpeedX), 0.8f);
        someUp |= jib->SpeedY < 0;
        someLeft |= jib->SpeedX < 0;
        someRight |= jib->SpeedX > 0;
    }
    EXPECT_TRUE(someUp && someLeft && someRight) << "they burst up and to both sides";
}

TEST_F(Effects, DebrisOfAnEmptyOrMissingImage)
{
    TPictureItem& empty = Form.ImageList.Add();
    empty.Name = "Nothing_JIB";
    // An added image without a picture has no patterns, so no fragment is made and nothing is
    // thrown. An unknown name throws before any sprite is added.
    SpawnDebris(&Engine(), "Nothing_JIB", 0, 0);
    EXPECT_EQ(Engine().AllCount(), 0);
    EXPECT_THROW(SpawnDebris(&Engine(), "NoSuchUnit_JIB", 0, 0), EGameError);
    EXPECT_EQ(Engine().AllCount(), 0);
}

TEST_F(Effects, FragmentFallsAndLeavesAtThreeEdges)
{
    GridImage("Chip_JIB", 1, 1, 10);
    // Start, speeds and engine scroll, then the place wanted after 16 ms. Places come out as whole
    // pixels: 630 + 0.8 * 16 = 642.8 becomes 643. On the left the width of 10 counts: at -13 the
    // right edge is -3 and the fragment goes, at -8 it is 2 and it stays.
    struct Case { double x, y; float speedX, speedY; double engineX; double wantX, wantY; bool gone; };
    for (const Case c : { Case{100, 100, 0.5f, -1.0f, 0, 108, 84, false},
                          {100, 100, -0.25f, 0.0f, 0, 96, 100, false},
                          {630, 100, 0.8f, 0.0f, 0, 643, 100, true},     // off the right
                          {100, 470, 0.0f, 1.0f, 0, 100, 486, true},     // off the bottom
                          {100, -30, 0.0f, -1.0f, 0, 100, -46, false},   // above the top: may come back
                          {0, 100, -0.8f, 0.0f, 0, -13, 100, true},      // wholly off the left
                          {0, 100, -0.5f, 0.0f, 0, -8, 100, false},      // partly still on screen
                          {900, 100, 0.0f, 0.0f, -400, 900, 100, false} }) {   // on screen after the scroll
        SCOPED_TRACE(::testing::Message() << "at " << c.x << "," << c.y << " speed " << c.speedX << "," << c.speedY);
        Engine().Clear();
        // The scroll is added to the fragment's place for the edge test: 900 - 400 = 500 is on the
        // 640 wide screen.
        Engine().X = c.engineX;
        SpawnDebris(&Engine(), "Chip_JIB", 0, 0);
        // The image has one pattern, so there is one fragment. Its random speeds are overwritten
        // below.
        TJIB* jib = AllOf<TJIB>(Engine()).at(0);
        jib->X = c.x;
        jib->Y = c.y;
        jib->SpeedX = c.speedX;
        jib->SpeedY = c.speedY;
        TSpriteRef<TJIB> ref(jib);

        // Move and Dead are called apart here so that the fragment can be read after its last move
        // and before it is freed.
        Engine().Move(16);

        EXPECT_EQ(jib->X, c.wantX);
        EXPECT_EQ(jib->Y, c.wantY);
        EXPECT_FLOAT_EQ(jib->SpeedY, c.speedY + 16 * 0.7f / 1000);
        EXPECT_EQ(jib->SpeedX, c.speedX);
        Engine().Dead();
        EXPECT_EQ(!ref, c.gone);
    }
    Engine().X = 0;
}

// ---- Smoke ----

TEST_F(Effects, SmokePuffLeavesBackwardsAndGoesPast300ms)
{
    TnoFighter* emitter = Unit(300, 200, 1, 5);
    emitter->Width = 48;
    emitter->Height = 32;
    emitter->Course.DirDeg = 90.9;   // heading down: the puff goes up

    const TPictureItem& smoke = Form.ImageList.Find("Smoke");
    SetRandSeed(99);
    // The puff draws its start frame before its direction, so the replay has to use up that number
    // first. The heading 90.9 is cut to 90, which gives a direction from 260 to 279.
    Random(smoke.HasPatternSize() ? smoke.PatternCount() : 0);
    const int32_t direction = Random(20) + 90 + 170;
    SetRandSeed(99);

    TSmoke* puff = LaunchSmokePuff(emitter, 4, 0.1, "Smoke");
    TSpriteRef<TSmoke> ref(puff);

    EXPECT_EQ(puff->Direction, direction);
    EXPECT_EQ(puff->Image, &smoke);
    EXPECT_EQ(puff->Z(), 4);
    EXPECT_TRUE(puff->AnimLooped);
    EXPECT_DOUBLE_EQ(puff->AnimSpeed, 0.5);
    EXPECT_EQ(puff->X, 300 + 24 - smoke.Width() / 2);
    EXPECT_EQ(puff->Y, 200 + 16 - smoke.Height() / 2);
    const double startX = puff->X, startY = puff->Y;

    // The 19th move sees an age of 18 * 16 = 288, so the puff still lives afterwards.
    for (int i = 0; i < 19; ++i) Frame();
    ASSERT_TRUE(ref);
    EXPECT_LT(puff->Y, startY - 30) << "it drifts up, away from the heading";
    // The puff drifts in a straight line, so the sideways way is the upward way divided by the
    // tangent of the direction. The tolerance of 2 allows for rounding of the places.
    EXPECT_NEAR(puff->X, startX + (puff->Y - startY) / std::tan(direction * std::numbers::pi / 180), 2);
    Frame();   // age 304 at this move
    EXPECT_FALSE(ref);
}

TEST_F(Effects, SmokeDirectionWrapsAndFollowsTheEmitterKind)
{
    const TPictureItem& smoke = Form.ImageList.Find("Smoke");
    ASSERT_TRUE(smoke.HasPatternSize());
    struct Case { int kind; double dirDeg; int32_t base; };
    // The base is the heading cut to whole degrees plus 170, less 360 once it reaches that: 359.99
    // gives 359 + 170 - 360 = 169. The bomb's heading of 123 is ignored and its puff starts from
    // 170, like that of a plain sprite.
    for (const Case c : { Case{0, 350.0, 350 + 170 - 360}, {1, 359.99, 359 + 170 - 360}, {2, 10.5, 180},
                          {3, 190.0, 190 + 170 - 360}, {4, 123.0, 170} }) {
        SCOPED_TRACE(::testing::Message() << "emitter kind " << c.kind << " heading " << c.dirDeg);
        Engine().Clear();
        TSprite* emitter = nullptr;
        if (c.kind == 0) { auto* p = new TPlayer(&Engine()); p->Course.DirDeg = c.dirDeg; emitter = p; }
        if (c.kind == 1) { auto* f = Fighter(0, 0, 1); f->Course.DirDeg = c.dirDeg; emitter = f; }
        if (c.kind == 2) { auto* u = Unit(0, 0, 1, 0); u->Course.DirDeg = c.dirDeg; emitter = u; }
        if (c.kind == 3) {
            auto* launcher = new TSprite(&Engine());
            TRocket* r = LaunchRocket(launcher, 0);
            r->Course.DirDeg = c.dirDeg;
            emitter = r;
        }
        if (c.kind == 4) { auto* b = ReleaseBomb(new TSprite(&Engine()), 0.1, 2.0); b->Course.DirDeg = c.dirDeg; emitter = b; }
        // Several seeds vary the 0 to 19 degrees added to the base.
        for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
            SetRandSeed(seed);
            Random(smoke.PatternCount());   // the puff's start frame comes first
            const int32_t want = Random(20) + c.base;
            SetRandSeed(seed);
            TSmoke* puff = LaunchSmokePuff(emitter, 8, 0.1, "Smoke");
            EXPECT_EQ(puff->Direction, want);
            EXPECT_GE(puff->Direction, 0);
            EXPECT_LT(puff->Direction, 360);
        }
    }
}

TEST_F(Effects, SmokeWithAnotherImageRedoesItsAnimationFirst)
{
    auto* emitter = new TSprite(&Engine());
    const TPictureItem& smoke = Form.ImageList.Find("Smoke");
    const TPictureItem& trail = Form.ImageList.Find("rocket_smoke");
    ASSERT_TRUE(smoke.HasPatternSize());
    ASSERT_TRUE(trail.HasPatternSize());

    SetRandSeed(31337);
    Random(smoke.PatternCount());
    // Launching with another image draws twice for the start frame, first for "Smoke" and then for
    // the new image, and after that for the direction. A plain emitter has no heading to follow,
    // which leaves the base at 170.
    const int32_t startFrame = Random(trail.PatternCount());
    const int32_t direction = Random(20) + 170;
    SetRandSeed(31337);

    TSmoke* puff = LaunchSmokePuff(emitter, 8, 0.05, "rocket_smoke");

    EXPECT_EQ(puff->Image, &trail);
    EXPECT_EQ(puff->Width, trail.Width());
    EXPECT_EQ(puff->AnimCount, trail.PatternCount());
    EXPECT_EQ(puff->AnimPos, startFrame);
    EXPECT_TRUE(puff->AnimLooped);
    EXPECT_DOUBLE_EQ(puff->AnimSpeed, 0.5);
    EXPECT_EQ(puff->Direction, direction);
}

} // namespace
