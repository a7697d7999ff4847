// Records a mission while it is flown: fed by the form with every input that reaches the game
// (after the player's key bindings) and with each frame's lag count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Replay/ReplayFile.h"

class TReplayRecorder {
public:
    // Starts a new recording (a running one is dropped).
    void Start(const TReplayInfo& info, std::string missionBytes);
    bool Recording() const { return Active; }

    void Key(bool down, int key, bool shift, bool ctrl, bool alt);
    void Menu(std::string_view itemName);
    void Activation(bool active);
    // One frame ran with this lag count and read this input state set.
    void Frame(uint32_t lagCount, uint64_t inputStates);

    // Ends the recording and gives the replay; nothing is recorded until the next Start.
    TReplay Finish(TReplayOutcome outcome, int32_t score);
    void Cancel() { Active = false; }

    uint32_t Frames() const { return Info.Frames; }

private:
    bool Active = false;
    bool HaveStates = false;
    uint64_t LastStates = 0;
    TReplayInfo Info;
    std::string Mission;
    TReplayEventWriter Events;
};
