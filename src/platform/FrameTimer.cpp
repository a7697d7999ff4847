#include "FrameTimer.h"

#include <algorithm>
#include <limits>

namespace {

int64_t FloorThird(int64_t thirds)
{
    return thirds >= 0 ? thirds / 3 : -((2 - thirds) / 3);
}

}  // namespace

void TFrameTimer::SetEnabled(bool on)
{
    IsEnabled = on;
    if (on) Restart();
}

void TFrameTimer::StartAt(uint32_t nowMs)
{
    LastTick = nowMs;
    ClockPhase = 0;
    Fresh = false;
}

void TFrameTimer::Restart()
{
    if (Clock) StartAt(Clock->GetTickCount());
    else Fresh = true;   // the next idle pass is the moment of enabling
}

void TFrameTimer::SetClock(TClock* clock)
{
    Clock = clock;
    if (Clock && Fresh) StartAt(Clock->GetTickCount());
}

void TFrameTimer::SetGameClock(bool on)
{
    UseGameClock = on;
    ClockPhase = 0;
}

void TFrameTimer::SetAppActive(bool active)
{
    if (active == IsAppActive) return;
    IsAppActive = active;
    if (active) {
        // The time spent inactive is not game time.
        Restart();
        if (OnActivate) OnActivate();
    } else {
        if (OnDeactivate) OnDeactivate();
    }
}

int32_t TFrameTimer::GameClockLag(uint32_t nowMs)
{
    // All in thirds of a millisecond since the last frame's tick (the subtraction survives the
    // tick count's wrap).
    const int64_t elapsed = int64_t{nowMs - LastTick} * 3;
    if (elapsed < ClockPhase + kSliceThirds - kDueEarlyThirds) return 0;
    // On time the clock moves on by one slice; it never falls more than a slice behind real
    // time, so a slow machine or display gets the time that really passed.
    const int64_t next = std::max(ClockPhase + kSliceThirds, elapsed - kSliceThirds);
    const int64_t lag = FloorThird(next) - FloorThird(ClockPhase);
    ClockPhase = next - elapsed;
    return static_cast<int32_t>(std::min<int64_t>(lag, std::numeric_limits<int32_t>::max()));
}

void TFrameTimer::Idle(uint32_t nowMs)
{
    if (!IsEnabled || !IsAppActive) return;
    if (Fresh) StartAt(nowMs);
    int32_t lag = 0;
    if (UseGameClock && IntervalMs <= 0) {
        lag = GameClockLag(nowMs);
        if (lag <= 0) return;
    } else {
        const uint32_t elapsed = nowMs - LastTick;
        if (IntervalMs > 0 && elapsed < static_cast<uint32_t>(IntervalMs)) return;
        lag = static_cast<int32_t>(elapsed > 0 ? elapsed : 1);
        ClockPhase = 0;
    }
    LastTick = nowMs;
    ++FrameCount;
    if (OnTimer) OnTimer(lag);
}

void TFrameTimer::RunNow(uint32_t nowMs)
{
    if (!IsEnabled || !IsAppActive) return;
    StartAt(nowMs);
    ++FrameCount;
    if (OnTimer) OnTimer(IntervalMs > 0 ? IntervalMs : static_cast<int32_t>(FloorThird(kSliceThirds)));
}

uint32_t TFrameTimer::TimeToNext(uint32_t nowMs) const
{
    if (!IsEnabled || !IsAppActive) return std::numeric_limits<uint32_t>::max();
    if (Fresh) return 0;
    if (UseGameClock && IntervalMs <= 0) {
        const int64_t due = ClockPhase + kSliceThirds - kDueEarlyThirds - int64_t{nowMs - LastTick} * 3;
        return due <= 0 ? 0 : static_cast<uint32_t>((due + 2) / 3);
    }
    if (IntervalMs <= 0) return 0;
    const uint32_t elapsed = nowMs - LastTick;
    return elapsed >= static_cast<uint32_t>(IntervalMs) ? 0 : static_cast<uint32_t>(IntervalMs) - elapsed;
}
