/*
 * Turns a recorded event stream back into host calls: each Step sends the events up to the next
 * frame, runs it, then looks ahead for the lag of the one after.
 */
#include "Replay/ReplayPlayer.h"

#include <utility>

// Data is declared before Reader, so the reader gets the stored events, not the moved-from
// argument.
TReplayPlayer::TReplayPlayer(TReplay replay) : Data(std::move(replay)), Reader(Data.Events) { Peek(); }

// Finds the next frame's lag without delivering anything (for pacing).
void TReplayPlayer::Peek()
{
    // Scans with a copy, so Step's own reader stays put.
    TReplayEventReader ahead = Reader;
    TReplayEvent e;
    PendingLag = 0;
    while (ahead.Next(e))
        if (e.Kind == TReplayEvent::Frame) {
            PendingLag = e.Value;
            return;
        }
}

bool TReplayPlayer::Step(TReplayHost& host)
{
    if (Done) return false;
    TReplayEvent e;
    while (Reader.Next(e)) {
        switch (e.Kind) {
        case TReplayEvent::KeyDown:
        case TReplayEvent::KeyUp:
            host.ReplayKey(e.Kind == TReplayEvent::KeyDown, int(e.Value), e.Shift & TReplayEvent::ShiftKey,
                           e.Shift & TReplayEvent::CtrlKey, e.Shift & TReplayEvent::AltKey);
            break;
        case TReplayEvent::Menu: host.ReplayMenu(e.Item); break;
        case TReplayEvent::Active: host.ReplayActivation(e.Value != 0); break;
        // Held until the next change, since the recorder skips unchanged sets.
        case TReplayEvent::InputStates: States = e.States; break;
        case TReplayEvent::Frame:
            host.ReplayFrame(e.Value, States);
            ++Played;
            PlayedMs += e.Value;
            Peek();
            return true;
        }
    }
    Done = true;
    return false;
}
