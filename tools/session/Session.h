// One run of the whole program on the headless back end, as the tools drive it: the program starts
// as from the menu (the start scene's frame, the difficulty item, the external-file item answered
// with the mission, the start button), then runs frame by frame, and ends with an outcome.
//
// Repeatability: the headless clock is simulated, so the program's own seeding from the clock
// (Randomize at start-up and again at the mission start) is a function of the clock's start. The
// clock starts at 100000 + seed ticks and the generator is seeded with the seed before the form is
// created; the same seed, step and input therefore give the same run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Main/MainForm.h"
#include "Replay/ReplayFile.h"
#include "platform/headless/Headless.h"

namespace cli {

struct TSessionSettings {
    std::string Dir;           // the program's own folder (CP932, with a trailing separator)
    std::string Mission;       // the mission file (CP932)
    int Difficulty = -1;       // 0..2, or -1 for the one the settings hold
    long long Seed = 0;        // as given; the clock and the generator take its low 32 bits
    uint32_t Step = 16;        // milliseconds each frame advances
    std::string Language = "ja";   // the player's language for this run (the settings file keeps its own)
    std::function<void(TMainForm&)> FormMade;   // once the form exists, before it starts (a tool's hooks)
};

// What the player's aircraft was after the last mission frame.
struct TPlayerState {
    int32_t HitPoints = 0;
    int32_t FlightState = 0;
    double X = 0, Y = 0;
    int32_t Bombs = 0, Rockets = 0;
    int32_t Rounds[2] = {0, 0};
};

// Shortest text that reads back as the same number.
std::string JsonNumber(double v);

class THeadlessSession {
public:
    enum class TStart { Flying, LoadFailed, NotStarted };

    explicit THeadlessSession(const TSessionSettings& settings);
    ~THeadlessSession();

    // Creates the form and takes it to the first mission frame.
    TStart Start();
    // Creates the form and starts playing a replay (its own mission, difficulty and inputs) instead.
    bool StartPlayback(TReplay replay);

    // Runs one frame; false when none ran (the timer stands, or the program ended). step: the
    // milliseconds it advances, the settings' step when 0.
    bool RunFrame(uint32_t step = 0);
    // Key and menu events, as the user gives them between frames.
    void KeyDown(int vk, bool alt = false);
    void KeyUp(int vk);
    bool ClickMenu(const std::string& item);

    // The program ended or its window was closed.
    bool Stopped() const;
    // The mission is over and the program is back in the briefing.
    bool Finished() const;
    bool InMission() const { return Flying && !MissionEnded && MainForm->Scene == scMission; }

    long Frame() const { return RunFrames; }          // frames since the first mission frame
    long MissionFrames() const { return MissionFrameCount; }
    const std::string& Outcome() const { return OutcomeText; }
    size_t SoundsAtStart() const { return SoundsBefore; }
    bool LoadFailed() const;

    // JSON of the player after the last mission frame ("null" before any), and of the counts.
    std::string PlayerJson() const;
    std::string CountsJson() const;
    // The first lines of the outcome JSON: outcome, frames, score, difficulty and seed.
    std::string SummaryJson(const std::string& outcome) const;

    THeadlessBackend& Backend() { return BackendDev; }
    TMainForm& Form() { return *MainForm; }
    const TSessionSettings& Settings() const { return SessionSettings; }

private:
    void CreateForm();
    void NoteSceneChange();

    TSessionSettings SessionSettings;
    THeadlessBackend BackendDev;
    std::unique_ptr<TMainForm> MainForm;

    long RunFrames = 0;
    long MissionFrameCount = 0;
    bool Flying = false;
    bool MissionEnded = false;
    std::string OutcomeText = "running";
    size_t SoundsBefore = 0;
    bool PlayerSeen = false;
    TPlayerState Player;
    int32_t Counts[3] = {0, 0, 0};
};

}  // namespace cli
