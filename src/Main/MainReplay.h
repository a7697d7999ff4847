// What the main form keeps for replays: the recording of the mission being flown, and the
// replay being played back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Replay/ReplayPlayer.h"
#include "Replay/ReplayRecorder.h"

// The folder under the write folder that keeps the recorded missions, and how many it keeps
// (every mission's best-scoring won run is kept beyond these).
constexpr const char* kReplayFolder = "replays";
constexpr size_t kReplaysKept = 200;

struct TReplayDesk {
    TReplayRecorder Recorder;
    // Every mission flown is saved into the replay folder (the window); headless runs keep the
    // last one in LastReplay only.
    bool SaveToFolder = false;
    std::optional<TReplay> LastReplay;
    std::string LastSaved;              // the file the last recording went to (CP932), or ""
    bool EscAborted = false;            // Esc ended the mission being flown
    uint32_t MissionSeed = 0;           // the generator's seed right after the mission start seeded it

    // Playback.
    std::unique_ptr<TReplayPlayer> Player;
    bool Paced = true;                  // the window: at the recorded speed; headless: a frame a tick
    int Speed = 1;                      // 1, 2, 4, 8
    bool Paused = false;
    bool Delivering = false;            // a recorded input is being handed to the game
    uint64_t Budget = 0;                // milliseconds of game time due (paced playback)
    std::optional<TReplayOutcome> PlayedOutcome;
    int32_t PlayedScore = 0;
    std::string Warning;                // said when the playback ends (CP932), e.g. another rules revision
    // What the playback changed and puts back at its end.
    std::string ReturnMission;
    uint8_t ReturnDifficulty = 0;
    bool ReturnFixedStep = false;
    bool ReturnDrawGround = true;
    std::string PlaybackFile;           // the mission bytes written for the playback (CP932 path)
};
