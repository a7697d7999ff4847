// The game's own 60 Hz clock under displays of other refresh rates: the same game everywhere.
#include "support/GameWorld.h"

#include <cmath>

namespace {

struct TFlight {
    int Frames = 0;
    double Distance = 0;
};

// The mission flown for `ms` of real time on a display presenting at hz: every refresh is one
// pass of the message loop at its whole-millisecond tick; the player flies straight ahead.
TFlight FlyAtRefreshRate(int hz, int ms)
{
    TGame game;
    game.Start();
    game.StartMission();
    TFrameTimer& timer = game.Form->DXTimer;
    timer.SetGameClock(true);
    timer.SetEnabled(true);   // the game clock starts now
    const double x0 = PlayerSprite->X, y0 = PlayerSprite->Y;
    const uint64_t before = timer.Frames();
    int64_t last = 0;
    for (int64_t k = 1; k * 1000 / hz <= ms; ++k) {
        const int64_t tick = k * 1000 / hz;
        game.Backend.Idle(static_cast<uint32_t>(tick - last));
        last = tick;
    }
    TFlight flight;
    flight.Frames = static_cast<int>(timer.Frames() - before);
    flight.Distance = std::hypot(PlayerSprite->X - x0, PlayerSprite->Y - y0);
    return flight;
}

TEST(FrameClock, SixtyGameFramesASecondAndTheSameFlightAtEveryRefreshRate)
{
    constexpr int kMs = 5000;
    const TFlight reference = FlyAtRefreshRate(60, kMs);
    ASSERT_NEAR(reference.Frames, 300, 1);
    ASSERT_GT(reference.Distance, 1000);   // 0.3 pixels a millisecond
    for (int hz : {75, 120, 144, 240}) {
        const TFlight flight = FlyAtRefreshRate(hz, kMs);
        EXPECT_NEAR(flight.Frames, 300, 1) << hz << " Hz";
        EXPECT_NEAR(flight.Distance / reference.Distance, 1.0, 0.02) << hz << " Hz";
    }
}

}  // namespace
