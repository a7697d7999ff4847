// The player's options: [OPTIONS] kept and read back, bad values, the bindings through the key
// events and the input device, the briefing's take-off keys, the mark on the current mission.
#include "support/GameWorld.h"

#include "IniUnit/IniUnit.h"
#include "Main/Options.h"

namespace {

TEST(Options, MissingFileGivesTheDefaults)
{
    const TGameOptions o = ReadOptions((fs::temp_directory_path() / "movrak-no-such-options.ini").string());
    // This comparison would hold for any defaults the struct might have, so the lines below pin
    // the values themselves.
    EXPECT_EQ(o, TGameOptions{});
    EXPECT_EQ(o.WindowScale, 0);
    EXPECT_TRUE(o.FullScreenMissions);
    EXPECT_FALSE(o.FullScreenAspect);
    EXPECT_TRUE(o.VSync);
    EXPECT_EQ(o.SoundVolume, 100);
    EXPECT_TRUE(o.ConfirmAbort);
    EXPECT_TRUE(o.ShowBestScore);
    EXPECT_FALSE(o.TextOutline);
    EXPECT_EQ(o.Language, "ja");
    EXPECT_EQ(o.Bindings[acTurnLeft].Keys[0], 37);
    EXPECT_EQ(o.Bindings[acTurnLeft].Keys[1], 'H');
    EXPECT_EQ(o.Bindings[acGuns].Pad, 1);
}

TEST(Options, WrittenAndReadBackInTheirOwnSection)
{
    TGameDir dir;
    const std::string ini = dir.File("movrak.ini");
    // The settings share their file with the [GAME] section, which WriteOptions must leave
    // untouched.
    WriteAll(ini, "[GAME]\r\nDIFFICULTY=2\r\n");
    TGameOptions o;
    o.WindowScale = 3;
    o.FullScreenMissions = false;
    o.FullScreenAspect = true;
    o.VSync = false;
    o.SoundVolume = 35;
    o.MusicVolume = 0;
    o.Music = false;
    o.ConfirmAbort = false;
    o.ShowBestScore = false;
    o.TextOutline = true;
    // The path holds a space and characters outside ASCII, which must come back byte for byte.
    o.BgmUtf8 = "/home/p/Musique/caf\xC3\xA9 \xE2\x99\xAB.ogg";
    o.Bindings[acTurnLeft] = {{'A', 0x64}, 5};
    // H is by default the second key for turning left. It can go to the bombs here only because
    // the line above has already taken it away from there; otherwise the set would count as a
    // clash when read.
    o.Bindings[acBomb] = {{'N', 'H'}, 0};
    o.Bindings[acAbort] = {{0, 0}, 0};
    WriteOptions(ini, o);
    EXPECT_EQ(ReadOptions(ini), o);
    EXPECT_EQ(IniReadInteger(ini, "GAME", "DIFFICULTY", 0), 2) << "the original keys stay";
    EXPECT_EQ(IniReadString(ini, "OPTIONS", "FULLSCREEN_SCALE", ""), "aspect");
    EXPECT_EQ(IniReadString(ini, "OPTIONS", "KEY_TURN_LEFT", ""), "A,NUMPAD4");
    // The default "x" tells an empty entry from an absent one. An action without keys is written
    // as an empty value, so that it does not fall back to its built-in keys.
    EXPECT_EQ(IniReadString(ini, "OPTIONS", "KEY_ABORT", "x"), "");
    EXPECT_EQ(IniReadString(ini, "OPTIONS", "PAD_TURN_LEFT", ""), "5");

    // Only what changed is written again.
    TGameOptions next = o;
    next.SoundVolume = 80;
    // A marker that WriteOptions would never write itself. With the earlier options passed as
    // well, VSYNC is the same in both and its line must be left alone.
    IniWriteString(ini, "OPTIONS", "VSYNC", "hand-edited");
    WriteOptions(ini, next, &o);
    EXPECT_EQ(IniReadString(ini, "OPTIONS", "SOUND_VOLUME", ""), "80");
    EXPECT_EQ(IniReadString(ini, "OPTIONS", "VSYNC", ""), "hand-edited");
}

TEST(Options, BadValuesGiveTheirDefaults)
{
    struct Case { const char* line; };
    // Each bad line gets a directory of its own, so it is judged alone. Among them are values just
    // outside 0 to 100, keys that cannot be bound, three keys for two slots and the same key
    // twice.
    for (auto c : {Case{"WINDOW_SCALE=5"}, Case{"WINDOW_SCALE=0"}, Case{"WINDOW_SCALE=two"}, Case{"VSYNC=2"},
                   Case{"FULLSCREEN_MISSIONS=yes"}, Case{"FULLSCREEN_SCALE=stretch"}, Case{"SOUND_VOLUME=101"},
                   Case{"SOUND_VOLUME=-1"}, Case{"MUSIC_VOLUME=loud"}, Case{"MUSIC="}, Case{"LANGUAGE=xx"},
                   Case{"KEY_GUNS=NOSUCHKEY"}, Case{"KEY_GUNS=ENTER"}, Case{"KEY_GUNS=F1"}, Case{"KEY_GUNS=A,B,C"},
                   Case{"KEY_GUNS=A,A"}, Case{"PAD_GUNS=33"}, Case{"PAD_GUNS=-1"}, Case{"TEXT_OUTLINE=on"}}) {
        TGameDir dir;
        WriteAll(dir.File("movrak.ini"), std::string("[OPTIONS]\r\n") + c.line + "\r\n");
        EXPECT_EQ(ReadOptions(dir.File("movrak.ini")), TGameOptions{}) << c.line;
    }
    // A key that would stand for two actions: the whole set goes back to the built-in one.
    TGameDir dir;
    WriteAll(dir.File("movrak.ini"), "[OPTIONS]\r\nKEY_GUNS=A\r\nKEY_BOMB=A\r\nSOUND_VOLUME=20\r\n");
    const TGameOptions o = ReadOptions(dir.File("movrak.ini"));
    // The clash resets only the bindings: the volume of 20 from the same file still counts.
    EXPECT_EQ(o.Bindings, DefaultBindings());
    EXPECT_EQ(o.SoundVolume, 20);
    WriteAll(dir.File("movrak.ini"), "[OPTIONS]\r\nPAD_GUNS=3\r\n");
    // A single line can clash as well, because actions that the file does not name keep their
    // built-in buttons.
    EXPECT_EQ(ReadOptions(dir.File("movrak.ini")).Bindings, DefaultBindings()) << "button 3 drops bombs already";
}

// A running mission with no units, under the bindings of the settings file.
struct TBoundGame : TGame {
    // The settings must be on disk before Start reads them. The one frame at the end lets the
    // mission settle, so that the tests can use PlayerSprite.
    explicit TBoundGame(const std::string& options)
    {
        WriteAll(Dir.File("movrak.ini"), "[OPTIONS]\r\n" + options);
        Start();
        StartMission();
        Frames(1);
    }
    TPlayer& Player() { return *PlayerSprite; }
};

TEST(Options, BoundKeysActWhereTheBuiltInKeysAct)
{
    // The Left arrow changes its action here from turning to bombing, and throttle down keeps its
    // arrow as the second key beside S.
    TBoundGame game("KEY_TURN_LEFT=A\r\nKEY_THROTTLE_DOWN=S,DOWN\r\nKEY_BOMB=LEFT\r\nKEY_WIDE_MAP=W\r\n");
    ASSERT_EQ(game.Form->Scene, scMission);
    TPlayer& p = game.Player();

    game.Backend.KeyDown('A');
    EXPECT_TRUE(p.KeyLeft) << "the key event as the Left arrow's";
    EXPECT_TRUE(game.Backend.Raw.KeyHeld[vkLeft]) << "and held as the Left arrow for the input device";
    EXPECT_FALSE(game.Backend.Raw.KeyHeld[static_cast<unsigned char>('A')]);
    game.Backend.KeyUp('A');
    EXPECT_FALSE(p.KeyLeft);

    // S is the first slot of throttle down: the arrow's key event and its device state.
    ASSERT_FLOAT_EQ(p.Throttle, 1.0f);
    game.Backend.KeyDown('S');
    // One press counts twice: the key event lowers the throttle to 0.9 at once, and the next frame
    // finds the key held in the device state and lowers it to 0.8.
    EXPECT_NEAR(p.Throttle, 0.9f, 1e-6);
    game.Frames(1);
    EXPECT_NEAR(p.Throttle, 0.8f, 1e-6);
    game.Backend.KeyUp('S');

    // The Left arrow now drops bombs, and no longer turns.
    const int bombs = p.Bombs;
    // The arrow's own code must not reach the turn as well, or the player would turn with every
    // bomb dropped.
    game.Backend.KeyDown(vkLeft);
    EXPECT_FALSE(p.KeyLeft);
    game.Frames(1);
    EXPECT_EQ(p.Bombs, bombs - 1);
    game.Backend.KeyUp(vkLeft);

    const bool wide = game.Form->WideMapVisible;
    game.Backend.KeyDown('M');
    EXPECT_EQ(game.Form->WideMapVisible, wide) << "M is free now";
    game.Backend.KeyDown('W');
    EXPECT_NE(game.Form->WideMapVisible, wide);
}

TEST(Options, BoundPadButtonsGoThroughTheInputDeviceOrAsKeys)
{
    TBoundGame game("PAD_GUNS=6\r\nPAD_WINGMEN=5\r\n");
    TPlayer& p = game.Player();
    game.Backend.PadButton(1, true);
    // The guns are read from the input device once a frame, so a pad button shows in KeyFire only
    // after a frame has run. The wingmen signal further down comes as a key event and needs none.
    game.Frames(1);
    EXPECT_FALSE(p.KeyFire) << "button 1 is free now";
    game.Backend.PadButton(1, false);
    game.Backend.PadButton(6, true);
    game.Frames(1);
    EXPECT_TRUE(p.KeyFire);
    game.Backend.PadButton(6, false);
    game.Frames(1);
    EXPECT_FALSE(p.KeyFire);

    ASSERT_FALSE(game.Form->WingmanSignal);
    game.Backend.PadButton(5, true);
    EXPECT_TRUE(game.Form->WingmanSignal) << "as the F key's event";
    game.Backend.PadButton(5, false);
}

TEST(Options, EnterSpaceAndThePadTakeOffFromTheBriefing)
{
    // Each press goes to a game of its own, since a take-off leaves the briefing and would spoil
    // the next case.
    struct Case { const char* what; std::function<void(THeadlessBackend&)> press; bool takesOff; };
    const std::vector<Case> cases = {
        {"Enter", [](THeadlessBackend& b) { b.KeyDown(vkEnter); }, true},
        {"Space", [](THeadlessBackend& b) { b.KeyDown(vkSpace); }, true},
        {"pad A", [](THeadlessBackend& b) { b.PadButton(1, true); }, true},
        {"pad Start", [](THeadlessBackend& b) { b.PadButton(8, true); }, true},
        {"Alt+Enter", [](THeadlessBackend& b) { b.KeyDown(vkEnter, true); }, false},
        {"pad B", [](THeadlessBackend& b) { b.PadButton(2, true); }, false},
        {"V", [](THeadlessBackend& b) { b.KeyDown('V'); }, false},
    };
    for (const Case& c : cases) {
        TGame game;
        game.Start();
        game.Frames(1);
        ASSERT_EQ(game.Form->Scene, scBriefing);
        c.press(game.Backend);
        // 4 is scMission and 2 is scBriefing, so a press that must not take off has to leave the
        // scene as it was.
        EXPECT_EQ(game.Form->Scene, c.takesOff ? 4 : 2) << c.what;
    }

    // A key held from before, and its auto-repeat, do not take off; a fresh press does.
    TGame game;
    game.Start();
    game.Frames(1);
    // The scene is switched by hand so that Space goes down outside the briefing. The second
    // KeyDown, with no KeyUp between, is then an auto-repeat and not a new press.
    game.Form->Scene = scMission;
    game.Backend.KeyDown(vkSpace);
    game.Form->Scene = scBriefing;
    game.Backend.KeyDown(vkSpace);
    EXPECT_EQ(game.Form->Scene, scBriefing);
    game.Backend.KeyUp(vkSpace);
    game.Backend.KeyDown(vkSpace);
    EXPECT_EQ(game.Form->Scene, scMission);
}

TEST(Options, TheCurrentMissionHasTheMark)
{
    TGame game;
    game.Dir.Save("tgnd.mis", *SmallMission("ground"));
    game.Start();
    game.Frames(1);
    TMainMenu& menu = game.Form->MainMenu1;
    EXPECT_TRUE(menu.FindItem("N7")->Checked);
    // Only a change of this number matters, so the old one is kept for comparison and no fixed
    // value is expected.
    const int version = game.Form->PanelModel.MissionMemoVersion;
    ASSERT_TRUE(game.Backend.ClickMenu("N8"));
    EXPECT_TRUE(menu.FindItem("N8")->Checked);
    EXPECT_FALSE(menu.FindItem("N7")->Checked);
    EXPECT_NE(game.Form->PanelModel.MissionMemoVersion, version) << "the new briefing is shown from its top";
    game.Dir.Save("sub/mine.mis", *SmallMission("mine"));
    // The answer is queued before the click, because the dialog is opened and answered while
    // ClickMenu runs.
    game.Backend.DialogsDev.OpenAnswers.push_back(game.Dir.File("sub/mine.mis"));
    ASSERT_TRUE(game.Backend.ClickMenu("N10"));
    // A mission opened from a file of the player's choice has no menu entry of its own, so the old
    // mark must go and no other may appear.
    for (const char* name : {"N7", "N8", "Load1", "Load2", "Load3", "Load4", "Load5"})
        EXPECT_FALSE(menu.FindItem(name)->Checked) << name;
}

}  // namespace

namespace {

TEST(OptionsWindow, EveryChangeTakesEffectAtOnceAndIsKept)
{
    TGame game;
    game.Start();
    game.Frames(1);
    ASSERT_TRUE(game.Backend.ClickMenu("OptionSettings"));
    TFormWindow& w = game.Form->OptionsWindow;
    ASSERT_TRUE(w.Visible);
    const std::string ini = game.Dir.File("movrak.ini");

    // The choice is an index from zero: entry 2 stands for scale 3.
    w.Choose("WindowScale", 2);
    EXPECT_EQ(game.Backend.AppliedOptions().WindowScale, 3);
    w.Slide("SoundVolume", 40);
    EXPECT_EQ(game.Backend.AppliedOptions().SoundVolume, 40);
    w.Slide("MusicVolume", 250);
    EXPECT_EQ(game.Backend.AppliedOptions().MusicVolume, 100) << "kept to 0..100";
    w.Click("VSync");
    EXPECT_FALSE(game.Backend.AppliedOptions().VSync);
    w.Choose("FullScreenScale", 1);
    EXPECT_TRUE(game.Backend.AppliedOptions().FullScreenAspect);
    w.Click("FullScreenMissions");
    w.Click("TextOutline");
    w.Click("ConfirmAbort");
    w.Click("ShowBestScore");

    // Something has to be playing first, or the empty name checked after StopMusic would prove
    // nothing.
    game.Backend.MusicDev.Playing = "x.ogg";
    w.Click("StopMusic");
    EXPECT_TRUE(game.Backend.MusicDev.Playing.empty());
    w.Click("Music");
    // Switching music off reaches the backend as volume 0. The file keeps the switch separately,
    // as MUSIC=0.
    EXPECT_EQ(game.Backend.AppliedOptions().MusicVolume, 0) << "music off";

    struct Case { const char* key; const char* value; };
    // The file is read while the window is still open, so the values must have been written at
    // each change and not on closing.
    for (auto c : {Case{"WINDOW_SCALE", "3"}, Case{"SOUND_VOLUME", "40"}, Case{"VSYNC", "0"},
                   Case{"FULLSCREEN_SCALE", "aspect"}, Case{"FULLSCREEN_MISSIONS", "0"}, Case{"TEXT_OUTLINE", "1"},
                   Case{"CONFIRM_ABORT", "0"}, Case{"SHOW_BEST_SCORE", "0"}, Case{"MUSIC", "0"}})
        EXPECT_EQ(IniReadString(ini, "OPTIONS", c.key, ""), c.value) << c.key;

    // The next start reads them back, and missions stay in the window.
    game.Close();
    TGame again;
    // Each game has its own directory, so the settings are carried over by hand, and before Start,
    // which reads them.
    fs::copy_file(ini, again.Dir.File("movrak.ini"));
    again.Start();
    EXPECT_EQ(again.Form->Options.SoundVolume, 40);
    EXPECT_EQ(again.Backend.AppliedOptions().WindowScale, 3);
    again.StartMission();
    ASSERT_EQ(again.Form->Scene, 4);
    EXPECT_FALSE(again.Form->DXDraw.FullScreenOption());
}

TEST(OptionsWindow, KeysAreBoundByPressingThemAndAKeyUsedTwiceIsRefused)
{
    TGame game;
    game.Start();
    game.Frames(1);
    game.Form->OpenOptionsWindow();
    TFormWindow& w = game.Form->OptionsWindow;

    w.Click("KEY_BOMB_1");
    ASSERT_NE(w.ListeningField(), nullptr);
    // The first argument is a key code and the second a pad button; the one not used is 0.
    w.PressKey('N', 0);
    EXPECT_EQ(game.Form->Options.Bindings[acBomb].Keys[0], 'N');
    EXPECT_EQ(w.Find("KEY_BOMB_1")->Caption, "N");
    EXPECT_EQ(IniReadString(game.Dir.File("movrak.ini"), "OPTIONS", "KEY_BOMB", ""), "N");
    // The backend turns a bound key into the built-in key of its action: N now arrives as B, the
    // bomb key.
    EXPECT_EQ(game.Backend.GameKey('N'), 'B') << "in force at once";

    struct Case { int vk; const char8_t* message; };
    // V is refused because it already fires rockets, and the message names that action. Enter (13)
    // and F1 (0x70) cannot be bound at all. After each refusal the slot must still be empty.
    for (auto c : {Case{'V', u8"ロケット弾発射"}, Case{13, u8"割り当てられません"}, Case{0x70, u8"割り当てられません"}}) {
        w.Click("KEY_BOMB_2");
        w.PressKey(c.vk, 0);
        EXPECT_EQ(game.Form->Options.Bindings[acBomb].Keys[1], 0) << c.vk;
        EXPECT_NE(w.Find("BindingMessage")->Caption.find(Sjis(c.message)), std::string::npos) << c.vk;
    }
    w.Click("PAD_WINGMEN");
    w.PressKey(0, 2);
    EXPECT_EQ(game.Form->Options.Bindings[acWingmen].Pad, 0) << "button 2 fires rockets";
    // The refusal above has also ended the listening, so button 6 is ignored until the field is
    // clicked again.
    w.PressKey(0, 6);   // not listening any more
    EXPECT_EQ(game.Form->Options.Bindings[acWingmen].Pad, 0);
    w.Click("PAD_WINGMEN");
    w.PressKey(0, 6);
    EXPECT_EQ(game.Form->Options.Bindings[acWingmen].Pad, 6);
    EXPECT_EQ(w.Find("PAD_WINGMEN")->Caption, "RB");

    w.Click("KEY_ABORT_1");
    // While a field listens, BackSpace empties the slot instead of being bound to it.
    w.PressKey(8, 0);   // BackSpace clears
    EXPECT_EQ(game.Form->Options.Bindings[acAbort].Keys[0], 0);

    w.Click("DefaultKeys");
    EXPECT_EQ(game.Form->Options.Bindings, DefaultBindings());
    EXPECT_EQ(game.Backend.GameKey('N'), 'N');
    // The defaults are written out as values, replacing the N stored earlier, so the next start
    // does not bring it back.
    EXPECT_EQ(IniReadString(game.Dir.File("movrak.ini"), "OPTIONS", "KEY_BOMB", ""), "B");
}

}  // namespace
