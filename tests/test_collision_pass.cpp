// The engine's collision pass as the units rely on it: positions read as they stand at that moment,
// sprites made by a handler left for the next pass, and bounds at the ends of the 32-bit range.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/SpriteEngine.h"

namespace {

class THitLog : public TSprite {
public:
    THitLog(TSpriteEngine* engine, std::vector<std::string>& log, std::string name)
        : TSprite(engine), Log(log), Name(std::move(name)) {}
    std::function<void(THitLog&)> OnMove;
    std::function<void(THitLog&, TSprite*, bool&)> OnHit;
    bool RunsPass = false;
    std::vector<std::string>& Log;
    std::string Name;

protected:
    void DoMove(int32_t) override
    {
        if (OnMove) OnMove(*this);
        if (RunsPass) Collision();
    }
    void DoCollision(TSprite* other, bool& done) override
    {
        Log.push_back(Name + ">" + static_cast<THitLog*>(other)->Name);
        if (OnHit) OnHit(*this, other, done);
    }
};

struct PassFixture : ::testing::Test {
    TSpriteEngine Engine;
    std::vector<std::string> Log;

    THitLog* Make(const std::string& name, double x, double y, int32_t w = 10, int32_t h = 10)
    {
        auto* s = new THitLog(&Engine, Log, name);
        s->X = x;
        s->Y = y;
        s->Width = w;
        s->Height = h;
        return s;
    }
};

using Lines = std::vector<std::string>;

TEST_F(PassFixture, AHandlerThatMovesSpritesAheadOfThePassIsSeen)
{
    // The handler moves sprites that the pass has not reached yet: one away, one into the bounds.
    THitLog* s = Make("s", 100, 100);
    THitLog* a = Make("a", 105, 105);
    THitLog* leaving = Make("leaving", 103, 103);
    THitLog* coming = Make("coming", 900, 900);
    s->RunsPass = true;
    s->OnHit = [&](THitLog&, TSprite* other, bool&) {
        if (other != a) return;
        leaving->X = 500;
        coming->X = 101;
        coming->Y = 101;
    };
    Engine.Move(16);
    EXPECT_EQ(Log, (Lines{"s>a", "s>coming"}));
}

TEST_F(PassFixture, SpritesMovedOrMadeEarlierInTheFrameAreMetWhereTheyAreNow)
{
    // One sprite moves itself next to the runner; another makes a sprite and places it after
    // constructing it, as every shooter does.
    THitLog* mover = Make("mover", 900, 900);
    mover->OnMove = [](THitLog& self) { self.X = 101, self.Y = 101; };
    THitLog* maker = Make("maker", 2000, 2000);
    bool made = false;
    maker->OnMove = [&](THitLog&) {
        if (made) return;
        made = true;
        THitLog* shot = Make("shot", 0, 0);
        shot->X = 104;
        shot->Y = 104;
    };
    THitLog* runner = Make("runner", 100, 100);
    runner->RunsPass = true;
    Engine.Move(16);
    EXPECT_EQ(Log, (Lines{"runner>mover", "runner>shot"}));
}

TEST_F(PassFixture, SpritesMadeByAHandlerWaitForTheNextPass)
{
    THitLog* s = Make("s", 100, 100);
    Make("a", 101, 101);
    Make("b", 102, 102);
    s->RunsPass = true;
    int made = 0;
    s->OnHit = [&](THitLog&, TSprite*, bool&) {
        // Enough new sprites to move the engine's list in memory.
        for (int i = 0; i < 200; ++i) Make("new" + std::to_string(made++), 100, 100);
    };
    Engine.Move(16);
    EXPECT_EQ(Log, (Lines{"s>a", "s>b"}));
    EXPECT_EQ(Engine.AllCount(), 3 + 400);
    Log.clear();
    s->OnHit = nullptr;
    Engine.Move(16);
    EXPECT_EQ(Log.size(), 2u + 400u);
}

TEST_F(PassFixture, BoundsNearTheEndsOfTheRangeAreComparedWithoutOverflow)
{
    struct Case { double sx, sy; int32_t sw, sh; double ox, oy; int32_t ow, oh; bool hit; };
    const double max = INT32_MAX, min = INT32_MIN;
    for (auto c : {Case{max - 5, 0, 100, 10, max - 2, 0, 100, 10, true},        // both reach past the end
                   Case{max - 5, 0, 100, 10, max, 0, 10, 10, true},              // the other starts at the end
                   Case{min, min, 10, 10, min + 9, min + 9, 10, 10, true},
                   Case{min, min, 10, 10, min + 10, min, 10, 10, false},         // touching: apart
                   Case{10, 10, INT32_MAX, 10, 2000000000, 12, 10, 10, true},    // a huge size
                   Case{10, 10, 100, 10, 50, 12, INT32_MIN, 10, false}}) {       // a negative size
        Engine.Clear();
        Log.clear();
        THitLog* s = Make("s", c.sx, c.sy, c.sw, c.sh);
        Make("o", c.ox, c.oy, c.ow, c.oh);
        s->RunsPass = true;
        Engine.Move(16);
        EXPECT_EQ(!Log.empty(), c.hit) << c.sx << "," << c.sy << " " << c.ox << "," << c.oy;
    }
}

TEST_F(PassFixture, MendedBoundsKeepTheirFarEdgesInsideTheRange)
{
    THitLog* s = Make("s", INT32_MAX - 5.0, INT32_MIN + 3.0, 100, -100);
    const TRect r = s->BoundsRect();
    EXPECT_EQ(r.Left, INT32_MAX - 5);
    EXPECT_EQ(r.Right, INT32_MAX);
    EXPECT_EQ(r.Top, INT32_MIN + 3);
    EXPECT_EQ(r.Bottom, INT32_MIN);
    Engine.X = 1e12;   // a position past the range saturates, as it always did
    EXPECT_EQ(s->BoundsRect().Left, INT32_MAX);
    EXPECT_EQ(s->BoundsRect().Right, INT32_MAX);
}

TEST_F(PassFixture, APositionThatIsNotANumberCountsAsZero)
{
    THitLog* s = Make("s", 0, 0);
    Make("o", std::numeric_limits<double>::quiet_NaN(), 5);
    s->RunsPass = true;
    Engine.Move(16);
    EXPECT_EQ(Log, (Lines{"s>o"}));
}

}  // namespace
