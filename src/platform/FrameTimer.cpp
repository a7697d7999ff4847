#include "FrameTimer.h"

#include <limits>

void TFrameTimer::SetEnabled(bool on)
{
    IsEnabled = on;
    if (on) Restart();
}

void TFrameTimer::Restart()
{
    if (Clock) {
        LastTick = Clock->GetTickCount();
        Fresh = false;
    } else {
        Fresh = true;   // the next idle pass is the moment of enabling
    }
}

void TFrameTimer::SetClock(TClock* clock)
{
    Clock = clock;
    if (Clock && Fresh) {
        LastTick = Clock->GetTickCount();
        Fresh = false;
    }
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

void TFrameTimer::Idle(uint32_t nowMs)
{
    if (!IsEnabled || !IsAppActive) return;
    if (Fresh) {
        LastTick = nowMs;
        Fresh = false;
    }
    uint32_t elapsed = nowMs - LastTick;
    if (IntervalMs > 0 && elapsed < static_cast<uint32_t>(IntervalMs)) return;
    LastTick = nowMs;
    ++FrameCount;
    if (OnTimer) OnTimer(static_cast<int32_t>(elapsed > 0 ? elapsed : 1));
}

uint32_t TFrameTimer::TimeToNext(uint32_t nowMs) const
{
    if (!IsEnabled || !IsAppActive) return std::numeric_limits<uint32_t>::max();
    if (Fresh || IntervalMs <= 0) return 0;
    uint32_t elapsed = nowMs - LastTick;
    return elapsed >= static_cast<uint32_t>(IntervalMs) ? 0 : static_cast<uint32_t>(IntervalMs) - elapsed;
}
