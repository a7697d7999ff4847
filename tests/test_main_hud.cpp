// The HUD, the radar and the wide map.
#include "support/GameWorld.h"

#include "Main/MainRules.h"

namespace {

// Tests the HUD from two sides: the rules for percentages, radar cone and map dots are called
// directly with numbers, and a small running mission has its presented pixels compared with what
// those rules say. THudGame starts that mission with the ground off, so a pixel's colour shows
// what was drawn there. Positions are read from the sprites after the last frame, to agree with
// the picture on show.
TEST(MainHud, PercentagesRoundHalvesToEven)
{
    struct Case { double share; int want; };
    // 62.5 goes down to 62 and 37.5 up to 38, each to its even neighbour. 0.9f lies just below 0.9
    // and must still give 90.
    for (auto c : {Case{0.625, 62}, Case{2500 / 5000.0, 50}, Case{1.0, 100}, Case{0.5, 50}, Case{0.375, 38},
                   Case{0.0, 0}, Case{0.9f, 90}, Case{4999 / 5000.0, 100}, Case{25 / 5000.0, 0}})
        EXPECT_EQ(HudPercent(c.share), c.want) << c.share;
    // The evade share: EvadeTime / 5000 x 100, where an exact half goes to the even neighbour.
    struct Evade { int32_t evadeTime; int want; };
    // 2725 of 5000 is 54.5 and gives 54; 2875 is 57.5 and gives 58; 4975 is 99.5 and gives 100.
    for (auto c : {Evade{2500, 50}, Evade{2725, 54}, Evade{2875, 58}, Evade{25, 0}, Evade{75, 2}, Evade{0, 0},
                   Evade{4975, 100}, Evade{5000, 100}})
        EXPECT_EQ(HudPercentOf(c.evadeTime, 5000), c.want) << c.evadeTime;
}

TEST(MainHud, RadarSeesAheadInACone)
{
    struct Case { int heading, dx, dy; bool shown; };
    // Heading 0 looks along +x, 90 along +y, and 315 up and right. Ahead the limit is 1000, itself
    // included, as with (800, 600); to the sides and behind, 500 is seen and 501 is not.
    for (auto c : {Case{0, 999, 0, true}, Case{0, 0, 999, false}, Case{0, -499, 0, true}, Case{0, 1000, 0, true},
                   Case{0, 1001, 0, false}, Case{0, 0, 500, true}, Case{0, 0, -501, false}, Case{90, 0, 999, true},
                   Case{315, 700, -700, true}, Case{315, -700, 700, false}, Case{0, 800, 600, true},
                   Case{0, 0, 0, true}, Case{0, 2000000000, 0, false}})
        EXPECT_EQ(RadarVisible(4000, 4000, c.heading, 4000 + c.dx, 4000 + c.dy), c.shown)
            << c.heading << " " << c.dx << "," << c.dy;
    // The difference of these two does not fit 32 bits. Wrapped round it would be 1, and the
    // target would seem to be one pixel away.
    EXPECT_FALSE(RadarVisible(INT32_MAX, 0, 0, INT32_MIN, 0));
}

TEST(MainHud, RadarAndWideMapDots)
{
    // The numbers fit one radar pixel for 13 game pixels, with the remainder dropped: 1000 gives
    // 76, 13 gives 1 and 12 gives 0.
    EXPECT_EQ(RadarDot(4000, 4000, 5000, 4000).X, 85 + 76) << "1000 ahead lands 76 px out";
    EXPECT_EQ(RadarDot(4000, 4000, 4000, 3987).Y, 394);
    EXPECT_EQ(RadarDot(4000, 4000, 3988, 4000).X, 85) << "toward zero";
    struct Case { double x, y; int wantX, wantY; };
    // One map pixel stands for 60 game pixels from (460, 10). The position is rounded to a whole
    // number first, then divided toward zero: 59.5 becomes 60 and lands at 461, while -59 stays at
    // 460.
    for (auto c : {Case{-59, 0, 460, 10}, Case{-60, 0, 459, 10}, Case{59.5, 0, 461, 10}, Case{60.5, 0, 461, 10},
                   Case{119.5, 0, 462, 10}, Case{8999, 8999, 609, 159}, Case{0, -61, 460, 9}})
    {
        EXPECT_EQ(WideMapDot(c.x, c.y).X, c.wantX) << c.x;
        EXPECT_EQ(WideMapDot(c.x, c.y).Y, c.wantY) << c.y;
    }
}

// A mission with the ground off, so the HUD's pixels stand on black.
struct THudGame : TGame {
    explicit THudGame(std::function<void(MissionRecord&)> edit = nullptr)
    {
        auto record = SmallMission("hud");
        record->WinMode = 1;
        // The edit comes last before saving, so it can override the defaults above. An empty
        // function tests false and is skipped.
        if (edit) edit(*record);
        Dir.Save("hud.mis", *record);
        Start();
        Backend.ClickMenu("OptionDrawBgd");
        StartMission("hud.mis");
        Frames(2);
    }
    // Reads the frame that was presented, so a test must run a frame before a change can be seen
    // here.
    uint8_t At(int x, int y) const { return Backend.DisplayDev.Presented.PixelAt(x, y); }
};

TEST(MainHud, WideMapAndRadarFramesAreDrawnAndTheWideMapFollowsM)
{
    THudGame game;
    TMainForm& form = *game.Form;
    EXPECT_EQ(game.At(610, 80), form.ColorAqua) << "the wide map frame's right edge";
    EXPECT_EQ(game.At(535, 160), form.ColorAqua) << "its bottom edge";
    EXPECT_EQ(game.At(10, 395), form.ColorAqua) << "the radar circle's left point";
    EXPECT_EQ(game.At(85, 395), form.ColorAqua) << "the player at the radar centre";
    const TPoint me = WideMapDot(PlayerSprite->X, PlayerSprite->Y);
    EXPECT_EQ(game.At(me.X, me.Y), form.ColorAqua);
    game.Backend.KeyDown(vkM);
    game.Frames(1);
    EXPECT_NE(game.At(610, 80), form.ColorAqua) << "no wide map frame with the map off";
    EXPECT_EQ(game.At(10, 395), form.ColorAqua) << "the radar stays";
    // Gathered into one flag, since a separate check for each of the 149 x 149 inner pixels could
    // report thousands of failures.
    bool pictureGone = true;
    for (int y = 11; y < 160; ++y)
        for (int x = 461; x < 610; ++x)
            if (game.At(x, y) != 0 && game.At(x, y) != form.ColorWhite) pictureGone = false;   // the sight may be here
    EXPECT_TRUE(pictureGone) << "nor the picture";
}

TEST(MainHud, UnitDotsInTheirColours)
{
    THudGame game([](MissionRecord& r) {
        // An enemy fighter 300 px ahead-right of the start (heading 315 is up and right) and a tank.
        r.Units[0] = EmptyEntry();
        r.Units[0].Kind = ukP40;
        r.Units[0].X = 4700;
        r.Units[0].Y = 4300;
        r.Units[1] = EmptyEntry();
        r.Units[1].Kind = ukM3;
        r.Units[1].X = 1200;
        r.Units[1].Y = 6000;
    });
    TMainForm& form = *game.Form;
    // Units 0 and 1 are expected as items 1 and 2. The cast gives null for another kind of sprite,
    // so a changed order stops the test here.
    auto* fighter = dynamic_cast<TFighter*>(form.SpriteEngine.Items(1));
    auto* tank = dynamic_cast<TnoFighter*>(form.SpriteEngine.Items(2));
    ASSERT_NE(fighter, nullptr);
    ASSERT_NE(tank, nullptr);
    const TPoint wide = WideMapDot(fighter->X, fighter->Y);
    EXPECT_EQ(game.At(wide.X, wide.Y), form.ColorRed);
    const TPoint tankDot = WideMapDot(tank->X, tank->Y);
    EXPECT_EQ(game.At(tankDot.X, tankDot.Y), form.ColorYellow);
    // Checked first, because the blip's colour says nothing if the fighter is outside the radar's
    // view. The radar works from the centres, the wide map from X and Y.
    ASSERT_TRUE(RadarVisible(PlayerSprite->CenterX, PlayerSprite->CenterY, PlayerSprite->Heading, fighter->CenterX,
                             fighter->CenterY));
    const TPoint blip = RadarDot(PlayerSprite->CenterX, PlayerSprite->CenterY, fighter->CenterX, fighter->CenterY);
    EXPECT_EQ(game.At(blip.X, blip.Y), form.ColorRed);
    EXPECT_EQ(form.EnemyFighterCount, 1);
    EXPECT_EQ(form.NonFighterCount, 1);
}

TEST(MainHud, TextsAreWhiteAtTheirPlaces)
{
    THudGame game;
    TMainForm& form = *game.Form;
    // Counts white pixels; the right and bottom edges are not included.
    auto inkIn = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += game.At(x, y) == form.ColorWhite;
        return n;
    };
    for (int row = 0; row < 5; ++row) EXPECT_GT(inkIn(10, 10 + 20 * row, 150, 26 + 20 * row), 10) << row;
    EXPECT_GT(inkIn(270, 0, 370, 16), 10) << "the score, centred";
    EXPECT_GT(inkIn(PlayerSprite->SightX - 8, PlayerSprite->SightY - 8, PlayerSprite->SightX + 8,
                    PlayerSprite->SightY + 8),
              3)
        << "the sight marker";
}

TEST(MainHud, TextsSayExactlyWhatTheRulesSay)
{
    THudGame game;
    TMainForm& form = *game.Form;
    TPlayer& p = *PlayerSprite;
    p.HitPoints = 321;
    p.Throttle = 0.625f;
    p.EvadeTime = 2725 - 16;   // the next move adds its 16 ms before the HUD is drawn
    p.Bombs = 7;
    p.Rockets = 9;
    ASSERT_TRUE(p.Guns);
    p.Guns->GunAmmo[0] = 123;
    p.Guns->GunAmmo[1] = 45;
    form.Score = 4321;
    ASSERT_EQ(game.Frames(1), 1);
    ASSERT_EQ(p.EvadeTime, 2725);

    // The same texts drawn by hand at the places of the rules.
    TSurface want(640, 480);
    // The reference surface borrows the game's own text renderer, so that equal texts give equal
    // pixels.
    want.SetTextRenderer(&form.DXDraw.Text());
    want.Fill(0);
    const TFontSpec font{Sjis(u8"ＭＳ Ｐゴシック"), 12};
    const char8_t* rows[5] = {u8"ＨＰ: 321", u8"速度: 62%", u8"回避: 54%", u8"機銃: 123,45", u8"爆弾: 7 ロケット: 9"};
    for (int i = 0; i < 5; ++i) want.TextOut(10, 10 + 20 * i, Sjis(rows[i]), font, form.ColorWhite);
    const std::string score = "SCORE: 4321";
    want.TextOut(320 - want.TextWidth(score, font) / 2, 0, score, font, form.ColorWhite);

    // Ink counts the reference's white pixels and differing counts missing and extra ones alike.
    // Without the lower bound on ink, two empty pictures would pass as equal.
    int ink = 0, differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 460; ++x) {
            const bool shown = game.At(x, y) == form.ColorWhite;
            const bool wanted = want.PixelAt(x, y) == form.ColorWhite;
            ink += wanted;
            differing += shown != wanted;
        }
    EXPECT_GT(ink, 200);
    EXPECT_EQ(differing, 0);
}

TEST(MainHud, GunRoundsReadOnlyWhileTheTableExists)
{
    THudGame game;
    // The table is released when the aircraft is destroyed; the HUD must then not read it.
    PlayerSprite->Guns.reset();
    // The player must still be active, or the missing table would not be put to the test.
    ASSERT_TRUE(game.Form->PlayerActive());
    EXPECT_EQ(game.Frames(3), 3);
    EXPECT_TRUE(game.ErrorLines().empty());
}

}  // namespace
