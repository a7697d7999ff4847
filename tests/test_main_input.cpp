// Keys, the input-device mapping and the pause.
#include "support/GameWorld.h"

namespace {

// A running mission with no units (won at once, so the scene stays for about six seconds).
struct TMissionGame : TGame {
    TMissionGame()
    {
        Start();
        StartMission();
        Frames(1);
    }
    // Reads the global anew at each call. It is null outside a mission, so this may be used only
    // once the mission runs.
    TPlayer& Player() { return *PlayerSprite; }
};

TEST(MainInput, HeldLeftArrowTurnsOnEveryPressAndEveryFrame)
{
    TMissionGame game;
    ASSERT_EQ(game.Form->Scene, scMission);
    game.Backend.KeyDown(vkLeft);
    EXPECT_TRUE(game.Player().KeyLeft) << "the key event";
    // Cleared by hand here and in the loop, so that only a new key event or the next frame's
    // mapping can set it again.
    game.Player().KeyLeft = false;
    game.Backend.KeyDown(vkLeft);   // auto-repeat
    EXPECT_TRUE(game.Player().KeyLeft);
    for (int i = 0; i < 3; ++i) {
        game.Player().KeyLeft = false;
        game.Frames(1);
        EXPECT_TRUE(game.Player().KeyLeft) << "the mapping sends the held state every frame";
    }
    game.Backend.KeyUp(vkLeft);
    EXPECT_FALSE(game.Player().KeyLeft);
    // Set although the key is up: the mapping has to send the released state too, and so clears
    // it.
    game.Player().KeyLeft = true;
    game.Frames(1);
    EXPECT_FALSE(game.Player().KeyLeft) << "and the release from the next frame";
}

TEST(MainInput, ReleasesOfTheOncePerPressKeysSendNothing)
{
    TMissionGame game;
    TPlayer& p = game.Player();
    ASSERT_FLOAT_EQ(p.Throttle, 1.0f);
    // One press acts twice here: the event takes the throttle from 1.0 to 0.9 and the mapping in
    // the next frame to 0.8. After that the held key changes nothing.
    game.Backend.KeyDown(vkDown);
    EXPECT_NEAR(p.Throttle, 0.9f, 1e-6) << "the key event";
    game.Frames(1);
    EXPECT_NEAR(p.Throttle, 0.8f, 1e-6) << "the arrow is in the keyboard assignment: once more by the mapping";
    game.Frames(2);
    EXPECT_NEAR(p.Throttle, 0.8f, 1e-6) << "held: the state was removed";
    game.Backend.KeyUp(vkDown);
    game.Frames(1);
    EXPECT_NEAR(p.Throttle, 0.8f, 1e-6) << "no release call (it would lower the throttle again)";
    // Pressed and released with no frame between, so only the event acts and the throttle rises by
    // one step, from 0.8 to 0.9.
    game.Backend.KeyDown(vkUp);
    game.Backend.KeyUp(vkUp);
    EXPECT_NEAR(p.Throttle, 0.9f, 1e-6);

    const int bombs = p.Bombs, rockets = p.Rockets;
    ASSERT_GT(bombs, 0);
    ASSERT_GT(rockets, 0);
    game.Backend.KeyDown(vkB);
    game.Frames(1);
    game.Backend.KeyUp(vkB);
    game.Frames(1);
    EXPECT_EQ(p.Bombs, bombs - 1) << "B is not in the keyboard assignment; its release sends nothing";
    game.Backend.KeyDown(vkV);
    game.Backend.KeyUp(vkV);
    game.Frames(1);
    EXPECT_EQ(p.Rockets, rockets - 1);
    game.Backend.KeyDown(vkC);
    EXPECT_EQ(p.FlightState, fsClimbing);
    // A full evade time and level flight leave nothing to prevent an evade, so a release taken for
    // a press would show as a change of state.
    p.EvadeTime = 5000;
    p.FlightState = fsLevel;
    game.Backend.KeyUp(vkC);
    EXPECT_EQ(p.FlightState, fsLevel) << "releasing C starts no evade";
}

TEST(MainInput, KeysOfTheAssignmentOnlyActThroughTheMapping)
{
    TMissionGame game;
    TPlayer& p = game.Player();
    game.Backend.KeyDown('J');   // down, through the mapping only
    // No frame has run yet, so an unchanged throttle proves that the event itself does nothing for
    // this key. Its press therefore costs one step, not the two of the down arrow.
    EXPECT_FLOAT_EQ(p.Throttle, 1.0f);
    game.Frames(1);
    EXPECT_NEAR(p.Throttle, 0.9f, 1e-6);
    game.Backend.KeyDown('H');
    game.Frames(1);
    EXPECT_TRUE(p.KeyLeft);
    game.Backend.KeyUp('H');
    game.Frames(1);
    EXPECT_FALSE(p.KeyLeft);
}

TEST(MainInput, WingmanSignalTextsInOrder)
{
    TGame game;
    game.Start();
    game.Frames(1);
    game.Backend.KeyDown(vkF);
    EXPECT_TRUE(game.Form->WingmanSignal);
    EXPECT_EQ(game.Form->HQMessage, Sjis(u8"友軍機に「ついて来い」信号を送りました。"));
    // An old age is set by hand, so that the 0 below can only come from the second signal.
    game.Form->HQMessageAge = 3000;
    game.Backend.KeyDown(vkF);
    EXPECT_FALSE(game.Form->WingmanSignal);
    EXPECT_EQ(game.Form->HQMessage, Sjis(u8"友軍機に「散開して各個に行動」信号を送りました。"));
    EXPECT_EQ(game.Form->HQMessageAge, 0);
    // Every mission starts with the signal off: its first F is follow-me.
    game.Backend.KeyDown(vkF);
    // The third press has left the signal on. If it were carried over, the first F of the mission
    // would send the other text.
    game.StartMission();
    game.Frames(1);
    game.Backend.KeyDown(vkF);
    EXPECT_EQ(game.Form->HQMessage, Sjis(u8"友軍機に「ついて来い」信号を送りました。"));
}

TEST(MainInput, WideMapKeyToggles)
{
    TMissionGame game;
    EXPECT_TRUE(game.Form->WideMapVisible);
    game.Backend.KeyDown(vkM);
    EXPECT_FALSE(game.Form->WideMapVisible);
    game.Backend.KeyDown(vkM);
    EXPECT_TRUE(game.Form->WideMapVisible);
}

TEST(MainInput, EscOnlyInTheMissionLeadsToFailure)
{
    TGame game;
    game.Start();
    game.Frames(1);
    // The clock shows whether the key handler waited: any fade would move it on during KeyDown.
    const uint32_t before = game.Backend.ClockDev.Now;
    game.Backend.KeyDown(vkEsc);
    EXPECT_EQ(game.Form->NextScene, scNone);
    EXPECT_EQ(game.Backend.ClockDev.Now, before) << "no fade in the briefing";
    game.Frames(2);
    EXPECT_EQ(game.Form->Scene, scBriefing);

    game.StartMission();
    game.Frames(2);
    const uint32_t start = game.Backend.ClockDev.Now;
    game.Backend.KeyDown(vkEsc);
    // The handler only asks for the next scene and spends the 1200 ms; the change itself waits for
    // the following frame, so Scene is still the mission here.
    EXPECT_EQ(game.Form->NextScene, scFailure);
    EXPECT_EQ(game.Backend.ClockDev.Now - start, 1200u) << "fade and sleep";
    EXPECT_EQ(game.Form->Scene, scMission);
    game.Frames(1);
    EXPECT_EQ(game.Form->Scene, scFailure);
    EXPECT_FALSE(ControlsActive);
    // The end text is a sprite and is looked for only after two more frames.
    game.Frames(2);
    ASSERT_EQ(game.Count<TMojiSprite>(), 1);
    EXPECT_EQ(dynamic_cast<TMojiSprite*>(game.Form->SpriteEngine.Items(0))->Text, Sjis(u8"任務失敗"));
    EXPECT_FALSE(fs::exists(game.Dir.File("scores.log"))) << "an abort writes no score";
}

TEST(MainInput, PauseKeyInTheBriefingDoesNothingButPArmsThePause)
{
    TGame game;
    game.Start();
    game.Frames(1);
    game.Backend.KeyDown(vkPause);
    EXPECT_FALSE(game.Form->GamePause->Checked);
    game.Backend.KeyDown(vkP);
    EXPECT_TRUE(game.Form->GamePause->Checked);
    EXPECT_EQ(game.Frames(10), 10) << "the briefing does not stop";
    game.Backend.ClickMenu("OptionDrawBgd");   // no ground: only the mark is yellow
    game.StartMission();
    // Frames returns how many really ran. The pause lets the mission run five frames, counted in
    // Tag, and then switches the timer off, so 95 of the 100 never happen.
    EXPECT_EQ(game.Frames(100), 5) << "the mission stops after its fifth frame";
    EXPECT_FALSE(game.Form->DXTimer.Enabled());
    EXPECT_EQ(game.Form->GamePause->Tag, 5);
    EXPECT_GT(game.PresentedPixels(game.Form->ColorYellow), 200) << "showing the mark";
    // Pause again: the mark goes, the frames resume.
    game.Backend.KeyDown(vkPause);
    // Unchecking also sets the count back to 0, so a later pause starts its five frames afresh.
    EXPECT_FALSE(game.Form->GamePause->Checked);
    EXPECT_EQ(game.Form->GamePause->Tag, 0);
    EXPECT_EQ(game.Frames(3), 3);
}

TEST(MainInput, AltEnterWhilePausedRunsExactlyOneFrame)
{
    TMissionGame game;
    game.Backend.ClickMenu("OptionDrawBgd");
    game.Backend.KeyDown(vkP);
    // Far more frames than the pause needs, so that the timer has surely stopped.
    game.Frames(100);
    ASSERT_FALSE(game.Form->DXTimer.Enabled());
    ASSERT_TRUE(game.Form->DXDraw.FullScreenOption());
    const int32_t frame = game.Form->SceneFrame;
    // The second argument means that Alt is held.
    game.Backend.KeyDown(vkEnter, true);
    game.Backend.KeyUp(vkEnter);
    EXPECT_FALSE(game.Form->DXDraw.FullScreenOption()) << "to a window";
    // The switch allows a single frame, which draws the picture and the mark again, and then the
    // pause holds as before.
    EXPECT_EQ(game.Frames(100), 1);
    EXPECT_EQ(game.Form->SceneFrame, frame + 1);
    EXPECT_FALSE(game.Form->DXTimer.Enabled());
    EXPECT_GT(game.PresentedPixels(game.Form->ColorYellow), 200);
    game.Backend.KeyDown(vkEnter, true);
    EXPECT_TRUE(game.Form->DXDraw.FullScreenOption()) << "and back";
}

TEST(MainInput, AltEnterNeverFiresARocketButEnterAloneDoes)
{
    TMissionGame game;
    const int32_t rockets = game.Player().Rockets;
    ASSERT_GT(rockets, 1);
    game.Backend.KeyDown(vkEnter, true);
    // Enter stays down for several frames, so both the key event and the mapping have had their
    // chance to fire before the count is read.
    game.Frames(5);
    game.Backend.KeyUp(vkEnter);
    game.Frames(5);
    EXPECT_EQ(game.Player().Rockets, rockets) << "the switch to a window";
    game.Backend.KeyDown(vkEnter);
    game.Frames(5);
    game.Backend.KeyUp(vkEnter);
    // Held for five frames as well, yet it costs one rocket: one press, one shot.
    EXPECT_EQ(game.Player().Rockets, rockets - 1);
}

TEST(MainInput, AltF7TwiceReturnsToRealTime)
{
    TGame game;
    game.Start();
    game.Backend.KeyDown(vkF7, true);
    // The setting is a toggle, so two presses must leave it where it began, with an interval of 0.
    game.Backend.KeyDown(vkF7, true);
    EXPECT_FALSE(game.Form->FixedTimeStep);
    EXPECT_EQ(game.Form->DXTimer.Interval(), 0);
    game.Backend.KeyDown(vkF7);   // without Alt
    EXPECT_FALSE(game.Form->FixedTimeStep);
}

TEST(MainInput, JoystickButtonsActOncePerPress)
{
    TMissionGame game;
    TPlayer& p = game.Player();
    const int bombs = p.Bombs;
    // One bit for each button, widened to 64 bits before the shift so that high button numbers
    // stay defined. Held for three frames, it drops one bomb.
    game.Backend.Raw.Joystick = uint64_t(1) << isButton3;
    game.Frames(3);
    EXPECT_EQ(p.Bombs, bombs - 1);
    game.Backend.Raw.Joystick = 0;
    // The mapping sees the release only if a frame runs with the bit clear; without this frame the
    // next press would look like the same one still held.
    game.Frames(1);
    game.Backend.Raw.Joystick = uint64_t(1) << isButton3;
    game.Frames(1);
    EXPECT_EQ(p.Bombs, bombs - 2);
}

TEST(MainInput, ControlKeysDoNothingOutsideTheMission)
{
    TGame game;
    game.Start();
    game.Frames(1);
    // There is no player in the briefing, so these keys have to be dropped before anything reads
    // PlayerSprite.
    game.Backend.KeyDown(vkLeft);
    game.Backend.KeyDown(vkB);
    game.Frames(2);
    EXPECT_EQ(PlayerSprite, nullptr);
    EXPECT_TRUE(game.ErrorLines().empty());
}

}  // namespace

TEST(MainInput, AFullScreenLeftByThePlatformIsAWindowAgainAndAltEnterGoesBack)
{
    TMissionGame game;
    ASSERT_TRUE(game.Form->DXDraw.FullScreenOption());
    ASSERT_FALSE(game.Form->MainMenu1.Visible);
    // Called directly, standing in for the platform's report that full screen has ended.
    game.Form->FormFullScreenLeft();
    EXPECT_FALSE(game.Form->DXDraw.FullScreenOption());
    EXPECT_TRUE(game.Form->MainMenu1.Visible) << "the menu bar is back with the window";
    // The call has to set the window state and not toggle it; a toggle would go back to full
    // screen on this second report.
    game.Form->FormFullScreenLeft();
    EXPECT_FALSE(game.Form->DXDraw.FullScreenOption()) << "told twice, still a window";
    game.Backend.KeyDown(vkEnter, true);
    game.Backend.KeyUp(vkEnter);
    EXPECT_TRUE(game.Form->DXDraw.FullScreenOption()) << "one Alt+Enter goes full screen again";
}
