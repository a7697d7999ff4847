// The frame timer and the display's page flipping.
#include <gtest/gtest.h>

#include <vector>

#include "platform/FrameTimer.h"
#include "platform/headless/Headless.h"

namespace {

struct TimerFixture : ::testing::Test {
    TFrameTimer Timer;
    std::vector<int> Lags;
    std::vector<char> Events;
    TimerFixture()
    {
        Timer.OnTimer = [this](int32_t lag) { Lags.push_back(lag); };
        Timer.OnActivate = [this] { Events.push_back('A'); };
        Timer.OnDeactivate = [this] { Events.push_back('D'); };
    }
};

TEST_F(TimerFixture, IntervalZeroRunsEveryIdlePassWithALagOfAtLeastOne)
{
    Timer.SetAppActive(true);
    Timer.SetEnabled(true);
    for (uint32_t t : {1000u, 1000u, 1007u, 1023u}) Timer.Idle(t);
    EXPECT_EQ(Lags, (std::vector<int>{1, 1, 7, 16}));
    EXPECT_EQ(Timer.Frames(), 4u);
}

TEST_F(TimerFixture, IntervalRunsWhenItsMillisecondsHavePassed)
{
    Timer.SetAppActive(true);
    Timer.SetInterval(16);
    Timer.SetEnabled(true);
    for (uint32_t t : {1000u, 1010u, 1016u, 1031u, 1040u}) Timer.Idle(t);
    EXPECT_EQ(Lags, (std::vector<int>{16, 24}));
    EXPECT_EQ(Timer.TimeToNext(1045), 11u);
}

TEST_F(TimerFixture, RunsOnlyWhileEnabledAndActive)
{
    Timer.SetEnabled(true);
    Timer.Idle(100);   // not active yet
    Timer.SetAppActive(true);
    Timer.SetEnabled(false);
    Timer.Idle(200);
    EXPECT_TRUE(Lags.empty());
    Timer.SetEnabled(true);
    Timer.Idle(300);
    Timer.SetAppActive(false);
    Timer.Idle(400);
    EXPECT_EQ(Lags.size(), 1u);
}

TEST_F(TimerFixture, EnablingRestartsTheLagSoAPauseDoesNotJumpAhead)
{
    THeadlessClock clock;
    Timer.SetClock(&clock);
    Timer.SetAppActive(true);
    Timer.SetEnabled(true);
    clock.Advance(16);
    Timer.Idle(clock.GetTickCount());
    Timer.SetEnabled(false);
    clock.Advance(5000);      // paused for five seconds
    Timer.SetEnabled(true);
    clock.Advance(16);
    Timer.Idle(clock.GetTickCount());
    EXPECT_EQ(Lags, (std::vector<int>{16, 16}));

    TFrameTimer noClock;      // without a clock the next idle pass counts as the moment of enabling
    std::vector<int> lags;
    noClock.OnTimer = [&](int32_t lag) { lags.push_back(lag); };
    noClock.SetAppActive(true);
    noClock.SetEnabled(true);
    noClock.Idle(10);
    noClock.SetEnabled(false);
    noClock.SetEnabled(true);
    noClock.Idle(9000);
    noClock.Idle(9020);
    EXPECT_EQ(lags, (std::vector<int>{1, 1, 20}));
}

TEST_F(TimerFixture, TimeSpentInactiveIsNotGameTime)
{
    THeadlessClock clock;
    Timer.SetClock(&clock);
    Timer.SetAppActive(true);
    Timer.SetEnabled(true);
    clock.Advance(16);
    Timer.Idle(clock.GetTickCount());
    Timer.SetAppActive(false);
    clock.Advance(60000);
    Timer.Idle(clock.GetTickCount());
    Timer.SetAppActive(true);
    clock.Advance(20);
    Timer.Idle(clock.GetTickCount());
    EXPECT_EQ(Lags, (std::vector<int>{16, 20}));
}

TEST_F(TimerFixture, AClockGivenAfterEnablingStartsTheMeasurementThen)
{
    Timer.SetAppActive(true);
    Timer.SetEnabled(true);
    THeadlessClock clock;
    Timer.SetClock(&clock);
    clock.Advance(16);
    Timer.Idle(clock.GetTickCount());
    EXPECT_EQ(Lags, (std::vector<int>{16}));
}

TEST_F(TimerFixture, ActivationEventsOnChangeOnlyAndNotFromEnabling)
{
    Timer.SetAppActive(true);
    Timer.SetAppActive(true);
    Timer.SetEnabled(false);
    Timer.SetEnabled(true);
    Timer.SetAppActive(false);
    Timer.SetAppActive(false);
    Timer.SetAppActive(true);
    EXPECT_EQ(Events, (std::vector<char>{'A', 'D', 'A'}));
}

TEST(Display, InitializeAndFinalizeRaiseTheirEventsAroundTheSurface)
{
    THeadlessDisplay display;
    std::vector<std::string> log;
    display.OnInitialize = [&] { log.push_back("init " + std::to_string(display.Initializations)); };
    display.OnFinalize = [&] { log.push_back("final " + std::to_string(display.Finalizations)); };
    display.Finalize();   // nothing to finalise
    display.SetFullScreenOption(true);
    EXPECT_FALSE(display.IsFullScreenNow());
    display.Initialize();
    EXPECT_TRUE(display.IsFullScreenNow());
    display.Finalize();
    EXPECT_EQ(log, (std::vector<std::string>{"init 1", "final 0"}));
    EXPECT_EQ(display.Finalizations, 1);
    EXPECT_FALSE(display.Initialized());
}

TEST(Display, FlipPresentsTheBackPageThroughThePaletteAndSwapsPages)
{
    THeadlessDisplay display;
    display.Initialize();
    EXPECT_EQ(display.BackBuffer().Width(), 640);
    EXPECT_EQ(display.BackBuffer().TextRenderer(), &display.Text());
    display.CurrentPalette().Entries[1] = {9, 8, 7, 0};
    display.BackBuffer().Fill(1);
    display.Flip();
    EXPECT_EQ(display.Flips, 1);
    EXPECT_EQ(display.Presented.PixelAt(5, 5), 1);
    EXPECT_EQ(display.PresentedPalette.Entries[1], (TPaletteEntry{9, 8, 7, 0}));
    EXPECT_EQ(display.BackBuffer().PixelAt(5, 5), 0);   // the older page
    EXPECT_EQ(display.FrontBuffer().PixelAt(5, 5), 1);
    display.BackBuffer().Fill(2);
    display.Flip();
    EXPECT_EQ(display.BackBuffer().PixelAt(5, 5), 1);
    EXPECT_EQ(display.BackBuffer().TextRenderer(), &display.Text());
}

}  // namespace
