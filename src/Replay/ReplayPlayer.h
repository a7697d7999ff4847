// Plays a replay back: hands its inputs to the game in their recorded order, frame by frame.
#pragma once

#include <cstdint>
#include <string_view>

#include "Replay/ReplayFile.h"

// What a replay drives: the form implements it while it plays one back.
class TReplayHost {
public:
    virtual ~TReplayHost() = default;
    virtual void ReplayKey(bool down, int key, bool shift, bool ctrl, bool alt) = 0;
    virtual void ReplayMenu(std::string_view itemName) = 0;
    virtual void ReplayActivation(bool active) = 0;
    // Runs one frame with this lag count, the input device reading this state set.
    virtual void ReplayFrame(uint32_t lagCount, uint64_t inputStates) = 0;
};

class TReplayPlayer {
public:
    // The replay's events must have been checked (DecodeReplay does).
    explicit TReplayPlayer(TReplay replay);

    // Delivers the events before the next frame, then runs that frame; false once every
    // recorded frame has run (the events after the last frame are delivered too).
    bool Step(TReplayHost& host);
    bool Finished() const { return Done; }

    // The lag count of the frame Step runs next (0 when none is left).
    uint32_t NextLag() const { return PendingLag; }
    uint32_t FramesPlayed() const { return Played; }
    uint64_t GameMillisecondsPlayed() const { return PlayedMs; }
    const TReplay& Replay() const { return Data; }

private:
    void Peek();
    TReplay Data;
    TReplayEventReader Reader;
    uint64_t States = 0;
    uint32_t PendingLag = 0;
    uint32_t Played = 0;
    uint64_t PlayedMs = 0;
    bool Done = false;
};
