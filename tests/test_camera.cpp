// The camera: locked on straight flight, gliding after a turn.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "DDUtls/DDUtls.h"
#include "Main/MainForm.h"
#include "SpriteClasses/Camera.h"
#include "SpriteClasses/Player.h"
#include "platform/headless/Headless.h"
#include "support/Pictures.h"

namespace {

constexpr int kLeft = 37, kRight = 39, kDown = 40;

class CameraTest : public ::testing::Test {
protected:
    CameraTest() : Backend(MOVRAK_GAME_DIR), Form(Backend) {}

    void SetUp() override
    {
        AddSpritePictures(Form.ImageList);
        Form.Scene = scMission;
        Form.LoadoutGunRounds = 100;
        SetRandSeed(3);
    }

    void TearDown() override
    {
        Form.SpriteEngine.Clear();
    }

    TPlayer& Fly(int32_t heading)
    {
        TPlayerSetup s;
        s.X = 8000;
        s.Y = 6000;
        s.Heading = heading;
        s.HitPoints = 350;
        s.Course.Travelled = -2;
        s.Course.CurX = s.X;
        s.Course.CurY = s.Y;
        s.Course.Bearing = heading * std::numbers::pi / 180;
        s.Course.Speed = s.MaxSpeed * s.Throttle;
        s.Course.Mode = cmFixed;
        s.Course = StartCourse(s.Course, s.X, s.Y, 0, 0);
        Form.CreatePlayer(s);
        return *PlayerSprite;
    }

    void Frame(int32_t m)
    {
        Form.SpriteEngine.Move(m);
        Form.SpriteEngine.Dead();
    }

    // The glide closes the few pixels the aircraft flew since the camera was placed, then locks.
    int UntilLocked(int32_t m)
    {
        int frames = 0;
        while (CameraSprite->Course.Travelled != -1 && frames < 50) { Frame(m); ++frames; }
        return frames;
    }

    // Where the aircraft's centre is shown.
    static double ScreenX(const TPlayer& p) { return p.WorldX() + p.Width / 2; }
    static double ScreenY(const TPlayer& p) { return p.WorldY() + p.Height / 2; }

    // Distance from the camera to the offset it wants for the aircraft.
    static double Gap(const TCameraPos& c, const TPlayer& p)
    {
        double wantX = 320 - (p.X + p.Width / 2) - 200 * p.Course.DirCos;
        double wantY = 240 - (p.Y + p.Height / 2) - 200 * p.Course.DirSin;
        return std::hypot(wantX - c.X, wantY - c.Y);
    }

    THeadlessBackend Backend;
    TMainForm Form;
};

} // namespace

TEST_F(CameraTest, StartsAtTheWantedOffset)
{
    TPlayer& p = Fly(315);
    TCameraPos& c = *CameraSprite;
    const double cos315 = std::cos(315 * std::numbers::pi / 180), sin315 = std::sin(315 * std::numbers::pi / 180);
    EXPECT_DOUBLE_EQ(c.X, 320 - (p.X + p.Width / 2) - 200 * cos315);   // not rounded
    EXPECT_DOUBLE_EQ(c.Y, 240 - (p.Y + p.Height / 2) - 200 * sin315);
    EXPECT_EQ(c.Z(), 100);
    EXPECT_FALSE(c.Collisioned);
    EXPECT_EQ(c.Age, 0);
    EXPECT_EQ(c.Course.Travelled, 0);
    EXPECT_EQ(c.Width, Form.ImageList.Find("cross").Width());
}

TEST_F(CameraTest, StraightFlightStaysAtOneScreenPoint)
{
    // kept: on a diagonal at 16 ms the glide steps (4, 4) px exactly as the aircraft does, so the
    // camera never closes the gap it started with (here a pixel or so) and never locks; the
    // aircraft still stays at one screen point.
    struct Case { int heading; bool locks; };
    for (auto k : {Case{0, true}, {90, true}, {200, true}, {315, false}, {45, false}}) {
        TPlayer& p = Fly(k.heading);
        TCameraPos& c = *CameraSprite;
        for (int i = 0; i < 10; ++i) Frame(16);
        EXPECT_EQ(c.Course.Travelled == -1, k.locks) << k.heading;
        const double rad = k.heading * std::numbers::pi / 180;
        const double idealX = 320 - 200 * std::cos(rad), idealY = 240 - 200 * std::sin(rad);
        const double firstX = ScreenX(p), firstY = ScreenY(p);
        if (k.locks) {
            EXPECT_NEAR(firstX, idealX, 1e-6) << k.heading;
            EXPECT_NEAR(firstY, idealY, 1e-6) << k.heading;
        } else {
            EXPECT_NEAR(firstX, idealX, 1.5) << k.heading;
            EXPECT_NEAR(firstY, idealY, 1.5) << k.heading;
        }
        const int32_t age = c.Age;
        for (int i = 0; i < 40; ++i) {
            Frame(16);
            EXPECT_NEAR(ScreenX(p), firstX, 1e-6) << k.heading << " frame " << i;
            EXPECT_NEAR(ScreenY(p), firstY, 1e-6) << k.heading << " frame " << i;
            EXPECT_EQ(Form.SpriteEngine.X, c.X);
            EXPECT_EQ(Form.SpriteEngine.Y, c.Y);
        }
        EXPECT_EQ(c.Age, age + 40 * 16);
        TearDown();
    }
}

// kept: after a turn onto a diagonal the camera never catches up. Its glide turns toward the
// wanted point; once it points along the diagonal its step equals the aircraft's, and it stays
// where it then is, far off the wanted point, for as long as the aircraft flies straight.
TEST_F(CameraTest, OnADiagonalTheCameraStaysWhereItsGlideLeftIt)
{
    for (int diagonal : {45, 135, 225, 315}) {
        TPlayer& p = Fly(0);
        TCameraPos& c = *CameraSprite;
        ASSERT_LT(UntilLocked(16), 50);
        p.KeyRight = true;   // 3 degrees a frame at 16 ms: every diagonal is reached exactly
        for (int i = 0; i < 200 && p.Heading != diagonal; ++i) Frame(16);
        ASSERT_EQ(p.Heading, diagonal);
        p.KeyRight = false;
        for (int i = 0; i < 100; ++i) Frame(16);   // the glide settles onto the diagonal
        const double gap = Gap(c, p);
        EXPECT_GT(gap, 20) << diagonal;
        for (int i = 0; i < 200; ++i) {
            Frame(16);
            ASSERT_NEAR(Gap(c, p), gap, 1e-6) << diagonal << " frame " << i;
        }
        EXPECT_NE(c.Course.Travelled, -1) << "never locks";
        TearDown();
    }
}

TEST_F(CameraTest, GlidesAfterATurnAtFiveHundredthsFaster)
{
    // At 20 ms a frame the aircraft flies Round(20 * 0.3) = 6 px and the camera Round(20 * 0.35) = 7 px.
    TPlayer& p = Fly(0);
    TCameraPos& c = *CameraSprite;
    UntilLocked(20);
    ASSERT_EQ(c.Course.Travelled, -1);
    const double lockedX = ScreenX(p);

    p.Heading = 176;   // one turning frame onto heading 180: the wanted offset moves by 400 px
    PlayerControl(&p, kRight, true);
    Frame(20);
    PlayerControl(&p, kRight, false);
    ASSERT_EQ(p.Heading, 180);
    EXPECT_TRUE(p.Turning);
    double gap = Gap(c, p);
    EXPECT_NEAR(gap, 400 - 7 + 6, 1.0);

    for (int i = 0; i < 50; ++i) {
        const double screenBefore = ScreenX(p);
        Frame(20);
        EXPECT_FALSE(p.Turning);
        EXPECT_GE(c.Course.Travelled, 0) << "still gliding";
        const double next = Gap(c, p);
        EXPECT_NEAR(gap - next, 0.05 * 20, 1e-6) << "frame " << i;
        EXPECT_NEAR(ScreenX(p) - screenBefore, 1.0, 1e-6) << "the aircraft drifts across the screen";
        gap = next;
    }
    EXPECT_NE(ScreenX(p), lockedX);

    int frames = 0;
    while (c.Course.Travelled != -1 && frames < 1000) { Frame(20); ++frames; }
    EXPECT_LT(frames, 400);
    Frame(20);
    EXPECT_NEAR(ScreenX(p), 320 + 200, 1e-6);   // locked again, now looking left
}

TEST_F(CameraTest, TurningKeepsTheGlideGoing)
{
    TPlayer& p = Fly(0);
    TCameraPos& c = *CameraSprite;
    UntilLocked(16);
    ASSERT_EQ(c.Course.Travelled, -1);
    PlayerControl(&p, kLeft, true);
    Frame(16);
    EXPECT_TRUE(p.Turning);
    EXPECT_NE(c.Course.Travelled, -2);
    EXPECT_EQ(c.Course.Mode, cmArrive);
    EXPECT_NEAR(c.Course.Speed, 0.35, 1e-6);
    EXPECT_NEAR(c.Course.TurnRate, 3 * std::numbers::pi / 180, 1e-12);
    EXPECT_EQ(c.X, c.Course.CurX);   // gliding positions are whole pixels
}

TEST_F(CameraTest, ThrottleChangeSetsTheGlideSpeed)
{
    TPlayer& p = Fly(0);
    TCameraPos& c = *CameraSprite;
    Frame(16);
    PlayerControl(&p, kDown, true);
    EXPECT_NEAR(c.Course.Speed, 0.3 * 0.9 + 0.05, 1e-6);
    PlayerControl(&p, kLeft, true);
    Frame(16);
    EXPECT_NEAR(c.Course.Speed, 0.3 * 0.9 + 0.05, 1e-6);
}
