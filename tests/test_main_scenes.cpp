// The scene machine, the frame loop, the briefing and the fade.
#include "support/GameWorld.h"

namespace {

// Start only prepares scene scStart. The switch to the briefing happens inside the single frame
// that Frames(1) runs, so the scene is checked on both sides of that call.
TEST(MainScenes, StartSceneRunsOneFrameThenTheBriefingInAWindow)
{
    TGame game;
    auto record = SmallMission(Sjis(u8"訓練の説明\r\n二行目"));
    std::strcpy(record->MapLabels[0].Name, "AB");
    record->MapLabels[0].X = 20;
    record->MapLabels[0].Y = 30;
    // A second label at a place on the picture well away from the first: if it were drawn, its
    // pixels would fall outside the box around "AB" and be counted in changedElsewhere.
    std::strcpy(record->MapLabels[1].Name, "NIL");
    record->MapLabels[1].X = 150;
    record->MapLabels[1].Y = 150;
    game.Dir.Save("tair.mis", *record);
    game.Start();
    EXPECT_EQ(game.Form->Scene, scStart);
    EXPECT_EQ(game.Frames(1), 1);
    TMainForm& form = *game.Form;
    EXPECT_EQ(form.Scene, scBriefing);
    // StartScene sets SceneFrame to 0, and the frame that made the switch still counts itself when
    // it ends, hence 1 and not 0.
    EXPECT_EQ(form.SceneFrame, 1) << "started by scene 1's frame handler";
    EXPECT_TRUE(form.PanelModel.Visible);
    EXPECT_FALSE(form.DXDraw.FullScreenOption());
    EXPECT_EQ(form.PanelModel.MissionMemoText, Sjis(u8"訓練の説明\r\n二行目"));
    // The picture is the briefing picture with the one label drawn on it in white.
    const TPictureItem& source = form.DXMenuMapImageList.Find(FirstBriefingPicture());
    const TSurface& shown = form.PanelModel.PaintBoxPicture;
    ASSERT_EQ(shown.Width(), source.Picture.Width());
    // Surfaces hold palette indices, not colours, so the label's white has to be looked up in the
    // palette the paint box uses.
    const uint8_t white = form.PanelModel.PaintBoxPalette.NearestIndex({255, 255, 255});
    int changedNearLabel = 0, changedElsewhere = 0;
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x) {
            // Pixels equal to the source are untouched picture. A label pixel that lands on
            // picture that is already white is passed over here too, so the count below can only
            // be a lower bound.
            if (shown.PixelAt(x, y) == source.Picture.PixelAt(x, y)) continue;
            EXPECT_EQ(shown.PixelAt(x, y), white);
            (x >= 20 && x < 60 && y >= 30 && y < 50 ? changedNearLabel : changedElsewhere)++;
        }
    EXPECT_GT(changedNearLabel, 10);
    EXPECT_EQ(changedElsewhere, 0) << "the NIL label is not drawn";
    EXPECT_EQ(game.Frames(5), 5);
    EXPECT_EQ(form.Scene, scBriefing) << "the briefing stays";
}

TEST(MainScenes, LabelsFarOffThePictureAreSkippedAndOthersDrawn)
{
    TGame game;
    auto record = SmallMission("labels");
    // Each pair puts the label off the picture by a coordinate at the end of the int32 range or
    // far below zero. Adding a text width to INT32_MAX would overflow, and INT32_MIN cut to 16
    // bits would become 0 and land on the picture.
    const int32_t far[4][2] = {{INT32_MAX, 0}, {INT32_MIN, INT32_MIN}, {0, INT32_MAX}, {-70000, 5}};
    for (int i = 0; i < 4; ++i) {
        std::strcpy(record->MapLabels[i].Name, "FAR");
        record->MapLabels[i].X = far[i][0];
        record->MapLabels[i].Y = far[i][1];
    }
    std::strcpy(record->MapLabels[4].Name, "nil");   // only "NIL" exactly means no label
    record->MapLabels[4].X = 100;
    record->MapLabels[4].Y = 100;
    std::memset(record->MapLabels[5].Name, 'Z', sizeof record->MapLabels[5].Name);   // no terminator
    // This label starts 5 pixels left of the picture but reaches into it, so it must be clipped
    // and not skipped like the far ones.
    record->MapLabels[5].X = -5;
    record->MapLabels[5].Y = 200;
    game.Dir.Save("tair.mis", *record);
    game.Start();
    game.Frames(1);
    ASSERT_EQ(game.Form->Scene, scBriefing);
    EXPECT_TRUE(game.ErrorLines().empty());
    const TPictureItem& source = game.Form->DXMenuMapImageList.Find(FirstBriefingPicture());
    const TSurface& shown = game.Form->PanelModel.PaintBoxPicture;
    int nil = 0, zs = 0, elsewhere = 0;
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x) {
            if (shown.PixelAt(x, y) == source.Picture.PixelAt(x, y)) continue;
            // The nil box is tested first. The row of Z's may run across the whole width, so it is
            // recognised by its rows 200 to 219 alone.
            if (x >= 100 && x < 130 && y >= 100 && y < 120) ++nil;
            else if (y >= 200 && y < 220) ++zs;
            else ++elsewhere;
        }
    EXPECT_GT(nil, 5) << "a lower-case nil is drawn";
    EXPECT_GT(zs, 50) << "a name filling its whole field is drawn";
    EXPECT_EQ(elsewhere, 0);
}

// Starts the briefing from a running full-screen mission, so the panel is hidden and the display
// is in the other mode when the picture lookup fails. That makes it visible which steps were
// reached.
TEST(MainScenes, MissingBriefingPictureIsLoggedAndLeavesTheDisplayAlone)
{
    TGame game;
    auto broken = SmallMission("broken");
    SetBlock(broken->BriefingImageName, "nosuch");
    game.Dir.Save("broken.mis", *broken);
    game.Start();
    game.StartMission();
    game.Frames(2);
    ASSERT_EQ(game.Form->Scene, scMission);
    ASSERT_TRUE(game.Form->DXDraw.FullScreenOption());
    // The answer must be queued before the click: the menu handler runs inside ClickMenu and asks
    // for the file there.
    game.Backend.DialogsDev.OpenAnswers.push_back(game.Dir.File("broken.mis"));
    game.Backend.ClickMenu("N10");
    EXPECT_EQ(game.Form->Scene, scBriefing);
    EXPECT_FALSE(game.Form->PanelModel.Visible) << "the panel is not shown by this start";
    EXPECT_TRUE(game.Form->DXDraw.FullScreenOption()) << "the display mode is not changed";
    // The memo already shows the new mission, so its text is filled in before the picture is
    // looked up. Showing the panel and leaving full screen come after the lookup and are not
    // reached.
    EXPECT_EQ(game.Form->PanelModel.MissionMemoText, "broken");
    const auto lines = game.ErrorLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], Sjis(u8"画像 'nosuch' が見つかりません") + " (2026/12/18 12:00:00)");
    EXPECT_EQ(game.Frames(3), 3) << "frames go on";
}

// The counterpart of the test above: the same picture is missing, but here the briefing follows
// the end of a mission. On this path the panel, the window and the menu have to return even though
// the briefing fails, or the player would be left without controls.
TEST(MainScenes, AfterAMissionWhoseBriefingCannotBeBuiltThePanelAndTheWindowComeBack)
{
    TGame game;
    auto broken = SmallMission("broken");
    SetBlock(broken->BriefingImageName, "nosuch");
    broken->Units[0] = EmptyEntry();   // a goal that keeps the mission going until Esc
    broken->Units[0].Kind = 9;
    broken->Units[0].X = 100;
    broken->Units[0].Y = 100;
    game.Dir.Save("broken.mis", *broken);
    game.Start();
    game.StartMission("broken.mis");
    ASSERT_EQ(game.Form->Scene, scMission);
    game.Frames(5);
    game.Backend.KeyDown(27);   // abort
    game.Backend.KeyUp(27);
    // The way back to the briefing may take many frames; a result scene alone lasts 82, so 200
    // leaves room for one.
    game.Frames(200);
    EXPECT_EQ(game.Form->Scene, scBriefing);
    EXPECT_TRUE(game.Form->PanelModel.Visible) << "the panel is back";
    EXPECT_FALSE(game.Form->DXDraw.FullScreenOption()) << "in a window";
    EXPECT_TRUE(game.Form->Menu().Visible) << "with its menu";
    const auto lines = game.ErrorLines();
    ASSERT_FALSE(lines.empty());
    // Only the last line is compared, and the number of lines is left open.
    EXPECT_EQ(lines.back(), Sjis(u8"画像 'nosuch' が見つかりません") + " (2026/12/18 12:00:00)");
}

// A mission file that cannot be loaded is reported, and the program ends: the briefing is not
// built from the failed record.
TEST(MainScenes, AFileThatCannotBeLoadedEndsTheProgramAfterItsMessage)
{
    TGame game;
    WriteAll(game.Dir.File("short.mis"), std::string(399795, 'x'));
    game.Start();
    game.Frames(1);
    // Shows that the start-up and the first frame did not end the program, so the termination
    // checked below comes from the file chosen in the menu.
    ASSERT_FALSE(game.Backend.Terminated());
    game.Backend.DialogsDev.OpenAnswers.push_back(game.Dir.File("short.mis"));
    game.Backend.ClickMenu("N10");
    ASSERT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u);
    EXPECT_EQ(game.Backend.DialogsDev.MessageBoxes[0], LoadFailureMessage(game.Dir.File("short.mis")));
    EXPECT_TRUE(game.Backend.Terminated());
    // "tair briefing" is the text of the start mission, put there by the first frame.
    EXPECT_EQ(game.Form->PanelModel.MissionMemoText, "tair briefing") << "nothing of the failed record shown";
}

TEST(MainScenes, TheGamesOwnStartFileFailingEndsTheProgram)
{
    TGame game;
    // Removed before Start, so the failure is met without a file dialog. The outcome must be the
    // same as for a chosen file: one message naming the full path, then the end.
    fs::remove(game.Dir.File("tair.mis"));
    game.Start();
    game.Frames(1);
    EXPECT_TRUE(game.Backend.Terminated());
    ASSERT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u);
    EXPECT_EQ(game.Backend.DialogsDev.MessageBoxes[0], LoadFailureMessage(game.Dir.File("tair.mis")));
}

// Both result scenes share one timetable. Frame 1 shows nothing, frame 2 creates the text, and
// frame 82 fades and starts the briefing. The counts below add up to it: 1 + 1 + 79 = 81 frames
// still in the scene, then one more.
TEST(MainScenes, SuccessSceneTextInItsSecondFrameAndFadeInTheEightySecond)
{
    for (uint8_t scene : {uint8_t(5), uint8_t(6)}) {
        TGame game;
        game.Start();
        game.Frames(1);
        TMainForm& form = *game.Form;
        // Stands for a view left scrolled by a mission. The result text would be shifted with the
        // view if StartScene did not put the origin back.
        form.SpriteEngine.X = -1234;
        form.StartScene(scene);
        EXPECT_EQ(form.SpriteEngine.X, 0) << "view origin reset";
        EXPECT_EQ(form.SceneFrame, 0);
        game.Frames(1);
        EXPECT_EQ(game.Count<TMojiSprite>(), 0);
        EXPECT_EQ(game.PresentedPixels(form.ColorWhite), 0);
        game.Frames(1);
        ASSERT_EQ(game.Count<TMojiSprite>(), 1);
        auto* text = dynamic_cast<TMojiSprite*>(form.SpriteEngine.Items(0));
        EXPECT_EQ(text->Text, scene == 5 ? Sjis(u8"任務成功！！") : Sjis(u8"任務失敗"));
        EXPECT_GT(game.PresentedPixels(form.ColorWhite), 20) << "drawn in the frame it appears";
        game.Frames(79);
        EXPECT_EQ(form.Scene, scene) << "81 frames";
        const uint32_t before = game.Backend.ClockDev.Now;
        const int paletteUpdates = game.Backend.DisplayDev.PaletteUpdates;
        game.Frames(1);
        EXPECT_EQ(form.Scene, scBriefing) << "the fade and the briefing in the 82nd frame";
        // The 1200 ms are the fade's wait and the 16 ms the frame's own step, both on the test
        // clock. It is a minimum, since starting the briefing falls in the same frame.
        EXPECT_GE(game.Backend.ClockDev.Now - before, 1200u + 16u);
        EXPECT_EQ(game.Backend.DisplayDev.PaletteUpdates, paletteUpdates) << "a window fade only waits";
        EXPECT_EQ(game.Count<TMojiSprite>(), 0);
        EXPECT_FALSE(form.DXDraw.FullScreenOption());
        EXPECT_EQ(form.PanelModel.MissionMemoText, "tair briefing");
    }
}

TEST(MainScenes, WindowFadeWaitsAndClearsToBlack)
{
    TGame game;
    game.Start();
    game.Frames(1);
    THeadlessDisplay& display = game.Backend.DisplayDev;
    // Fills the back buffer with another index first, so that black pages afterwards can only come
    // from the fade.
    display.BackBuffer().Fill(5);
    const uint32_t before = game.Backend.ClockDev.Now;
    const int flips = display.Flips, updates = display.PaletteUpdates;
    const TPalette palette = display.CurrentPalette();
    game.Form->FadeScreen({0, 0, 0}, 1000);
    // Exact, because the window fade has no palette steps to overrun its time.
    EXPECT_EQ(game.Backend.ClockDev.Now - before, 1000u);
    EXPECT_EQ(display.Flips - flips, 5);
    EXPECT_EQ(display.PaletteUpdates, updates);
    EXPECT_EQ(display.CurrentPalette(), palette);
    const uint8_t black = display.NearestIndex({0, 0, 0});
    EXPECT_EQ(game.PresentedPixels(black), 640 * 480);
    // The display flips between two pages. If only the visible one were cleared, the next flip
    // would bring the old picture back.
    for (uint8_t p : display.BackBuffer().Data()) ASSERT_EQ(p, black) << "both pages plain";
}

TEST(MainScenes, FullScreenFadeAnimatesThePaletteAndRestoresTheDefault)
{
    TGame game;
    game.Start();
    game.Frames(1);
    game.Form->SetFullScreen(true);
    THeadlessDisplay& display = game.Backend.DisplayDev;
    const int updates = display.PaletteUpdates;
    const uint32_t before = game.Backend.ClockDev.Now;
    game.Form->FadeScreen({0, 0, 0}, 1000);
    EXPECT_GT(display.PaletteUpdates - updates, 50) << "the palette is stepped through the second";
    EXPECT_GE(game.Backend.ClockDev.Now - before, 1000u);
    // The palette goes back to the default at the end, so the pixels themselves must be black by
    // then (checked below); otherwise the old picture would reappear at the moment of the restore.
    EXPECT_EQ(display.CurrentPalette(), display.DefaultPalette());
    EXPECT_EQ(display.PresentedPalette, display.DefaultPalette());
    EXPECT_EQ(display.DefaultPalette(), game.Form->ImageList.Palette()) << "the fade never changes the default";
    EXPECT_EQ(game.PresentedPixels(display.NearestIndex({0, 0, 0})), 640 * 480);
}

TEST(MainScenes, BlendColorTruncatesTowardZero)
{
    struct Case { TRGB target; TPaletteEntry entry; int t; TPaletteEntry want; };
    for (auto c : {Case{{0, 0, 0}, {200, 100, 0, 0}, 0, {200, 100, 0, 0}},
                   Case{{0, 0, 0}, {200, 100, 0, 0}, 128, {100, 50, 0, 0}},
                   Case{{0, 0, 0}, {1, 1, 1, 0}, 128, {1, 1, 1, 0}},
                   Case{{255, 255, 255}, {0, 0, 0, 0}, 255, {254, 254, 254, 0}},
                   Case{{0, 0, 0}, {255, 255, 255, 9}, 255, {1, 1, 1, 0}},
                   Case{{10, 20, 30}, {30, 20, 10, 0}, 64, {25, 20, 15, 0}}}) {
        EXPECT_EQ(TMainForm::BlendColor(c.target, c.entry, c.t), c.want) << c.t;
    }
}

TEST(MainScenes, ChoosingAMissionDuringTheMissionEndsIt)
{
    TGame game;
    game.Start();
    game.StartMission();
    game.Frames(3);
    ASSERT_EQ(game.Form->Scene, scMission);
    // These checks make sure the mission had really set the globals, so finding them cleared later
    // means something.
    ASSERT_TRUE(ControlsActive);
    ASSERT_NE(PlayerSprite, nullptr);
    // No frame is run after the click, so the menu handler itself must take the mission down. The
    // global sprite pointers have to be cleared together with the sprites, or they would point at
    // freed objects.
    game.Backend.ClickMenu("N7");
    EXPECT_EQ(game.Form->Scene, scBriefing);
    EXPECT_FALSE(ControlsActive);
    EXPECT_EQ(PlayerSprite, nullptr);
    EXPECT_EQ(CameraSprite, nullptr);
    EXPECT_EQ(game.Form->SpriteEngine.AllCount(), 0);
    EXPECT_TRUE(game.Form->PanelModel.Visible);
    EXPECT_FALSE(game.Form->DXDraw.FullScreenOption());
}

// A sprite that fails in its first moves (every move when failures is negative), and one that counts.
class TFailingSprite : public TSprite {
public:
    TFailingSprite(TSpriteEngine* engine, int failures) : TSprite(engine), Failures(failures) {}
    int Moves = 0;
protected:
    void DoMove(int32_t) override
    {
        // A negative Failures short-circuits the condition, so Moves stays 0 for good. Otherwise
        // Moves counts failed calls too: with Failures = 2 the first two moves throw, and the
        // third passes and leaves Moves at 3.
        if (Failures < 0 || Moves++ < Failures) throw EGameError("boom");
    }
    int Failures;
};

class TCountingSprite : public TSprite {
public:
    explicit TCountingSprite(TSpriteEngine* engine) : TSprite(engine) {}
    int Moves = 0;
protected:
    void DoMove(int32_t) override { ++Moves; }
};

// mended: the first error in a sprite's move threw the rest of the frame away; the sprite is now
// skipped for that frame, the others move and the frame runs on, and the error is logged once.
TEST(MainScenes, ASpriteWhoseMoveFailsIsSkippedAndTheFrameRunsOn)
{
    TGame game;
    game.Start();
    game.Frames(1);
    // Created before the counting sprite, so its error comes up while the other one is still
    // waiting for its move.
    auto* failing = new TFailingSprite(&game.Form->SpriteEngine, -1);
    auto* counting = new TCountingSprite(&game.Form->SpriteEngine);
    // The briefing has already counted frames, so the advance is measured from here and not from
    // 0.
    const int32_t frame = game.Form->SceneFrame;
    EXPECT_EQ(game.Frames(3), 3);
    EXPECT_EQ(game.Form->SceneFrame, frame + 3) << "every frame ran to its end";
    EXPECT_EQ(counting->Moves, 3) << "the sprites after the failing one moved";
    ASSERT_EQ(game.ErrorLines().size(), 1u) << "logged once, not once a frame";
    EXPECT_EQ(game.ErrorLines()[0], "boom (2026/12/18 12:00:00)");
    EXPECT_EQ(failing->Moves, 0);
}

// Both measured frames last 40 ms. With the free step MoveCount follows the clock and is 40; with
// the fixed step it is 16 whatever the clock says. The timer interval changes along with it, 0 for
// free running and 16 for fixed.
TEST(MainScenes, FixedTimeStepMovesBySixteen)
{
    TGame game;
    game.Start();
    game.Frames(1);
    game.Frames(1, 40);
    EXPECT_EQ(game.Form->MoveCount, 40);
    game.Backend.KeyDown(vkF7, true);
    game.Backend.KeyUp(vkF7);
    EXPECT_TRUE(game.Form->FixedTimeStep);
    EXPECT_EQ(game.Form->DXTimer.Interval(), 16);
    game.Frames(1, 40);
    EXPECT_EQ(game.Form->MoveCount, 16);
    game.Backend.KeyDown(vkF7, true);
    // Checked before the key is released: the switch happens on the press.
    EXPECT_FALSE(game.Form->FixedTimeStep);
    EXPECT_EQ(game.Form->DXTimer.Interval(), 0);
}

TEST(MainScenes, SurfaceEventsStartAndStopTheTimer)
{
    TGame game;
    game.Start();
    EXPECT_TRUE(game.Form->DXTimer.Enabled());
    // Finalize and Initialize reach the form through the surface's events, and the handlers there
    // switch the timer. Frames returns how many frames really ran, so 0 shows that a lost surface
    // is not drawn to.
    game.Form->DXDraw.Finalize();
    EXPECT_FALSE(game.Form->DXTimer.Enabled());
    EXPECT_EQ(game.Frames(2), 0);
    game.Form->DXDraw.Initialize();
    EXPECT_TRUE(game.Form->DXTimer.Enabled());
    EXPECT_EQ(game.Frames(2), 2);
}

}  // namespace
