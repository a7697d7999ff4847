/*
 * While Active is set, turns live input into an event stream and adds each frame to the totals in
 * Info, which Finish hands out with the mission and events.
 */
#include "Replay/ReplayRecorder.h"

#include <utility>

void TReplayRecorder::Start(const TReplayInfo& info, std::string missionBytes)
{
    Info = info;
    Info.Frames = 0;
    Info.GameMilliseconds = 0;
    Info.Outcome = TReplayOutcome::Running;
    Mission = std::move(missionBytes);
    Events.Data().clear();     // keeps its capacity: recording allocates nothing once it has grown
    // Makes the first frame write its state set even if that is 0.
    HaveStates = false;
    LastStates = 0;
    Active = true;
}

void TReplayRecorder::Key(bool down, int key, bool shift, bool ctrl, bool alt)
{
    if (!Active) return;
    const uint8_t bits = uint8_t((shift ? TReplayEvent::ShiftKey : 0) | (ctrl ? TReplayEvent::CtrlKey : 0) |
                                 (alt ? TReplayEvent::AltKey : 0));
    Events.Key(down, key, bits);
}

void TReplayRecorder::Menu(std::string_view itemName)
{
    if (Active) Events.Menu(itemName);
}

void TReplayRecorder::Activation(bool active)
{
    if (Active) Events.Active(active);
}

void TReplayRecorder::Frame(uint32_t lagCount, uint64_t inputStates)
{
    if (!Active) return;
    // Only changes are kept: most frames read the same state set as the one before.
    if (!HaveStates || inputStates != LastStates) {
        // Must precede its frame, which playback runs with the latest set: sets 5, 5, 7 give
        // states 5, frame, frame, states 7, frame.
        Events.InputStates(inputStates);
        LastStates = inputStates;
        HaveStates = true;
    }
    Events.Frame(lagCount);
    ++Info.Frames;
    Info.GameMilliseconds += lagCount;
}

TReplay TReplayRecorder::Finish(TReplayOutcome outcome, int32_t score)
{
    TReplay r;
    r.Info = Info;
    r.Info.Outcome = outcome;
    r.Info.Score = score;
    r.Mission = std::move(Mission);
    // Copied, not moved, so the writer keeps its grown buffer for the next Start.
    r.Events = Events.Data();
    Mission.clear();
    Active = false;
    return r;
}
