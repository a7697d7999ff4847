// The frame timer and the display's page flipping.
#include <gtest/gtest.h>

#include <vector>

#include "platform/FrameTimer.h"
#include "platform/headless/Headless.h"

namespace {

// Drives TFrameTimer with chosen tick values and checks which idle passes run a frame and what lag
// each frame is given. The fixture's callbacks collect the lags in Lags and the activation changes
// in Events as A and D. A frame needs the timer enabled and the application active; after that the
// interval, or the game clock at interval zero, decides when it is due. Tests that measure from
// the moment of enabling give the timer a THeadlessClock, the others pass ticks straight to Idle.
// The last two tests follow a headless display through its start, its end and its page flips.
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
    // The first pass has nothing to measure from and gets 1. The repeated tick would give 0 and is
    // raised to 1, then 1007 - 1000 = 7 and 1023 - 1007 = 16.
    for (uint32_t t : {1000u, 1000u, 1007u, 1023u}) Timer.Idle(t);
    EXPECT_EQ(Lags, (std::vector<int>{1, 1, 7, 16}));
    EXPECT_EQ(Timer.Frames(), 4u);
}

TEST_F(TimerFixture, IntervalRunsWhenItsMillisecondsHavePassed)
{
    Timer.SetAppActive(true);
    Timer.SetInterval(16);
    Timer.SetEnabled(true);
    // The pass at 1000 starts the count. 1010 is too early, 1016 runs with 16, 1031 is 15 ms on
    // and waits, and 1040 runs with the full 24 that have passed, not with the interval.
    for (uint32_t t : {1000u, 1010u, 1016u, 1031u, 1040u}) Timer.Idle(t);
    EXPECT_EQ(Lags, (std::vector<int>{16, 24}));
    // The last frame ran at 1040, so the next is due at 1056, 11 ms after 1045.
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
    // The one pass with both switches on, and so the single lag in the list.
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
    // The second lag is 16 and not 5016, because enabling took a new starting tick from the clock.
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
    // The pass at 9000 comes after a second enabling and again gets the least lag, 1, instead of
    // 8990. From there the count is normal: 9020 - 9000 = 20.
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
    // Coming back restarts the measurement just as enabling does. Otherwise the next lag would be
    // 60020 and not 20.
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
    // Without this clock the pass below would be taken as the start and get a lag of 1.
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

// Display refreshes at hz for the given milliseconds, each an idle pass at its whole-ms tick.
std::vector<int> LagsAtRefreshRate(TFrameTimer& timer, std::vector<int>& lags, int hz, int ms)
{
    const uint32_t start = 5000;
    timer.SetGameClock(true);
    timer.SetAppActive(true);
    timer.Idle(start);   // the moment of enabling
    // Each tick is worked out from k and not by adding a rounded step, so the truncation does not
    // pile up: at 60 Hz the offsets are 16, 33, 50, 66.
    for (int64_t k = 1; k * 1000 / hz <= ms; ++k) timer.Idle(start + static_cast<uint32_t>(k * 1000 / hz));
    // A copy of the caller's list, which the caller's own OnTimer has filled during the passes.
    // The timer must therefore arrive with its callback set and already enabled.
    return lags;
}

TEST_F(TimerFixture, GameClockRunsSixtyFramesASecondOfSixtyHertzSlicesAtAnyRefreshRate)
{
    for (int hz : {60, 75, 120, 144, 240, 1000}) {
        TFrameTimer timer;
        std::vector<int> lags;
        timer.OnTimer = [&](int32_t lag) { lags.push_back(lag); };
        timer.SetEnabled(true);
        LagsAtRefreshRate(timer, lags, hz, 10000);
        // Ten seconds at sixty frames a second, with one frame of room at the ends.
        EXPECT_NEAR(static_cast<double>(lags.size()), 600, 1) << hz << " Hz";
        int total = 0;
        for (size_t i = 0; i < lags.size(); ++i) {
            total += lags[i];
            EXPECT_TRUE(lags[i] == 16 || lags[i] == 17) << hz << " Hz, frame " << i << ": " << lags[i];
        }
        // The slices carry their remainder: 16, 17, 17, ... add up to the real time.
        EXPECT_NEAR(total, 10000, 17) << hz << " Hz";
    }
    TFrameTimer timer;
    std::vector<int> lags;
    timer.OnTimer = [&](int32_t lag) { lags.push_back(lag); };
    timer.SetEnabled(true);
    LagsAtRefreshRate(timer, lags, 1000, 100);
    // Sixty frames a second means slices of 16.67 ms, which end at 16, 33, 50, 66, 83 and 100 in
    // whole milliseconds. The lags are the differences between those ends. The run of 100 ms is
    // just long enough for these six frames.
    EXPECT_EQ(std::vector<int>(lags.begin(), lags.begin() + 6), (std::vector<int>{16, 17, 17, 16, 17, 17}));
}

TEST_F(TimerFixture, GameClockGivesTheRealTimeOnASlowerDisplayOrMachine)
{
    struct Case { int hz; int steadyLag; };
    // These displays refresh more slowly than sixty times a second, so the lag grows to the time
    // between refreshes, such as 1000 / 50 = 20, instead of staying at a slice.
    for (auto c : {Case{50, 20}, Case{30, 33}, Case{10, 100}}) {
        TFrameTimer timer;
        std::vector<int> lags;
        timer.OnTimer = [&](int32_t lag) { lags.push_back(lag); };
        timer.SetEnabled(true);
        LagsAtRefreshRate(timer, lags, c.hz, 2000);
        // An assertion that stops the test, since back() below must not be called on an empty
        // list.
        ASSERT_GT(lags.size(), 10u);
        int total = 0;
        for (int lag : lags) total += lag;
        EXPECT_NEAR(total, 2000, 17) << c.hz << " Hz: no game time lost";
        EXPECT_NEAR(lags.back(), c.steadyLag, 1) << c.hz << " Hz";
    }
    // A machine that stalls: the stall is game time (the clock stays at most a slice behind),
    // and the clock is back on its beat after one more frame.
    Timer.SetGameClock(true);
    Timer.SetAppActive(true);
    Timer.SetEnabled(true);
    Timer.Idle(1000);
    Timer.Idle(1017);
    Timer.Idle(1300);
    EXPECT_EQ(Timer.TimeToNext(1300), 0u);
    Timer.Idle(1301);
    // The stall from 1017 to 1300 gives 267 ms and leaves the game clock at 283 of 300. The frame
    // at 1301 adds 17 and makes the total 300.
    EXPECT_EQ(Lags, (std::vector<int>{16, 267, 17}));
    // The next frame is due at 1315, which is why the pass at 1314 runs nothing.
    EXPECT_EQ(Timer.TimeToNext(1301), 14u);
    Timer.Idle(1314);
    EXPECT_EQ(Lags.size(), 3u);
    Timer.Idle(1315);
    EXPECT_EQ(Lags.back(), 16);
}

TEST_F(TimerFixture, RunNowRunsOneFrameAtOnceAndTheClockCountsFromThere)
{
    Timer.SetGameClock(true);
    Timer.SetAppActive(false);
    Timer.SetEnabled(true);
    Timer.RunNow(1000);
    EXPECT_TRUE(Lags.empty()) << "nothing runs while the application is inactive";
    Timer.SetAppActive(true);
    Timer.RunNow(1000);
    // No time has passed, yet the frame gets a whole slice of 16 so that the game moves on.
    EXPECT_EQ(Lags, (std::vector<int>{16}));
    EXPECT_EQ(Timer.Frames(), 1u);
    EXPECT_GT(Timer.TimeToNext(1000), 10u) << "the next frame is a slice away";
    Timer.Idle(1005);
    EXPECT_EQ(Lags.size(), 1u);
    Timer.Idle(1017);
    EXPECT_EQ(Lags, (std::vector<int>{16, 16})) << "the clock's first slice from the frame run at once";
    // With the fixed step the lag is the interval.
    Timer.SetInterval(16);
    Timer.RunNow(1040);
    // The interval and not the 23 ms since the frame at 1017.
    EXPECT_EQ(Lags.back(), 16);
    Timer.SetEnabled(false);
    Timer.RunNow(1100);
    EXPECT_EQ(Lags.size(), 3u) << "nothing runs while the timer is off";
}

TEST_F(TimerFixture, GameClockLeavesTheFixedStepAlone)
{
    Timer.SetGameClock(true);
    Timer.SetAppActive(true);
    Timer.SetInterval(16);
    Timer.SetEnabled(true);
    // The same ticks as in the interval test without the game clock, and the same lags must come
    // out.
    for (uint32_t t : {1000u, 1010u, 1016u, 1031u, 1040u}) Timer.Idle(t);
    EXPECT_EQ(Lags, (std::vector<int>{16, 24}));
}

TEST(Display, InitializeAndFinalizeRaiseTheirEventsAroundTheSurface)
{
    THeadlessDisplay display;
    std::vector<std::string> log;
    // The counters are written down as the handlers see them. "init 1" shows that the count has
    // gone up before OnInitialize runs, "final 0" that OnFinalize runs before its count goes up.
    display.OnInitialize = [&] { log.push_back("init " + std::to_string(display.Initializations)); };
    display.OnFinalize = [&] { log.push_back("final " + std::to_string(display.Finalizations)); };
    display.Finalize();   // nothing to finalise
    // The option is just stored here and takes effect at Initialize.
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
    // The pages are swapped and not copied. This fills the second page, and after the next flip
    // the first one is at the back again, still holding its 1 and its text renderer.
    display.BackBuffer().Fill(2);
    display.Flip();
    EXPECT_EQ(display.BackBuffer().PixelAt(5, 5), 1);
    EXPECT_EQ(display.BackBuffer().TextRenderer(), &display.Text());
}

}  // namespace
