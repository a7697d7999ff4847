// The frame timer (DXTimer): idle-driven; runs only while the application is active.
#pragma once

#include <cstdint>
#include <functional>

#include "Clock.h"

class TFrameTimer {
public:
    std::function<void(int32_t lagCount)> OnTimer;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;

    bool Enabled() const { return IsEnabled; }
    // Enabling restarts the lag measurement, so the first frame after a pause does not jump ahead.
    void SetEnabled(bool on);
    int32_t Interval() const { return IntervalMs; }
    void SetInterval(int32_t ms) { IntervalMs = ms; }

    // Called by the message loop on every idle pass with the tick count; runs OnTimer when due.
    // LagCount is the milliseconds since the previous call of OnTimer (at least 1).
    void Idle(uint32_t nowMs);
    // Runs OnTimer at once with the lag of one frame (the interval, or the game clock's first
    // slice), and counts the next frame from now: the program's first frame need not wait a slice
    // for the clock's first beat. Nothing runs while the timer is off or the application inactive.
    void RunNow(uint32_t nowMs);
    // Called by the back end when the application gains or loses activation.
    void SetAppActive(bool active);
    bool AppActive() const { return IsAppActive; }
    // Milliseconds until the next frame is due (0 = now; UINT32_MAX while it cannot run);
    // for back ends that wait between passes.
    uint32_t TimeToNext(uint32_t nowMs) const;
    // The clock the lag is measured on: with it, enabling restarts the measurement at that very
    // moment; without it, at the next idle pass. A measurement still waiting for its start
    // starts now.
    void SetClock(TClock* clock);
    // OnTimer calls so far (the back end's way to tell that a frame ran).
    uint64_t Frames() const { return FrameCount; }

    // The game's own 60 Hz clock for interval 0 (the real loop turns it on; the simulator steps
    // by hand). A frame is due every 1000/60 ms of real time and its lag is that clock's slice in
    // whole milliseconds (16, 17, 17, ...), however fast the display presents; a machine or a
    // display slower than 60 Hz gets the real time elapsed, as without the clock.
    void SetGameClock(bool on);
    bool GameClock() const { return UseGameClock; }
    // Game frames fall due this many thirds of a millisecond early: the tick count has whole
    // milliseconds, and a display's refresh lands a little either side of its ideal time.
    static constexpr int64_t kDueEarlyThirds = 6;
    static constexpr int64_t kSliceThirds = 50;   // 1000/60 ms in thirds of a millisecond

private:
    void Restart();
    void StartAt(uint32_t nowMs);
    // The lag of the frame due by the game clock at nowMs, or 0 while none is due.
    int32_t GameClockLag(uint32_t nowMs);

    TClock* Clock = nullptr;
    uint64_t FrameCount = 0;
    bool IsEnabled = false;
    bool IsAppActive = false;
    bool Fresh = true;
    int32_t IntervalMs = 0;
    uint32_t LastTick = 0;
    bool UseGameClock = false;
    int64_t ClockPhase = 0;     // the game clock's time less LastTick, in thirds of a millisecond
};
