// Event triggers (a message the first time the player's centre enters an area) and spawners
// (units at a place while a watched count stays at or below a limit).
#include <cstring>

#include "support/UnitWorld.h"

namespace {

// Makes the trigger through the form's CreateUnit and finds it by index: the count before the call
// is the index of the sprite it appends. The result is null if that sprite is of another class.
TEventTrigger* AddTrigger(TUnitWorld& w, int32_t x, int32_t y, int32_t width, int32_t height, const char8_t* text)
{
    TUnitEntry entry{};
    entry.IsEnemy = 1;
    entry.Kind = ukEventTrigger;
    entry.X = x;
    entry.Y = y;
    entry.Width = width;
    entry.Height = height;
    const std::string message = Sjis(text);
    // One byte is held back, so the zeroed entry keeps a terminator after the longest message;
    // longer ones are cut, in bytes and not in characters.
    std::memcpy(entry.Message, message.data(), std::min(message.size(), sizeof entry.Message - 1));
    const int32_t before = w.Engine().AllCount();
    w.Form.CreateUnit(entry);
    EXPECT_EQ(w.Engine().AllCount(), before + 1);
    return dynamic_cast<TEventTrigger*>(w.Engine().Items(before));
}

// Builds the spawner directly, not through CreateUnit, so its timer, side and Z stay as the
// constructor leaves them. The engine it is made with holds it; the tests don't delete it.
TEnemyAdventer* AddSpawner(TUnitWorld& w, uint8_t kind, int32_t watch, int32_t limit, double x, double y)
{
    auto* s = new TEnemyAdventer(&w.Engine());
    s->SpawnKind = kind;
    s->WatchIndex = watch;
    s->SpawnLimit = limit;
    s->X = x;
    s->Y = y;
    return s;
}

void PlaceCentre(TPlayer* p, int32_t x, int32_t y)
{
    p->CenterX = x;
    p->CenterY = y;
}

}  // namespace

TEST(EventTrigger, CreationValues)
{
    TUnitWorld w;
    TEventTrigger* t = AddTrigger(w, 1000, 1000, 200, 100, u8"司令部：前進せよ。");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->Collisioned);
    EXPECT_EQ(t->Z(), 10000);
    EXPECT_EQ(t->Width, 200);
    EXPECT_EQ(t->Height, 100);
    EXPECT_EQ(t->Message, Sjis(u8"司令部：前進せよ。"));
    // AddSpawner sets none of the values checked below; they are the class's own. The timer of
    // 2000 is what makes the first unit come after about one second.
    TEnemyAdventer* s = AddSpawner(w, ukSpitfire, 1, 5, 0, 0);
    EXPECT_FALSE(s->Collisioned);
    EXPECT_EQ(s->Z(), 10000);
    EXPECT_EQ(s->SpawnTimer, 2000);
    EXPECT_EQ(s->IsEnemy, 1);
}

TEST(EventTrigger, LeftAndTopEdgesInsideRightAndBottomOutside)
{
    struct Case { int32_t x, y; bool fires; };
    // The area covers x 1000 to 1199 and y 1000 to 1099. (1199, 1099) is the last point inside,
    // and the four points outside each miss by one edge only.
    for (auto c : {Case{1000, 1000, true}, {1199, 1099, true}, {1100, 1050, true}, {1200, 1050, false},
                   {1100, 1100, false}, {999, 1050, false}, {1100, 999, false}}) {
        TUnitWorld w;
        TPlayer* p = w.AddPlayer(0, 0);
        TEventTrigger* t = AddTrigger(w, 1000, 1000, 200, 100, u8"敵機接近！");
        PlaceCentre(p, c.x, c.y);
        w.Frame();
        EXPECT_EQ(w.Form.HQMessage == Sjis(u8"敵機接近！"), c.fires) << c.x << "," << c.y;
        EXPECT_EQ(w.Contains(t), !c.fires);
        if (c.fires) {
            EXPECT_EQ(w.Form.HQMessageAge, 0);
        }
    }
}

TEST(EventTrigger, FiresOnceAndAnEmptyAreaNever)
{
    TUnitWorld w;
    TPlayer* p = w.AddPlayer(0, 0);
    AddTrigger(w, 1000, 1000, 200, 100, u8"一度だけ");
    // With width 0 no x satisfies 500 <= x < 500, and the same goes for y with height 0.
    TEventTrigger* flat = AddTrigger(w, 500, 500, 0, 100, u8"幅なし");
    TEventTrigger* thin = AddTrigger(w, 500, 500, 100, 0, u8"高さなし");
    PlaceCentre(p, 1050, 1050);
    w.Frame();
    EXPECT_EQ(w.Form.HQMessage, Sjis(u8"一度だけ"));
    // Cleared by hand so that a second firing would show: the centre stays inside the area for the
    // ten frames.
    w.Form.HQMessage.clear();
    w.Frames(10);
    EXPECT_TRUE(w.Form.HQMessage.empty());
    // Each value is tried on both axes: (x, 520) passes over the left edge of the area without
    // width, (520, x) over the top of the one without height, with the other coordinate in range.
    for (int32_t x : {499, 500, 501, 550}) {
        PlaceCentre(p, x, 520);
        w.Frame();
        PlaceCentre(p, 520, x);
        w.Frame();
    }
    EXPECT_TRUE(w.Form.HQMessage.empty());
    EXPECT_TRUE(w.Contains(flat));
    EXPECT_TRUE(w.Contains(thin));
}

TEST(EventTrigger, TwoInOneFrameKeepTheLaterOnesText)
{
    TUnitWorld w;
    TPlayer* p = w.AddPlayer(0, 0);
    // The areas share x and y from 1100 to 1299, so a centre at 1200 fires both in one frame, and
    // the message of the one made later overwrites the other.
    TEventTrigger* first = AddTrigger(w, 1000, 1000, 300, 300, u8"最初");
    TEventTrigger* later = AddTrigger(w, 1100, 1100, 300, 300, u8"後のほう");
    PlaceCentre(p, 1200, 1200);
    w.Frame();
    EXPECT_EQ(w.Form.HQMessage, Sjis(u8"後のほう"));
    EXPECT_FALSE(w.Contains(first));
    EXPECT_FALSE(w.Contains(later));
}

TEST(EventTrigger, NoPlayerNoMessage)
{
    TUnitWorld w;
    // The area takes in (0, 0), so a missing player read as one at the origin would fire it.
    TEventTrigger* t = AddTrigger(w, -100, -100, 1000, 1000, u8"誰もいない");
    w.Frames(5);
    EXPECT_TRUE(w.Form.HQMessage.empty());
    EXPECT_TRUE(w.Contains(t));
}

TEST(Spawner, FirstUnitAfterOneSecondThenEveryOneToThreeSeconds)
{
    TUnitWorld w;
    // The limit of 1000 can't be reached: 2000 frames are 32 s, at one unit a second at most. The
    // fractions show the rounding of the place, 700.6 to 701 and 300.4 to 300.
    TEnemyAdventer* s = AddSpawner(w, ukLongTent, 2, 1000, 700.6, 300.4);
    for (int i = 0; i < 3; ++i) s->Subgoals[i] = Goal(i == 2 ? 5 : 3, 10 * i, 20 * i);
    s->IsGoal = 1;
    s->IsEnemy = 0;
    std::vector<int> spawnFrames;
    int units = 0;
    for (int frame = 1; frame <= 2000; ++frame) {
        w.Frame();
        const int now = w.CountOf<TnoFighter>();
        if (now > units) spawnFrames.push_back(frame);
        ASSERT_LE(now - units, 1);
        units = now;
    }
    ASSERT_GE(spawnFrames.size(), 10u);
    // The timer starts at 2000 and must pass 3000: the 64th frame of 16 ms (1008 ms gathered).
    EXPECT_EQ(spawnFrames[0], 64);
    for (size_t i = 1; i < spawnFrames.size(); ++i) {
        // Gaps are whole frames: the shortest over 1000 ms is 63 frames or 1008 ms, and the upper
        // bound of 3024 ms is 189 frames.
        const int ms = (spawnFrames[i] - spawnFrames[i - 1]) * 16;
        EXPECT_GE(ms, 1000) << i;
        EXPECT_LE(ms, 3024) << i;
    }
    // The unit takes the spawner's place, route and sides.
    TnoFighter* u = nullptr;
    for (int32_t i = 0; i < w.Engine().AllCount() && !u; ++i) u = dynamic_cast<TnoFighter*>(w.Engine().Items(i));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->UnitType, utTent);
    EXPECT_EQ(u->X, 701);
    EXPECT_EQ(u->Y, 300);
    EXPECT_EQ(u->IsGoal, 1);
    EXPECT_EQ(u->IsEnemy, 0);
    EXPECT_EQ(u->Subgoals[1].Order, soBombingOn);
    EXPECT_EQ(u->Subgoals[1].X, 10);
    EXPECT_EQ(u->Subgoals[2].Y, 40);
    EXPECT_EQ(u->Subgoals[3].Order, soRestartRoute);
}

TEST(Spawner, PausesWhileThePreviousFramesCountIsAboveTheLimit)
{
    struct Case { int32_t watch; bool friendly; bool enemy; bool ground; };
    // Each case raises only the count its index watches, 0 for friendly fighters, 1 for enemy
    // fighters, 2 for ground units, and leaves the other two at 0, so a spawner reading the wrong
    // one would start to spawn.
    for (auto c : {Case{0, true, false, false}, {1, false, true, false}, {2, false, false, true}}) {
        TUnitWorld w;
        TEnemyAdventer* s = AddSpawner(w, ukLongTent, c.watch, 5, 700, 300);
        // The counts as the sprite pass of the previous frame left them: six of the watched group.
        w.Form.FriendlyFighterCount = c.friendly ? 6 : 0;
        w.Form.EnemyFighterCount = c.enemy ? 6 : 0;
        w.Form.NonFighterCount = c.ground ? 6 : 0;
        w.Frames(100);
        EXPECT_EQ(s->SpawnTimer, 2000) << c.watch;   // the timer stands still
        EXPECT_EQ(w.CountOf<TnoFighter>(), 0);
        // A count equal to the limit no longer pauses. The wait then begins from the standing
        // 2000: 63 frames gather 1008 ms and the 64th makes the unit.
        w.Form.FriendlyFighterCount = c.friendly ? 5 : 0;
        w.Form.EnemyFighterCount = c.enemy ? 5 : 0;
        w.Form.NonFighterCount = c.ground ? 5 : 0;
        w.Frames(63);
        EXPECT_EQ(w.CountOf<TnoFighter>(), 0);
        w.Frame();
        EXPECT_EQ(w.CountOf<TnoFighter>(), 1) << c.watch;
        EXPECT_LT(s->SpawnTimer, 2000);
    }
}

TEST(Spawner, WatchIndexOutsideZeroToTwoStaysIdle)
{
    for (int32_t watch : {-1, 3, 1000}) {
        TUnitWorld w;
        TEnemyAdventer* s = AddSpawner(w, ukSpitfire, watch, 5, 700, 300);
        w.Frames(500);
        EXPECT_EQ(w.CountOf<TFighter>(), 0) << watch;
        EXPECT_EQ(s->SpawnTimer, 2000);
    }
}

TEST(Spawner, SpawnersOfSpawnersGrowOnlyLinearly)
{
    TUnitWorld w;
    // If a child took over the kind and went on spawning, the number would multiply with each
    // generation; the upper bound of 49 allows one child a second from the first spawner alone.
    AddSpawner(w, ukSpawner, 0, 5, 700, 300);
    w.Frames(3000);   // 48 s: one spawner every 1 to 3 s, and the children (kind 0) make nothing
    const int spawners = w.CountOf<TEnemyAdventer>();
    EXPECT_GE(spawners, 1 + 48 / 3);
    EXPECT_LE(spawners, 1 + 48);
    EXPECT_EQ(w.Engine().AllCount(), spawners);
}

TEST(Spawner, SpawnedFightersFlyTheSpawnersRoute)
{
    TUnitWorld w;
    TEnemyAdventer* s = AddSpawner(w, ukHurricane, 1, 5, 1000, 1000);
    s->Subgoals[0] = Goal(soGoTo, 3000, 1000);
    w.Frames(64);
    ASSERT_EQ(w.CountOf<TFighter>(), 1);
    TFighter* f = nullptr;
    for (int32_t i = 0; i < w.Engine().AllCount() && !f; ++i) f = dynamic_cast<TFighter*>(w.Engine().Items(i));
    EXPECT_EQ(f->FighterType, ftHurricane);
    EXPECT_EQ(f->IsEnemy, 1);
    w.Frames(100);
    EXPECT_GT(f->X, 1200);
    EXPECT_EQ(f->State, usOnLeg);
}

TEST(Spawner, EverySpawnKindAndWatchIndexIsSafe)
{
    TUnitWorld w;
    TPlayer* p = w.AddPlayer(-5000, -5000);
    (void)p;
    // Every kind code, watching the ground units (nobody counts them here, so always 0).
    for (int kind = 0; kind < 256; ++kind) AddSpawner(w, uint8_t(kind), 2, 0, 1000 + kind * 10, 1000);
    // Every watched index from 0 to 255 with a kind that is easy to count: only 0, 1 and 2 watch a count.
    std::vector<TEnemyAdventer*> watchers;
    // The place tells the groups apart: indexes 0 to 255 stand at x 4000 from y 4000 on, the two
    // extremes at y 3000, and the spawners by kind end at x 3550.
    for (int watch = 0; watch < 256; ++watch) watchers.push_back(AddSpawner(w, ukLongTent, watch, 0, 4000, 4000 + watch));
    for (int32_t watch : {INT32_MIN, INT32_MAX}) watchers.push_back(AddSpawner(w, ukLongTent, watch, 0, 4000, 3000));
    const int32_t start = w.Engine().AllCount();
    w.Frames(200);   // 3.2 s: each working spawner made one to three units
    for (size_t i = 3; i < watchers.size(); ++i) EXPECT_EQ(watchers[i]->SpawnTimer, 2000) << i;   // idle
    const int watchedTents = w.CountOf<TnoFighter>([](const TnoFighter& u) { return u.X == 4000 && u.Y != 3000; });
    EXPECT_EQ(w.CountOf<TnoFighter>([](const TnoFighter& u) { return u.X == 4000 && u.Y == 3000; }), 0);
    EXPECT_GE(watchedTents, 3);       // one at least from each of the three that watch a count
    EXPECT_LE(watchedTents, 3 * 3);
    // Spawned spawners spawn kind 0 (nothing); spawned triggers have no area; so growth stays linear.
    const int32_t grown = w.Engine().AllCount() - start;
    EXPECT_GT(grown, 0);
    // 256 spawners by kind, 258 watchers, and up to three children from the one whose kind is a
    // spawner.
    EXPECT_LE(w.CountOf<TEnemyAdventer>(), 256 + 258 + 3);
    EXPECT_GE(w.CountOf<TFighter>(), 5);    // kinds 3 to 7
    EXPECT_GE(w.CountOf<TEventTrigger>(), 1);
}
