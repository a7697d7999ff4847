// The main form: owns every component and all game state; start-up, scenes, frame loop, input,
// menus, the mission scene, the HUD and the score log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Level/MissionRecord.h"
#include "Main/BriefingLabels.h"
#include "Main/MainReplay.h"
#include "Main/Options.h"
#include "ObjListData/ObjListData.h"
#include "platform/Backend.h"
#include "platform/ImageList.h"
#include "platform/Message.h"
#include "SpriteClasses/MissionHost.h"
#include "platform/SpriteEngine.h"

class TPlayer;
class TFighter;
class TnoFighter;
struct TPlayerSetup;

// The scenes of the scene machine (Scene, NextScene; 0 is none). The numbers are the game's own.
enum TScene : uint8_t { scNone = 0, scStart = 1, scBriefing = 2, scMission = 4, scSuccess = 5, scFailure = 6 };

// The four unlock numbers of the missions keys "2" to "5" (written on success, compared by the menu).
constexpr int kMissionUnlock[4] = {48213, 71905, 26537, 93164};

class TMainForm : public TFormHost, public TMissionHost, public TReplayHost {
public:
    explicit TMainForm(TBackend& backend);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    TBackend& Backend;

    // ---- Components ----
    TDisplay& DXDraw;
    TImageList ImageList;
    TImageList DXMenuMapImageList;
    TFrameTimer DXTimer;
    TSpriteEngine SpriteEngine;
    TMainMenu MainMenu1;
    TPanelModel PanelModel;
    TOpenDialogModel OpenDialog;
    TAdventSchedule Advents;

    // Menu items the code refers to (owned by MainMenu1).
    TMenuItem* LoadItems[5] = {};      // Load1 .. Load5
    TMenuItem* GamePause = nullptr;
    TMenuItem* OptionDrawBgd = nullptr;
    TMenuItem* DiffItems[3] = {};      // diff_easy, diff_normal, diff_real

    // Colour indices of the HUD colours in the current palette (set when the palette is loaded).
    uint8_t ColorWhite = 0, ColorAqua = 0, ColorRed = 0, ColorLime = 0, ColorYellow = 0, ColorBlack = 0;
    // A screen text in white, over a dark outline when the player asked for one (MainOptions.cpp).
    void ScreenText(TSurface& canvas, int x, int y, std::string_view cp932, const TFontSpec& font);

    // ---- Settings and files ----
    uint8_t Difficulty = 0;
    std::string MissionFileName;       // CP932 path
    std::string ExeDir;                // the executable's folder, trailing separator
    std::string WriteDir;              // where written files go (ExeDir, or the user's data folder)

    // ---- Scene machine ----
    uint8_t Scene = scNone;
    uint8_t NextScene = scNone;
    int32_t SceneFrame = 0;
    int32_t MoveCount = 0;
    bool FixedTimeStep = false;

    // ---- Mission state ----
    MissionRecord CurrentMission{};
    int32_t PlayerStartX = 0, PlayerStartY = 0;
    int32_t LoadoutGunRounds = 0, LoadoutBombs = 0, LoadoutRockets = 0;
    int32_t PursuitTimer = 0;
    int32_t Score = 0;
    uint8_t MissionFailed = 0;
    uint8_t MissionWon = 0;
    std::string HQMessage;             // CP932
    // The briefing's picture and its labels (as written), kept to draw them again in another language.
    std::string BriefingImageName;
    std::vector<TBriefingLabel> BriefingLabels;
    int32_t HQMessageAge = 0;
    int32_t FriendlyFighterCount = 0, EnemyFighterCount = 0, NonFighterCount = 0;
    bool WideMapVisible = false;
    bool WingmanSignal = false;
    std::set<std::string, std::less<>> SpriteErrorsLogged;   // each kind of sprite error is logged once a mission
    std::optional<TMessage> StartupFailure;   // what ended FormCreate early, until the window shows it

    // ---- What the program, the tools and the tests call ----
    // Start-up and shutdown (the program entry calls FormCreate after construction).
    void FormCreate();
    void FormShown() override;      // tells the player why start-up failed, once the window shows
    void FormClose() override;
    void FormFullScreenLeft() override;
    void FormDestroy() override;
    void SetFullScreen(bool value);
    void LogException(const std::string& cp932Message) override;
    // An error's line in the player's language.
    void LogError(const std::exception& error) override { LogException(Backend.Translation.ShownError(error)); }
    void DeriveDebrisImages();
    void CheckRequiredPictures();   // raises EGameError naming a picture the sprites need that img.dat lacks
    static std::string HelpText();     // the MsgMemo text (CP932)
    static TPaletteEntry BlendColor(TRGB target, TPaletteEntry entry, int32_t t);
    // Runs a form event handler the way the application's handler does: an error is logged and
    // the program goes on.
    void Guarded(const std::function<void()>& handler);
    // Paths of the files the game reads (ExeDir) and writes (WriteDir).
    std::string ReadPath(const std::string& bareName) const;
    std::string WritePath(const std::string& bareName) const;
    // The local date and time as the score log and error log write it (CP932).
    std::string DateTimeText();

    // Scene machine and frame loop.
    void StartScene(uint8_t n);
    // One frame; a playback hands the input device's recorded raw states instead of the hardware's.
    void RunFrame(int32_t lagCount, const uint64_t* replayedStates);
    void FadeScreen(TRGB color, int32_t milliseconds);

    // Keyboard, joystick and menus. The form's key events record and then hand the key to the
    // game's own handling (GameKeyDown), or steer a playback while one runs.
    void FormKeyDown(int key, TShiftState shift) override;
    void FormKeyUp(int key, TShiftState shift) override;
    void MenuFileClick();
    void SetDifficulty(uint8_t d);

    // Mission set-up and scene.
    void BuildMission(MissionRecord record);
    void CreatePlayer(const TPlayerSetup& setup);
    bool PlayerActive() const;

    // The mission as the sprites see it.
    void ShowMessage(const std::string& text) override;
    void AddScore(int32_t points) override;
    void ChargeScore(int32_t points) override;
    void FailMission() override;
    void PlaySoundAt(const std::string& name, double x, double y) override;
    uint8_t CurrentDifficulty() const override { return Difficulty; }
    TLoadout Loadout() const override;
    bool WingmenFollow() const override { return WingmanSignal; }
    int32_t LastCount(TWatchedCount which) const override;
    void CreateUnit(const TUnitEntry& entry) override;
    bool GroundShown() const override;
    const TPalette& ShownPalette() const override { return DXDraw.CurrentPalette(); }
    const std::string& ShownText(const std::string& text) const override { return Backend.Translation.Shown(text); }
    std::string ShownMessage(const TMessage& message) const { return Backend.Translation.ShownMessage(message); }
    // Takes Options.Language into effect at once: captions, the briefing's picture labels (the
    // other texts are looked up where they are drawn).
    void ApplyLanguage();
    bool SpriteMoveFailed(const std::exception& error) override;

    // Replays (MainReplay.cpp).
    TReplayDesk Replays;
    std::string ReplayFolder() const;
    void StartRecording();
    TReplayOutcome MissionOutcome(uint8_t nextScene) const;
    void MissionSceneEnds(uint8_t nextScene);
    // Plays a replay (checked by DecodeReplay); paced = at the recorded speed (the window),
    // otherwise one recorded frame per timer tick. False when the mission could not start.
    bool StartPlayback(TReplay replay, bool paced);
    void StopPlayback(bool reachedTheEnd);
    bool Playing() const;
    uint32_t PlaybackNextLag() const;
    void PlaybackTick(int32_t lag);
    void PlaybackKey(int key);
    void RecordMenuChoices(TMenuItem& item);
    void DrawPlaybackBar();
    void ReplayKey(bool down, int key, bool shift, bool ctrl, bool alt) override;
    void ReplayMenu(std::string_view itemName) override;
    void ReplayActivation(bool active) override;
    void ReplayFrame(uint32_t lagCount, uint64_t inputStates) override;

    // The player's options and what goes with them (MainOptions.cpp).
    TGameOptions Options;
    void LoadOptions();
    void ChangeOptions(const TGameOptions& next);
    void FormPadButton(int button, bool down) override;
    // The form's own windows (OptionsWindow.cpp, HelpWindow.cpp, ScoreWindow.cpp).
    TFormWindow OptionsWindow, HelpWindow, ScoreWindow, ReplayWindow;
    std::vector<TFormWindow*> FormWindows{&OptionsWindow, &HelpWindow, &ScoreWindow, &ReplayWindow};
    const std::vector<TFormWindow*>& Windows() override { return FormWindows; }
    void AddPlayerMenus();
    TQuestion AbortQuestion;
    const TQuestion* EscQuestion() override;
    void OpenOptionsWindow();
    void BuildOptionsWindow();
    void ShowOptionsValues();
    void OptionsWindowChanged();
    void BindKey(int action, int slot, int vk, int pad);
    void BindPad(int action, int vk, int button);
    void OpenHelpWindow();
    void OpenScoreWindow();
    // The replay list (ReplayWindow.cpp).
    struct TReplayListEntry {
        std::string Path;              // CP932
        TReplayInfo Info;
        bool Readable = false;
        long long Time = 0;
    };
    std::vector<TReplayListEntry> ListReplays() const;
    void OpenReplayWindow();
    void PlayReplayFile(const std::string& cp932Path);
    // Copies a replay file into the replay folder once it reads as a replay (MainReplay.cpp):
    // the kept file's path; a damaged or foreign file throws and nothing is stored.
    std::string ImportReplayFile(const std::string& cp932Path);
    void AddReplayFromDialog();
    std::vector<TReplayListEntry> ReplayListed;
    TOpenDialogModel ReplayDialog;     // the open dialog for a replay file from anywhere
    void AddEndTextScores(bool success);
    void NoteBestBeforeSuccess();
    std::optional<int> PreviousBest;   // the best score of the mission just won, before it
    // Enter or Space pressed afresh in the briefing: true when it took off.
    bool BriefingKey(int key, TShiftState shift, bool down);
    void MarkCurrentMission();
    // The music the player chose: a CP932 name is kept under GAME/BGM as ever, any other under
    // [OPTIONS] BGM_UTF8. StartMusic plays what was kept.
    void ChooseMusic(const std::string& cp932Path, const std::string& utf8Path);
    void StartMusic();
    bool PlayKeptMusic();

    // TFormHost.
    TMainMenu& Menu() override { return MainMenu1; }
    TPanelModel& Panel() override { return PanelModel; }
    TFrameTimer& Timer() override { return DXTimer; }

private:
    bool KeysDown[256] = {};           // keys down as the key events told (auto-repeat presses come again)

    // Components only the form uses.
    TWaveList& DXWaveList;
    TInputDevice DXInput;
    TOpenDialogModel MusicDialog;      // the open dialog as the music button runs it
    TMenuItem* MenuFile = nullptr;

    // Settings only the form reads.
    std::string MusicFileName;         // the player's background music (CP932 path), empty = none

    // Mission timers of the end rules.
    int32_t FailTimer = 0;
    int32_t WinTimer = 0;

    // HUD texts rebuilt every frame into the same buffers (no allocation once they have grown).
    std::string HudText[6];

    // Start-up, shutdown and activation.
    void DXTimerActivate();
    void DXTimerDeactivate();
    void ShowDifficulty();
    void ChooseWriteDir();

    // Scene machine and frame loop.
    void EndScene();
    void DXTimerTimer(int32_t lagCount);
    void SpeedButton1Click();
    void DXDrawInitialize();
    void DXDrawFinalize();
    void StartBriefingScene();
    void DrawBriefingPicture();
    void ShowWindowScaleItems(TControl& scale);
    void CommonFrame();
    // Points the sprite engine at the current back buffer (Flip swaps the pages).
    void TargetBackBuffer() { SpriteEngine.SetSurface(&DXDraw.BackBuffer()); }
    void DrawPauseMark();

    // Keyboard, joystick and pause.
    void GameKeyDown(int key, TShiftState shift);
    void GameKeyUp(int key, TShiftState shift);
    void GamePauseClick();
    void MapInputToPlayer();

    // Menus.
    void BuildMenus();
    void SelectMission(const std::string& fileName);
    void N10Click();
    void N18Click();
    void MissionEditorClick();
    void N16Click();
    void EXit1Click();
    void OptionDrawBgdClick();
    void WEB2Click();
    void OpenClick();

    // The mission scene, its end rules and the score log.
    void StartMainScene();
    void MainSceneFrame();
    void CheckPursuit();
    void DrawMessageLine();
    void SpritePass(int32_t& enemyGoals, int32_t& friendlyGoals);
    void EndOfMissionRules(int32_t enemyGoals, int32_t friendlyGoals);
    void WriteSuccessRecord();
    void AppendScoreLog(const std::string& line);
    void StartEndTextScene(int32_t adventCode);
    void EndTextSceneFrame();

    // HUD, radar and wide map.
    void DrawWideMapPicture();
    void DrawHud();
    void DrawUnitMarks(const TSprite& unit, bool isFighter, bool isEnemy, int32_t centerX, int32_t centerY);
};
