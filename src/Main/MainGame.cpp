// The mission scene: its start, its frame, the win and defeat rules and the score log.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include "DDUtls/DDUtls.h"
#include "IniUnit/IniUnit.h"
#include "Level/Mission.h"
#include "Main/MainForm.h"
#include "platform/Text.h"
#include "Main/MainRules.h"
#include "Main/MainTexts.h"
#include "SpriteClasses/ComputerUnit.h"
#include "SpriteClasses/PixelMath.h"
#include "SpriteClasses/Player.h"

// This gates the HUD, the unit marks and the end-of-mission rules. While it is false,
// MainSceneFrame counts no goals, so nothing there can newly win or lose the mission.
bool TMainForm::PlayerActive() const { return ControlsActive && PlayerSprite && PlayerSprite->FlightState >= fsLevel; }

void TMainForm::StartMainScene()
{
    // Difficulty 0 starts at 0 points, 1 at 5000 and 2 at 10000.
    Score = Difficulty * 5000;
    LoadoutGunRounds = 0;
    LoadoutBombs = 0;
    LoadoutRockets = 0;
    WideMapVisible = true;
    WingmanSignal = false;
    SpriteErrorsLogged.clear();
    PanelModel.Visible = false;
    SetFullScreen(Options.FullScreenMissions);
    DXInput.ClearJoystickButtons();
    Backend.ClearJoystickButtons();
    // The seed is settled before the mission is loaded and built, so a playback draws the same
    // random numbers from the start as the recorded run did.
    if (Playing())
        SetRandSeed(Replays.Player->Replay().Info.Seed);
    else
        Randomize();
    Replays.MissionSeed = RandSeed();
    Advents.ResetAdvents(1);

    // The early return leaves before CreatePlayer and StartRecording, so a mission that fails to
    // load makes no aircraft and starts no recording.
    if (!LoadMission(MissionFileName, CurrentMission, &Backend.Dialogs())) {
        // Our choice: the box has been shown; back to the briefing still on the panel.
        Scene = scBriefing;
        Advents.AdventIndex = 0;
        SceneFrame = 0;
        Advents.ResetAdvents(-2);
        PanelModel.Visible = true;
        SetFullScreen(false);
        return;
    }
    BuildMission(CurrentMission);

    // Until this is set again, Control ignores the keys and PlayerActive stays false.
    ControlsActive = false;
    TPlayerSetup setup;
    setup.Leading = 3;
    setup.X = PlayerStartX;
    setup.Y = PlayerStartY;
    setup.Z = 10;
    setup.StateTime = 0;
    setup.Spare = 0;
    setup.FlightState = fsLevel;
    setup.Firing = false;
    setup.Heading = 315;
    static const int32_t kHitPoints[3] = {500, 350, 200};
    // The clamp keeps the index inside the table: 0 gives 500, 1 gives 350, and 2 or more gives
    // 200.
    setup.HitPoints = kHitPoints[std::min<int>(Difficulty, 2)];
    setup.SmokeTime = 0;
    setup.MaxSpeed = 0.3f;
    setup.Throttle = 1.0f;
    setup.TurnSpeed = 0.2f;
    setup.KeyLeft = setup.KeyRight = setup.KeyFire = false;
    TCourse course{};
    course.Travelled = kCourseHalted;
    course.CurX = PlayerStartX;
    course.CurY = PlayerStartY;
    course.Spread = 0;
    // The course takes radians where the setup takes degrees: 315 degrees is about 5.498. Keep
    // this in step with setup.Heading, and TurnRate below with setup.TurnSpeed.
    course.Bearing = 315 * std::numbers::pi / 180;
    // mended: the speed the record's single-precision fields give (0.300000011920929), as every
    // throttle key sets it; the double 0.3 flew 4 px instead of 5 a 15 ms frame
    course.Speed = setup.MaxSpeed * setup.Throttle;
    course.Mode = cmFixed;
    course.TurnRate = 0.2 * std::numbers::pi / 180;
    setup.Course = StartCourse(course, PlayerStartX, PlayerStartY, 0, 0);
    CreatePlayer(setup);

    HQMessage.clear();
    HQMessageAge = 0;
    MissionFailed = 0;
    FailTimer = 0;
    MissionWon = 0;
    WinTimer = 0;
    PursuitTimer = 0;
    // A playback begins from the recorded input states, so a button already held at the start
    // reads as it did then.
    if (Playing())
        DXInput.Restore(Replays.Player->Replay().Info.StartStates, Replays.Player->Replay().Info.StartPrevious);
    else
        StartRecording();
}

// A sprite that fails its move is skipped for the frame; the rest of the frame runs.
bool TMainForm::SpriteMoveFailed(const std::exception& error)
{
    const std::string_view message = error.what();
    // Errors are told apart by their text alone. The set's transparent comparison looks up the
    // view without building a string.
    if (SpriteErrorsLogged.find(message) == SpriteErrorsLogged.end()) {
        SpriteErrorsLogged.emplace(message);
        LogError(error);
    }
    return true;
}

void TMainForm::MainSceneFrame()
{
    if (MissionFailed) {
        if (FailTimer > 6000) {
            NextScene = scFailure;
            FadeScreen({0, 0, 0}, 1000);
            Backend.Clock().Sleep(200);
        } else {
            AddTime(FailTimer, MoveCount);
        }
    }
    // Runs after the failure check, so if both timers have run out in the same frame, success
    // replaces the failure scene.
    if (MissionWon) {
        if (WinTimer > 6000) {
            NextScene = scSuccess;
            FadeScreen({0, 0, 0}, 1000);
            Backend.Clock().Sleep(200);
            WriteSuccessRecord();
        } else {
            AddTime(WinTimer, MoveCount);
        }
    }
    TargetBackBuffer();
    DXDraw.BackBuffer().Fill(0);
    SpriteEngine.Move(MoveCount);
    SpriteEngine.Dead();
    Advents.ReleaseAdvents(SpriteEngine, SceneFrame);
    // Once a scene change is set the sprites are left out, though they have still moved this
    // frame.
    if (NextScene == scNone) SpriteEngine.Draw();
    ++SceneFrame;
    DrawPauseMark();
    CheckPursuit();
    // The picture goes down before DrawHud and SpritePass, which put the frame and the dots on top
    // of it.
    if (PlayerActive() && WideMapVisible) DrawWideMapPicture();
    // Cleared only after the move, so sprites moving above still find the previous frame's counts.
    // They stay zero while the player is not active.
    FriendlyFighterCount = 0;
    EnemyFighterCount = 0;
    NonFighterCount = 0;
    DrawMessageLine();
    if (PlayerActive()) {
        DrawHud();
        int32_t enemyGoals = 0, friendlyGoals = 0;
        SpritePass(enemyGoals, friendlyGoals);
        EndOfMissionRules(enemyGoals, friendlyGoals);
    }
}

void TMainForm::DrawMessageLine()
{
    if (!HQMessage.empty()) {
        static const TFontSpec font{MainTexts().FormFace, 12};
        TSurface& canvas = DXDraw.BackBuffer();
        const std::string& shown = ShownText(HQMessage);
        // Centres the text on x = 320: a width of 200 starts it at 220.
        const int w = canvas.TextWidth(shown, font);
        ScreenText(canvas, 320 - w / 2, 460, shown, font);
    }
    // The age keeps growing without a message, so whoever sets HQMessage must also zero
    // HQMessageAge, or the text may be cleared after one drawing.
    if (HQMessageAge > 5000) HQMessage.clear();
    else AddTime(HQMessageAge, MoveCount);
}

void TMainForm::SpritePass(int32_t& enemyGoals, int32_t& friendlyGoals)
{
    enemyGoals = 0;
    friendlyGoals = 0;
    const int32_t count = SpriteEngine.AllCount();
    for (int32_t i = 0; i < count; ++i) {
        TSprite* sprite = SpriteEngine.Items(i);
        auto* unit = dynamic_cast<TComputerUnit*>(sprite);
        if (!unit) continue;
        const bool fighter = unit->IsFighter();
        DrawUnitMarks(*unit, fighter, unit->IsEnemy != 0, unit->CenterX, unit->CenterY);
        if (!fighter) ++NonFighterCount;
        else if (unit->IsEnemy) ++EnemyFighterCount;
        else ++FriendlyFighterCount;
        // Goals are counted apart from the fighter tallies: an enemy ground goal raises both
        // NonFighterCount and enemyGoals.
        if (unit->IsGoal) {
            if (unit->IsEnemy) ++enemyGoals;
            else ++friendlyGoals;
        }
    }
}

// A mission with no enemy goal units also counts zero, so WinMode 0 is then won at the first
// check. If both rules hold, the defeat message replaces the other and both flags stay set.
void TMainForm::EndOfMissionRules(int32_t enemyGoals, int32_t friendlyGoals)
{
    // Both fire again every frame while they hold, so the message stays up.
    if (CurrentMission.WinMode == 0 && enemyGoals == 0) {
        HQMessage = MainTexts().MissionDone;
        HQMessageAge = 0;
        MissionWon = 1;
    }
    if (CurrentMission.DefeatMode == 1 && friendlyGoals == 0) {
        HQMessage = MainTexts().ObjectiveLost;
        HQMessageAge = 0;
        MissionFailed = 1;
    }
}

// After NextScene is set: a failed write is logged and the success scene still follows.
void TMainForm::WriteSuccessRecord()
{
    // Has to run before the score line is appended, or the new score could count as its own
    // previous best. Each step is guarded separately, so one failure does not stop the next.
    Guarded([&] { NoteBestBeforeSuccess(); });
    // A replay watched in the window is no new success: no unlock and no score line.
    if (Playing() && Replays.Paced) return;
    const std::string key = UnlockKeyFor(MissionFileName);
    if (!key.empty()) {
        // Key "3" gives index 1 and so 71905, which MenuFileClick compares to enable the third
        // mission. A key outside "2" to "5" would index past the table.
        const int unlock = kMissionUnlock[key[0] - '2'];
        Guarded([&] { IniWriteString(WritePath("movrak.ini"), "missions", key, std::to_string(unlock)); });
    }
    Guarded([&] { AppendScoreLog(DateTimeText() + "," + UpperFileName(MissionFileName) + "," + std::to_string(Score)); });
}

void TMainForm::AppendScoreLog(const std::string& line)
{
    const std::string path = WritePath("scores.log");
    try {
        AddLineToFile(path, line + "\r\n");   // a kill leaves the old or the new log, whole
    } catch (const EGameError&) {
        // Rethrown with the path in the message; the Guarded call in WriteSuccessRecord logs it.
        throw EGameError(TMessage::Template(MainTexts().ScoreLogUnwritable, {path}));
    }
}
