// The collision pass's grid against the scan of the whole list it stands in for: the same hits
// in the same order, on random movers and on the stress missions of the benchmarks.
#include "support/GameWorld.h"

#include "../bench/StressMissions.h"

namespace {

// A sprite that wanders, now and then jumps far, changes its size, and runs a pass every move.
class TWanderer : public TSprite {
public:
    TWanderer(TSpriteEngine* engine, uint32_t seed) : TSprite(engine), Seed(seed) {}
    std::vector<std::pair<TSprite*, TSprite*>>* Hits = nullptr;

protected:
    void DoMove(int32_t) override
    {
        const uint32_t r = Next();
        if (r % 97 == 0) {
            X = Next() % 4000;   // a jump across the map
            Y = Next() % 4000;
        } else {
            X += static_cast<int>(r % 41) - 20;
            Y += static_cast<int>((r >> 8) % 41) - 20;
        }
        if (r % 53 == 0) Width = Height = 4 + static_cast<int32_t>(Next() % 200);
        Collision();
    }
    void DoCollision(TSprite* other, bool& done) override
    {
        Hits->push_back({this, other});
        done = Next() % 7 == 0;
    }

private:
    uint32_t Next() { return Seed = Seed * 1664525u + 1013904223u; }
    uint32_t Seed;
};

TEST(CollisionGrid, RandomMoversJumpsAndNewSpritesGiveTheScansHitsInItsOrder)
{
    TSpriteEngine engine;
    std::vector<std::pair<TSprite*, TSprite*>> hits;
    for (int i = 0; i < 400; ++i) {
        auto* w = new TWanderer(&engine, 7u + static_cast<uint32_t>(i));
        w->Hits = &hits;
        w->X = (i * 37) % 1200;
        w->Y = (i * 53) % 900;
        w->Width = w->Height = 20 + i % 60;
        w->Collisioned = i % 5 != 0;
    }
    engine.SetPassCheck(true);
    for (int frame = 0; frame < 200; ++frame) {
        engine.X = -frame * 0.75;   // the view scrolls by fractions of a pixel
        engine.Move(16);
        engine.Dead();
    }
    const auto& stats = engine.PassStats();
    EXPECT_EQ(stats.Mismatches, 0u);
    EXPECT_GT(stats.Hits, 5000u);
    EXPECT_EQ(stats.Passes, 320u * 200u) << "every collisioned sprite, every frame";
    EXPECT_LT(stats.Candidates, stats.Passes * 400 / 4) << "the grid looks at far fewer than all";
}

TEST(CollisionGrid, TheStressMissionsFindTheScansHitsInItsOrder)
{
    using namespace StressMissions;
    struct Case { const char* file; MissionRecord (*make)(); bool fight; };
    for (auto c : {Case{"placed.mis", PlacedMission, false}, Case{"combat.mis", CombatMission, true},
                   Case{"badinput.mis", BadInputMission, false}, Case{"allkinds.mis", AllKindsMission, true}}) {
        TGame game;
        game.Dir.Save(c.file, c.make());
        game.Start();
        game.StartMission(c.file);
        ASSERT_EQ(game.Form->Scene, 4) << c.file;
        TSpriteEngine& engine = game.Form->SpriteEngine;
        engine.SetPassCheck(true);
        game.Backend.KeyDown(37);                   // circling
        if (c.fight) game.Backend.KeyDown(32);      // and firing
        game.Frames(900);
        const auto& stats = engine.PassStats();
        EXPECT_EQ(stats.Mismatches, 0u) << c.file;
        EXPECT_GT(stats.Hits, 100u) << c.file;
        EXPECT_GT(stats.Passes, 1000u) << c.file;
    }
}

}  // namespace
