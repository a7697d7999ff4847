// The mission scene: its start, the win and defeat rules, unlocks and the score log; the set-up.
#include "support/GameWorld.h"

#include "DDUtls/DDUtls.h"
#include "Main/MainRules.h"
#include "SpriteClasses/EventTriggers.h"
#include "SpriteClasses/ScrollBackground.h"

namespace {

// 6000 / 16 is 375 frames, which reach 6000 ms exactly but do not pass it. The two more make 377
// frames, or 6032 ms.
constexpr int kSixSeconds = 6000 / 16 + 2;   // frames until a count-down has passed 6000 ms

TEST(MainMission, StartSetsUpThePlayerByDifficulty)
{
    struct Case { uint8_t difficulty; int hitPoints; int score; int rounds; };
    // A harder game starts with fewer hit points but a higher score. The rounds are the three
    // values of the small mission's loadout, one for each difficulty, so a wrong slot shows up as
    // a wrong hundred.
    for (auto c : {Case{0, 500, 0, 100}, Case{1, 350, 5000, 200}, Case{2, 200, 10000, 300}}) {
        TGame game;
        game.Start();
        // The difficulty must be set before the mission starts, because hit points, score and
        // loadout are fixed at the start.
        game.Form->SetDifficulty(c.difficulty);
        game.StartMission();
        TMainForm& form = *game.Form;
        ASSERT_EQ(form.Scene, scMission);
        EXPECT_FALSE(form.PanelModel.Visible);
        EXPECT_TRUE(form.DXDraw.FullScreenOption());
        EXPECT_TRUE(form.WideMapVisible);
        EXPECT_FALSE(form.WingmanSignal);
        ASSERT_NE(PlayerSprite, nullptr);
        ASSERT_NE(CameraSprite, nullptr);
        EXPECT_TRUE(ControlsActive);
        EXPECT_EQ(PlayerSprite->HitPoints, c.hitPoints);
        EXPECT_EQ(form.Score, c.score);
        EXPECT_EQ(form.LoadoutGunRounds, c.rounds) << "the difficulty's slot of the loadout";
        EXPECT_EQ(PlayerSprite->Heading, 315);
        EXPECT_EQ(PlayerSprite->X, 4500);
        EXPECT_EQ(PlayerSprite->Y, 4500);
        EXPECT_EQ(PlayerSprite->Z(), 10);
        EXPECT_EQ(PlayerSprite->Course.Travelled, 0) << "StartCourse applied";
        EXPECT_NEAR(PlayerSprite->Course.Bearing, 315 * M_PI / 180, 1e-12);
        // The product is made in float and only then widened, as an exact comparison needs: 0.3f
        // widened is about 0.30000001, which does not equal the double 0.3.
        EXPECT_EQ(PlayerSprite->Course.Speed, static_cast<double>(0.3f * 1.0f)) << "MaxSpeed * Throttle";
        EXPECT_FLOAT_EQ(PlayerSprite->MaxSpeed, 0.3f);
        EXPECT_EQ(form.HQMessage, "");
        EXPECT_EQ(form.MissionWon, 0);
        EXPECT_EQ(game.Count<TScrollBackground>(), 1);
    }
}

// The aircraft flies as fast before the first throttle key as after a key that leaves full
// throttle as it is, whatever the frames' move count.
TEST(MainMission, TheStartSpeedIsTheSpeedOfFullThrottle)
{
    constexpr int kThrottleUp = 38;
    constexpr int kFrames = 20;
    for (int32_t moveCount : {15, 16, 17, 25}) {
        // Index 0 holds the way flown without a key, index 1 the way after the throttle key. Each
        // run has a game of its own, so that both begin from the same place and state.
        double dx[2] = {}, dy[2] = {};
        for (int pressed = 0; pressed < 2; ++pressed) {
            TGame game;
            game.Start();
            game.StartMission();
            ASSERT_EQ(game.Form->Scene, 4);
            if (pressed) {
                game.Backend.KeyDown(kThrottleUp);
                game.Backend.KeyUp(kThrottleUp);
                EXPECT_FLOAT_EQ(PlayerSprite->Throttle, 1.0f);
            }
            const double x = PlayerSprite->X, y = PlayerSprite->Y;
            // The engine is moved directly instead of through Frames, because the move count must
            // be the one chosen by the test and not the one the clock yields.
            for (int i = 0; i < kFrames; ++i) game.Form->SpriteEngine.Move(moveCount);
            dx[pressed] = PlayerSprite->X - x;
            dy[pressed] = PlayerSprite->Y - y;
        }
        EXPECT_EQ(dx[0], dx[1]) << "move count " << moveCount;
        EXPECT_EQ(dy[0], dy[1]) << "move count " << moveCount;
        // In double the product is 4.50000018, just over the half, and rounds to 5. In float it
        // would be 4.5 exactly, and Round would halve that to the even 4. Each axis takes 5 *
        // 0.7071 = 3.54, rounded to 4, which makes 80 px in 20 frames.
        if (moveCount == 15) {
            // Round(15 * 0.3f) = 5 px a frame along 315 degrees, 4 on each axis (4 px, 3 on each, before)
            EXPECT_EQ(dx[0], 4 * kFrames);
            EXPECT_EQ(dy[0], -4 * kFrames);
        }
    }
}

TEST(MainMission, WonInTheFirstFrameWithoutEnemyGoalsThenSuccessSceneUnlockAndScore)
{
    TGame game;
    game.Dir.Save("1.mis", *SmallMission("one"));
    game.Start();
    game.StartMission("1.mis");
    game.Frames(1);
    TMainForm& form = *game.Form;
    EXPECT_EQ(form.MissionWon, 1);
    EXPECT_EQ(form.HQMessage, Sjis(u8"司令部：任務完了。ただちに帰還せよ。"));
    EXPECT_EQ(form.MissionFailed, 0);
    // With the first frame this makes 374 frames, or 5984 ms, so the count-down cannot have passed
    // 6000 yet and the mission must still be on. Six frames more make 380, or 6080 ms, and the
    // success scene must have come.
    game.Frames(kSixSeconds - 4);
    EXPECT_EQ(form.Scene, scMission);
    game.Frames(6);
    ASSERT_EQ(form.Scene, scSuccess);
    // Winning mission one writes the very text that the menu accepts for mission two. The menu is
    // then asked through MenuFileClick, so the test covers the whole way from the victory to the
    // enabled item.
    EXPECT_EQ(IniReadString(game.Dir.File("movrak.ini"), "missions", "2", "0"), "48213");
    EXPECT_EQ(CrLfLines(game.Dir.File("scores.log")), (std::vector<std::string>{"2026/12/18 12:00:00,1.MIS,0"}));
    form.MenuFileClick();
    EXPECT_TRUE(form.LoadItems[1]->Enabled);
}

// mended: an error that repeats every frame (a sprite that can never move) kept the mission from
// ever ending; the end-of-mission rules now run as in any frame.
TEST(MainMission, ASpriteFailingEveryFrameDoesNotKeepTheMissionFromEnding)
{
    class TAlwaysFailing : public TSprite {
    public:
        using TSprite::TSprite;
    protected:
        // The error is thrown from the sprite's own move, so it comes up again in each frame for
        // as long as the sprite is in the engine.
        void DoMove(int32_t) override { throw EGameError("always"); }
    };
    TGame game;
    game.Dir.Save("1.mis", *SmallMission("one"));
    game.Start();
    game.StartMission("1.mis");
    // Passing the engine to the constructor puts the sprite in its list, so no pointer is kept
    // here. It is added once the mission is running, and takes part from the next frame on.
    new TAlwaysFailing(&game.Form->SpriteEngine);
    game.Frames(1);
    EXPECT_EQ(game.Form->MissionWon, 1);
    game.Frames(kSixSeconds + 2);
    EXPECT_EQ(game.Form->Scene, 5);
    // The sprite fails in hundreds of frames, yet one line is expected: the same error repeated
    // must not fill the log.
    EXPECT_EQ(game.ErrorLines(), (std::vector<std::string>{"always (2026/12/18 12:00:00)"}));
}

TEST(MainMission, UnlockKeyByFileNameFromAnyFolder)
{
    struct Case { const char* file; const char* key; };
    // The whole file name decides, in any case and from any folder. 11.mis therefore unlocks
    // nothing although it ends in 1.mis, and 5.mis has no mission after it to unlock. A null key
    // stands for the empty answer.
    for (auto c : {Case{"1.mis", "2"}, Case{"sub/1.MIS", "2"}, Case{"2.mis", "3"}, Case{"x/3.Mis", "4"},
                   Case{"4.mis", "5"}, Case{"5.mis", nullptr}, Case{"my.mis", nullptr}, Case{"11.mis", nullptr}}) {
        EXPECT_EQ(UnlockKeyFor(c.file), c.key ? c.key : "") << c.file;
    }
    EXPECT_EQ(UpperFileName("/a/b/my1.mis"), "MY1.MIS");
    // Double-byte names keep their characters whole: the second byte of 表 is a backslash and that
    // of ヂ a lower-case letter.
    EXPECT_EQ(UpperFileName(Sjis(u8"/a/表ヂa.mis")), Sjis(u8"表ヂA.MIS"));
    EXPECT_EQ(UnlockKeyFor(Sjis(u8"/表/1.mis")), "2");
}

TEST(MainMission, FiveAndUserMissionsWriteNoKeyButAScoreLine)
{
    // A user's mission that happens to be called 1.mis counts as mission one, because only the
    // name without its folder is looked at. It writes key 2 and is logged without the folder.
    for (const char* file : {"sub/1.mis", "5.mis"}) {
        TGame game;
        game.Dir.Save(file, *SmallMission("m"));
        game.Start();
        // The highest difficulty starts with a score of 10000, and nothing is scored on the way,
        // so that number must appear at the end of the log line.
        game.Form->SetDifficulty(2);
        game.StartMission(file);
        game.Frames(kSixSeconds + 2);
        ASSERT_EQ(game.Form->Scene, scSuccess) << file;
        const bool one = std::string(file) == "sub/1.mis";
        EXPECT_EQ(IniReadString(game.Dir.File("movrak.ini"), "missions", "2", "0"), one ? "48213" : "0");
        // Neither mission may touch these keys: mission one opens just the next one, and mission
        // five opens none.
        for (const char* key : {"3", "4", "5"})
            EXPECT_EQ(IniReadString(game.Dir.File("movrak.ini"), "missions", key, "0"), "0");
        const auto lines = CrLfLines(game.Dir.File("scores.log"));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("2026/12/18 12:00:00,") + (one ? "1.MIS" : "5.MIS") + ",10000");
    }
}

TEST(MainMission, LaterSuccessesAddLines)
{
    TGame game;
    game.Start();
    for (int i = 0; i < 2; ++i) {
        game.StartMission();
        // The 477 frames cover the six seconds of the mission and also the success scene after it.
        // The second start needs the game to be back in the briefing, hence the assertion.
        game.Frames(kSixSeconds + 100);
        ASSERT_EQ(game.Form->Scene, scBriefing);
    }
    EXPECT_EQ(CrLfLines(game.Dir.File("scores.log")).size(), 2u);
}

TEST(MainMission, AFailedScoreWriteIsLoggedAndTheSuccessSceneFollows)
{
    TGame game;
    fs::create_directories(game.Dir.Path / "scores.log");   // cannot be opened as a file
    game.Start();
    game.StartMission();
    game.Frames(kSixSeconds + 2);
    EXPECT_EQ(game.Form->Scene, scSuccess);
    const auto lines = game.ErrorLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(Sjis(u8"に書き込めません")), std::string::npos);
    EXPECT_NE(lines[0].find("scores.log"), std::string::npos);
}

TEST(MainMission, DefeatModeOneWithoutFriendlyGoalFailsAtOnce)
{
    TGame game;
    auto record = SmallMission("defend");
    // This rule fails the mission when no friendly goal is left. The small mission has none to
    // begin with, so the defeat comes in the first frame.
    record->DefeatMode = 1;
    // Without this the mission, having no enemy goal, would be won in its first frame. Other tests
    // below set it for the same reason, to keep the mission running.
    record->WinMode = 1;
    game.Dir.Save("defend.mis", *record);
    game.Start();
    game.StartMission("defend.mis");
    game.Frames(1);
    EXPECT_EQ(game.Form->MissionFailed, 1);
    EXPECT_EQ(game.Form->MissionWon, 0);
    EXPECT_EQ(game.Form->HQMessage, Sjis(u8"司令部：目標が破壊された。作戦を中止せよ。"));
    game.Frames(kSixSeconds + 2);
    EXPECT_EQ(game.Form->Scene, scFailure);
    EXPECT_FALSE(fs::exists(game.Dir.File("scores.log")));
}

TEST(MainMission, GoalUnitsKeepTheMissionGoing)
{
    TGame game;
    auto record = SmallMission("goals");
    record->DefeatMode = 0;
    record->Units[0] = EmptyEntry();
    record->Units[0].Kind = ukLongTent;
    record->Units[0].X = 4000;
    record->Units[0].Y = 4000;
    record->Units[0].IsGoal = 1;
    // Being a goal and being an enemy are separate marks, and the victory rule needs both. The
    // wingman below is neither, so it cannot hold up the victory, but it does show in the counts.
    record->Units[0].IsEnemy = 1;
    record->Units[1] = EmptyEntry();
    record->Units[1].Kind = ukWmHayabusa;
    record->Units[1].X = 4600;
    record->Units[1].Y = 4600;
    record->Units[1].IsEnemy = 0;
    game.Dir.Save("goals.mis", *record);
    game.Start();
    game.StartMission("goals.mis");
    game.Frames(5);
    EXPECT_EQ(game.Form->MissionWon, 0) << "an enemy goal remains";
    EXPECT_EQ(game.Form->MissionFailed, 0) << "no defeat rule";
    EXPECT_EQ(game.Form->NonFighterCount, 1);
    // The one is the wingman; the player's own aircraft is not part of this count.
    EXPECT_EQ(game.Form->FriendlyFighterCount, 1);
    EXPECT_EQ(game.Form->EnemyFighterCount, 0);
}

TEST(MainMission, MessageLineClearsWhenOlderThanFiveSeconds)
{
    TGame game;
    auto record = SmallMission("quiet");
    record->WinMode = 1;
    game.Dir.Save("quiet.mis", *record);
    game.Start();
    game.StartMission("quiet.mis");
    game.Frames(1);
    game.Form->HQMessage = "hello";
    // The age is tested before the frame's 16 ms are added. In the next frame 4990 is still within
    // the limit, so the text stays while the age grows to 5006; the frame after that finds 5006
    // and empties the line.
    game.Form->HQMessageAge = 4990;
    game.Frames(1);
    EXPECT_EQ(game.Form->HQMessage, "hello");
    EXPECT_EQ(game.Form->HQMessageAge, 5006);
    game.Frames(1);
    EXPECT_EQ(game.Form->HQMessage, "") << "emptied in the first frame its age exceeds 5000";
}

TEST(MainMission, ShotDownPlayerRunsNoRulesAndNoCounts)
{
    TGame game;
    auto record = SmallMission("down");
    record->Units[0] = EmptyEntry();
    record->Units[0].Kind = ukM3;
    record->Units[0].X = 100;
    record->Units[0].Y = 100;
    game.Dir.Save("down.mis", *record);
    game.Start();
    game.StartMission("down.mis");
    game.Frames(1);
    ASSERT_EQ(game.Form->NonFighterCount, 1);
    // The player is shot down by setting the hit points directly. Nothing happens to the M3, so a
    // count of 0 afterwards means that units are no longer counted, not that the unit is gone.
    PlayerSprite->HitPoints = 0;
    game.Frames(2);
    // The comparison relies on the order of the flight states: those below fsLevel belong to an
    // aircraft that no longer flies under the player's control.
    EXPECT_LT(PlayerSprite->FlightState, fsLevel);
    EXPECT_EQ(game.Form->NonFighterCount, 0);
    EXPECT_FALSE(game.Form->PlayerActive());
}

TEST(MainMission, AMissionFileGoneAtTheStartReturnsToTheBriefing)
{
    TGame game;
    game.Dir.Save("gone.mis", *SmallMission("gone"));
    game.Start();
    game.Frames(1);
    game.Backend.DialogsDev.OpenAnswers.push_back(game.Dir.File("gone.mis"));
    game.Backend.ClickMenu("N10");
    // The file has to exist while it is being chosen and be gone before the start button is
    // pressed. Removed any earlier, the choice itself would fail and the start would not be
    // tested.
    fs::remove(game.Dir.File("gone.mis"));
    game.Backend.ClickButton(game.Form->PanelModel.SpeedButton1);
    EXPECT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u);
    EXPECT_EQ(game.Form->Scene, scBriefing);
    EXPECT_TRUE(game.Form->PanelModel.Visible);
    EXPECT_FALSE(game.Form->DXDraw.FullScreenOption());
    EXPECT_FALSE(ControlsActive);
    // A start broken off must leave no sprites behind, give the controls back and leave full
    // screen. Frames returns how many frames were run, so 3 out of 3 shows that the game goes on.
    EXPECT_EQ(game.Form->SpriteEngine.AllCount(), 0);
    EXPECT_FALSE(game.Backend.Terminated());
    EXPECT_EQ(game.Frames(3), 3);
}

// CreateUnit on its own, in a form with the pictures loaded.
struct TUnitForm {
    TUnitForm() : Backend(fs::temp_directory_path().string()), Form(Backend)
    {
        Form.ImageList.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/img.dat");
    }
    // This body runs before the members are destroyed, so the sprites are deleted while the form
    // and the backend they belong to still exist.
    ~TUnitForm() { Form.SpriteEngine.Clear(); }
    // Collects the sprites of one class in the engine's order. The dynamic_cast also accepts
    // derived classes, and the pointers stay the engine's property: they are valid only until it
    // is cleared.
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> found;
        for (int32_t i = 0; i < Form.SpriteEngine.AllCount(); ++i)
            if (auto* s = dynamic_cast<T*>(Form.SpriteEngine.Items(i))) found.push_back(s);
        return found;
    }
    // The order of these two members matters. Form is constructed with a reference to Backend, so
    // Backend must be declared first; it is then also destroyed last.
    THeadlessBackend Backend;
    TMainForm Form;
};

TEST(MainMission, CreateUnitMakesWhatTheKindTableSays)
{
    struct Case { uint8_t kind; char cls; int type; };   // F fighter, N non-fighter, T trigger, S spawner
    // The kinds do not map to types in a straight line: kind 6 is fighter type 1, and kind 17 has
    // the non-fighter type 3 that is skipped between kinds 8 and 9. For triggers and spawners the
    // type is not checked.
    const Case table[] = {{1, 'N', 0}, {2, 'N', 1}, {3, 'F', 0}, {4, 'F', 2}, {5, 'F', 3}, {6, 'F', 1},
                          {7, 'F', 4}, {8, 'N', 2}, {9, 'N', 4}, {10, 'N', 5}, {11, 'N', 6}, {12, 'N', 7},
                          {13, 'N', 8}, {14, 'N', 9}, {15, 'T', 0}, {16, 'S', 0}, {17, 'N', 3}};
    for (const Case& c : table) {
        TUnitForm world;
        TUnitEntry e = EmptyEntry();
        e.Kind = c.kind;
        e.X = 123;
        e.Y = -456;
        e.IsGoal = 1;
        e.IsEnemy = 0;
        // Index 100 is the last of the subgoals, so a copy that stopped one short would be
        // noticed.
        e.Subgoals[100] = TSubgoal{9, {}, 7, 8};
        world.Form.CreateUnit(e);
        ASSERT_EQ(world.Form.SpriteEngine.AllCount(), 1) << int(c.kind);
        TSprite* s = world.Form.SpriteEngine.Items(0);
        EXPECT_EQ(s->X, 123);
        EXPECT_EQ(s->Y, -456);
        switch (c.cls) {
        case 'F': {
            auto* f = dynamic_cast<TFighter*>(s);
            ASSERT_NE(f, nullptr) << int(c.kind);
            EXPECT_EQ(f->FighterType, c.type);
            EXPECT_EQ(f->IsGoal, 1);
            EXPECT_EQ(f->IsEnemy, 0);
            EXPECT_EQ(f->Subgoals[100].Order, 9) << "all 101 subgoals copied";
            break;
        }
        case 'N': {
            auto* n = dynamic_cast<TnoFighter*>(s);
            ASSERT_NE(n, nullptr) << int(c.kind);
            EXPECT_EQ(n->UnitType, c.type);
            EXPECT_EQ(n->IsGoal, 1);
            EXPECT_EQ(n->IsEnemy, 0);
            EXPECT_EQ(n->Subgoals[100].Y, 8);
            break;
        }
        case 'T': EXPECT_NE(dynamic_cast<TEventTrigger*>(s), nullptr); break;
        case 'S': EXPECT_NE(dynamic_cast<TEnemyAdventer*>(s), nullptr); break;
        }
    }
}

TEST(MainMission, CreateUnitForEveryCodeCountsByClass)
{
    TUnitForm world;
    for (int kind = 0; kind < 256; ++kind) {
        TUnitEntry e = EmptyEntry();
        e.Kind = static_cast<uint8_t>(kind);
        // The position tells which code made a sprite. Kind 0 makes none, so the sprite at index
        // 16 comes from kind 17 and stands at 170.
        e.X = kind * 10;
        world.Form.CreateUnit(e);
    }
    EXPECT_EQ(world.All<TFighter>().size(), 5u);
    EXPECT_EQ(world.All<TnoFighter>().size(), 10u);
    EXPECT_EQ(world.All<TEventTrigger>().size(), 1u);
    EXPECT_EQ(world.All<TEnemyAdventer>().size(), 1u);
    EXPECT_EQ(world.Form.SpriteEngine.AllCount(), 17) << "kind 0 and codes above 17 make nothing";
    EXPECT_EQ(world.Form.SpriteEngine.Items(16)->X, 170) << "entries after an empty one are still made";
}

TEST(MainMission, TriggerAndSpawnerFields)
{
    TUnitForm world;
    TUnitEntry t = EmptyEntry();
    t.Kind = ukEventTrigger;
    t.X = 10;
    t.Y = 20;
    t.Width = 300;
    t.Height = 400;
    // The message fills its array to the last byte, so its length must come from the size of the
    // array. Reading on to a zero byte would run into the fields behind it.
    std::memset(t.Message, 'A', sizeof t.Message);   // no terminator: all 256 bytes
    world.Form.CreateUnit(t);
    TUnitEntry s = EmptyEntry();
    s.Kind = ukSpawner;
    s.SpawnKind = ukP40;
    s.X = 5;
    s.Y = 6;
    // The same field has a different use for each kind: here it becomes the spawner's WatchIndex,
    // while for guns it is a facing in degrees.
    s.ExtraValue = 2;
    s.SpawnLimit = 3;
    s.IsGoal = 1;
    s.IsEnemy = 0;
    s.Subgoals[3] = TSubgoal{1, {}, 11, 12};
    world.Form.CreateUnit(s);
    auto* trigger = world.All<TEventTrigger>().at(0);
    EXPECT_EQ(trigger->Width, 300);
    EXPECT_EQ(trigger->Height, 400);
    EXPECT_EQ(trigger->Message, std::string(256, 'A'));
    auto* spawner = world.All<TEnemyAdventer>().at(0);
    EXPECT_EQ(spawner->SpawnKind, ukP40);
    EXPECT_EQ(spawner->WatchIndex, 2);
    EXPECT_EQ(spawner->SpawnLimit, 3);
    EXPECT_EQ(spawner->IsGoal, 1);
    EXPECT_EQ(spawner->IsEnemy, 0);
    EXPECT_EQ(spawner->Subgoals[3].X, 11);
    EXPECT_EQ(spawner->X, 5);
}

TEST(MainMission, GunFacingsFromTheExtraValue)
{
    struct Case { uint8_t kind; int32_t degrees; int frame; };
    // The expected frames fit eight pictures of 45 degrees for the machine gun and 32 of 11.25 for
    // the 155 mm gun. So 90 degrees gives 2 and 8, and 360 wraps to 0. 359 / 11.25 is 31.9 and is
    // cut off to 31; rounding would give 32, past the last picture.
    for (auto c : {Case{ukTaikuMG, 0, 0}, Case{ukTaikuMG, 360, 0}, Case{ukTaikuMG, 90, 2}, Case{ukTaikuMG, 180, 4},
                   Case{uk155mm, 90, 8}, Case{uk155mm, 0, 0}, Case{uk155mm, 359, 31}}) {
        TUnitForm world;
        TUnitEntry e = EmptyEntry();
        e.Kind = c.kind;
        e.ExtraValue = c.degrees;
        world.Form.CreateUnit(e);
        EXPECT_EQ(world.All<TnoFighter>().at(0)->AnimPos, c.frame) << int(c.kind) << " " << c.degrees;
    }
}

TEST(MainMission, PositionsAtTheEndsOfTheRangeAreSafe)
{
    TUnitForm world;
    // Four values for five kinds make the 20 sprites expected below. The same value goes into
    // position, size and extra value, so each sum a unit makes of them when it is created meets
    // the ends of the range.
    for (int32_t v : {INT32_MIN, INT32_MAX, -1, 0}) {
        for (uint8_t kind : {ukP40, ukM3, ukEventTrigger, ukSpawner, ukTaikuMG}) {
            TUnitEntry e = EmptyEntry();
            e.Kind = kind;
            e.X = v;
            e.Y = v;
            e.Width = v;
            e.Height = v;
            e.ExtraValue = v;
            world.Form.CreateUnit(e);
        }
    }
    EXPECT_EQ(world.Form.SpriteEngine.AllCount(), 20);
    // These positions do not fit in 32 bits, and converting such a double to int32_t is undefined
    // in C++. The result must therefore be held at the nearer end of the range before it is
    // converted.
    const TUnitEntry far = PursuerEntry(1e12, -1e12, 639);
    EXPECT_EQ(far.X, INT32_MAX);
    EXPECT_EQ(far.Y, INT32_MIN);
    // Only the signs are checked: the dot must stay on the proper side of the map however far out
    // the position is.
    const TPoint dot = WideMapDot(-1e300, 1e300);
    EXPECT_LT(dot.X, 0);
    EXPECT_GT(dot.Y, 0);
}

TEST(MainMission, HugeLoadoutsAndPositionsInAWholeMission)
{
    TGame game;
    auto record = SmallMission("huge");
    record->WinMode = 1;
    for (int i = 0; i < 3; ++i) {
        // All three slots are filled, so the values reach the player whichever difficulty is set.
        // They must be taken over as they are, which the later check of Bombs confirms.
        record->GunRounds[i] = INT32_MAX;
        record->Bombs[i] = INT32_MIN;
        record->Rockets[i] = -5;
    }
    record->Units[0] = EmptyEntry();
    record->Units[0].Kind = ukP40;
    // Far out, but not at the very ends: the units keep their own centres in 32 bits.
    record->Units[0].X = 1000000000;
    record->Units[0].Y = -1000000000;
    record->Units[1] = EmptyEntry();
    record->Units[1].Kind = ukLongTent;
    record->Units[1].X = -1000000000;
    record->Units[1].Y = 1000000000;
    game.Dir.Save("huge.mis", *record);
    game.Start();
    game.StartMission("huge.mis");
    EXPECT_EQ(game.Frames(20), 20);
    EXPECT_EQ(PlayerSprite->Bombs, INT32_MIN);
    // Taking one from INT32_MIN would overflow, so the stock has to be tested for being above zero
    // before it is lowered.
    game.Backend.KeyDown(vkB);
    game.Backend.KeyDown(vkV);
    EXPECT_EQ(PlayerSprite->Bombs, INT32_MIN) << "no bomb below zero";
    EXPECT_EQ(game.Frames(5), 5);
}

TEST(MainMission, PlayAreaEdges)
{
    struct Case { int32_t x, y; bool inside; };
    // The area includes its lower edge and excludes its upper one on both axes: -300 is inside and
    // 9300 is not.
    for (auto c : {Case{9299, 0, true}, Case{9300, 0, false}, Case{-300, -300, true}, Case{-301, 0, false},
                   Case{0, 9299, true}, Case{0, 9300, false}, Case{INT32_MIN, 0, false}})
        EXPECT_EQ(InPlayArea(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(MainMission, PursuerEntry)
{
    // The third argument is a sideways offset counted from 320 to the left of the player: 10000.5
    // - 320 + 100 = 9780.5. The height is the player's less 480, here 20000 - 480 = 19520.
    const TUnitEntry e = PursuerEntry(10000.5, 20000, 100);
    EXPECT_EQ(e.Kind, ukP40);
    EXPECT_EQ(e.IsEnemy, 1);
    EXPECT_EQ(e.IsGoal, 0);
    EXPECT_EQ(e.X, 9780) << "Round(9780.5) halves to even";
    EXPECT_EQ(e.Y, 19520);
    // The route does not lead to the player: all five points lie inside the play area, while this
    // player is outside it. The sixth order starts the route again, so the aircraft circles there.
    const int32_t route[5][2] = {{3150, 2662}, {4650, 3038}, {5662, 5231}, {3731, 5231}, {2719, 3056}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(e.Subgoals[i].Order, soGoTo);
        EXPECT_EQ(e.Subgoals[i].X, route[i][0]);
        EXPECT_EQ(e.Subgoals[i].Y, route[i][1]);
    }
    EXPECT_EQ(e.Subgoals[5].Order, soRestartRoute);
}

TEST(MainMission, APlayerOutsideMeetsAP40OnThe302ndFrame)
{
    TGame game;
    auto record = SmallMission("outside");
    record->WinMode = 1;
    record->PlayerStartX = 20000;
    record->PlayerStartY = 20000;
    game.Dir.Save("outside.mis", *record);
    game.Start();
    game.StartMission("outside.mis");
    // The timer is read before it is counted on. After 301 frames it stands at 301 with nothing
    // made yet; the next frame finds it past its limit, makes the P40 and sets it back to 0.
    game.Frames(301);
    EXPECT_EQ(game.Count<TFighter>(), 0);
    EXPECT_EQ(game.Form->PursuitTimer, 301);
    game.Frames(1);
    ASSERT_EQ(game.Count<TFighter>(), 1);
    EXPECT_EQ(game.Form->PursuitTimer, 0);
    TFighter* p40 = nullptr;
    for (int32_t i = 0; i < game.Form->SpriteEngine.AllCount(); ++i)
        if ((p40 = dynamic_cast<TFighter*>(game.Form->SpriteEngine.Items(i)))) break;
    EXPECT_EQ(p40->FighterType, ftP40);
    EXPECT_EQ(p40->IsEnemy, 1);
    // This holds exactly because the P40 has not moved since it was made from the player's present
    // position. The place along X depends on a random offset from 0 to 639, so only its range is
    // tested.
    EXPECT_EQ(p40->Y, Round(PlayerSprite->Y - 480));
    EXPECT_GE(p40->X, PlayerSprite->X - 320);
    EXPECT_LT(p40->X, PlayerSprite->X + 320);
    game.Frames(302);
    EXPECT_EQ(game.Count<TFighter>(), 2) << "and every 302 frames";
}

}  // namespace

namespace {

// kept: the count is not reset when the player comes back inside, so the next stay outside
// meets its P40 sooner.
TEST(MainMission, PursuitTimerKeepsItsCountWhenThePlayerComesBack)
{
    TGame game;
    auto record = SmallMission("back inside");
    record->WinMode = 1;
    record->PlayerStartX = 20000;
    record->PlayerStartY = 20000;
    game.Dir.Save("back.mis", *record);
    game.Start();
    game.StartMission("back.mis");
    game.Frames(100);
    ASSERT_EQ(game.Form->PursuitTimer, 100);
    // The player is moved by writing the position directly. InPlayArea looks at the centre, so it
    // is asserted after some frames have run and not right here.
    PlayerSprite->X = 4500;
    PlayerSprite->Y = 4500;
    game.Frames(50);
    ASSERT_TRUE(InPlayArea(PlayerSprite->CenterX, PlayerSprite->CenterY));
    EXPECT_EQ(game.Form->PursuitTimer, 100) << "inside, the count stands";
    // -5000 is well beyond the lower edge of -300. From here 201 frames bring the standing count
    // of 100 to 301, still without an aircraft, and the next frame makes it.
    PlayerSprite->X = -5000;
    PlayerSprite->Y = 4500;
    game.Frames(201);
    EXPECT_EQ(game.Count<TFighter>(), 0);
    EXPECT_EQ(game.Form->PursuitTimer, 301);
    game.Frames(1);
    EXPECT_EQ(game.Count<TFighter>(), 1) << "202 frames outside after coming back, not 302";
}

}  // namespace

namespace {

// mended: a player at either end of the range, with wingmen in formation, overflowed the bomb
// sight's text position and the wingmen's slots; the mission flies on with the HUD drawn.
TEST(MainMission, APlayerAtTheEndsOfTheRangeWithWingmenFliesOn)
{
    for (const int32_t end : {INT32_MAX, INT32_MIN}) {
        TGame game;
        auto record = SmallMission("ends");
        record->WinMode = 1;
        record->PlayerStartX = end;
        record->PlayerStartY = end;
        for (int i = 0; i < 2; ++i) {
            record->Units[i] = EmptyEntry();
            record->Units[i].Kind = ukWmHayabusa;
            record->Units[i].IsEnemy = 0;
            // The wingmen start on the very spot of the player, so their places in the formation,
            // offset from the player, would lie past the end of the range as well.
            record->Units[i].X = end;
            record->Units[i].Y = end;
        }
        game.Dir.Save("ends.mis", *record);
        game.Start();
        game.StartMission("ends.mis");
        game.Backend.KeyDown('F');   // the wingmen close up in formation
        game.Backend.KeyUp('F');
        const int32_t frame = game.Form->SceneFrame;
        EXPECT_EQ(game.Frames(30), 30) << end;
        EXPECT_EQ(game.Form->SceneFrame, frame + 30) << end;
        // An error in a frame is logged and the mission flies on, so the number of frames alone
        // would not reveal an overflow that was caught. The empty log does.
        EXPECT_TRUE(game.ErrorLines().empty()) << end;
        EXPECT_EQ(game.Form->FriendlyFighterCount, 2) << end;
    }
}

}  // namespace
