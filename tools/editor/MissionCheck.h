// The editor's check: the mission flown headless, as movrak-sim and the autopilot fly it. Idle for
// six minutes it must not be won; the autopilot should win it on every difficulty.
#pragma once

#include <string>
#include <vector>

#include "Level/MissionRecord.h"

struct TCheckRun {
    std::string What;          // "idle", "easy", "normal", "real"
    std::string Outcome;       // "won", "failed", "aborted", "running", "load_failed"
    int Score = 0;
    long Frames = 0;
    bool Good = false;         // idle: not won; flown: won
};

// gameDir: the folder with img.dat, mapimg.dat and tair.mis (UTF-8). The runs play in a scratch
// folder of their own, so no score, unlock or setting of the player's game changes.
std::vector<TCheckRun> CheckMission(const MissionRecord& record, const std::string& gameDir, std::string& error);
