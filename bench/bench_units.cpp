// Frame cost of a full mission: 256 unit entries (50 fighters in combat, 6 wingmen in formation,
// two spawners, 198 ground, naval and transport units of every kind) plus the player and the map,
// moved, cleaned up and drawn through the sprite engine as the mission scene does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "DDUtls/DDUtls.h"
#include "Level/Mission.h"
#include "Main/MainForm.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/Player.h"
#include "platform/headless/Headless.h"

namespace {

constexpr int32_t kCentreX = 4500, kCentreY = 4500;

TUnitEntry Entry(uint8_t kind, uint8_t isEnemy, int32_t x, int32_t y)
{
    TUnitEntry e{};
    e.Kind = kind;
    e.IsEnemy = isEnemy;
    e.X = x;
    e.Y = y;
    return e;
}

// A square route about the centre, so everyone keeps crossing the combat area.
void SquareRoute(TUnitEntry& e, int32_t radius, int32_t shift)
{
    const int32_t cx = kCentreX + shift, cy = kCentreY - shift;
    const TPoint corners[4] = {{cx - radius, cy - radius}, {cx + radius, cy - radius}, {cx + radius, cy + radius},
                               {cx - radius, cy + radius}};
    for (int i = 0; i < 4; ++i) e.Subgoals[i] = TSubgoal{1, {}, corners[i].X, corners[i].Y};
    e.Subgoals[4].Order = 0;   // round again
}

// friendlyEvery: every n-th ground unit stands on the player's side (0: none).
MissionRecord StressMission(int friendlyEvery)
{
    MissionRecord r;
    SetMissionDefaults(r);
    for (int i = 0; i < 900; ++i) r.TileMap[i] = static_cast<uint8_t>(i % 7);
    r.GunRounds[1] = 2000;
    r.Bombs[1] = 10;
    r.Rockets[1] = 4;
    r.PlayerStartX = kCentreX;
    r.PlayerStartY = kCentreY;
    int n = 0;
    const uint8_t enemyFighters[4] = {ukSpitfire, ukHurricane, ukP40, ukF6F};
    for (int i = 0; i < 40; ++i) {   // enemies
        TUnitEntry e = Entry(enemyFighters[i % 4], 1, kCentreX - 1200 + (i % 8) * 300, kCentreY - 1500 + (i / 8) * 150);
        SquareRoute(e, 900 + (i % 5) * 100, (i % 7) * 40);
        r.Units[n++] = e;
    }
    for (int i = 0; i < 10; ++i) {   // friendly fighters on their own routes
        TUnitEntry e = Entry(ukWmHayabusa, 0, kCentreX - 800 + i * 160, kCentreY + 1200);
        SquareRoute(e, 700 + i * 50, -(i % 5) * 60);
        r.Units[n++] = e;
    }
    for (int i = 0; i < 6; ++i) {    // wingmen that join the formation
        TUnitEntry e = Entry(ukWmHayabusa, 0, kCentreX - 300, kCentreY - 300 + i * 100);
        SquareRoute(e, 500, 0);
        r.Units[n++] = e;
    }
    for (int i = 0; i < 2; ++i) {    // spawners refilling the enemy fighters
        TUnitEntry e = Entry(ukSpawner, 1, kCentreX + (i ? 2000 : -2000), kCentreY - 2000);
        e.SpawnKind = i ? ukSpitfire : ukP40;
        e.ExtraValue = 1;
        e.SpawnLimit = 40;
        SquareRoute(e, 800, 0);
        r.Units[n++] = e;
    }
    const uint8_t groundKinds[11] = {ukC47, ukBurenimu, ukM3, ukTruck, ukTractor, ukFletcher,
                                     ukTaikuMG, uk155mm, ukLongTent, ukM3b, ukM3};
    for (int i = 0; n < 256; ++i) {  // 198 units of every kind, both sides, spread over the area
        const uint8_t kind = groundKinds[i % 11];
        const bool friendly = friendlyEvery > 0 && i % friendlyEvery == 0;
        TUnitEntry e = Entry(kind, friendly ? 0 : 1, kCentreX - 2000 + (i % 14) * 300,
                             kCentreY - 2000 + (i / 14) * 290);
        e.ExtraValue = (i * 37) % 360;
        if (kind == ukC47 || kind == ukBurenimu) {
            SquareRoute(e, 1200, 0);
            e.Subgoals[1].Order = 3;   // the bomber bombs along the second leg
            e.Subgoals[2] = TSubgoal{1, {}, kCentreX + 1200, kCentreY - 1200};
            e.Subgoals[3] = TSubgoal{4, {}, 0, 0};
        } else if (kind == ukM3 || kind == ukM3b || kind == ukTruck || kind == ukTractor) {
            e.Subgoals[0] = TSubgoal{1, {}, e.X + 400, e.Y};
            e.Subgoals[1] = TSubgoal{1, {}, e.X, e.Y};
        }
        r.Units[n++] = e;
    }
    return r;
}

class TStressWorld {
public:
    explicit TStressWorld(int friendlyEvery) : Backend(Dir()), Form(Backend)
    {
        Form.ImageList.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/img.dat");
        Form.DeriveDebrisImages();
        Form.Difficulty = 1;
        SetRandSeed(20260101);
        const MissionRecord mission = StressMission(friendlyEvery);
        Form.BuildMission(mission);
        Player = new TPlayer(&Form.SpriteEngine);
        Player->X = kCentreX;
        Player->Y = kCentreY;
        Player->HitPoints = 1000000;   // it stays in the fight for the whole run
        Player->Course.Speed = 0.3;
        Player->Course.Travelled = -2;
        Player->KeyLeft = true;        // circles over the battle
        Player->TurnSpeed = 0.05f;
        Player->MaxSpeed = 0.3f;
        Player->Throttle = 1.0f;
        PlayerSprite = Player;
        ControlsActive = true;
        Form.WingmanSignal = true;
        for (int i = 0; i < Form.SpriteEngine.AllCount(); ++i)
            if (auto* f = dynamic_cast<TFighter*>(Form.SpriteEngine.Items(i)); f && f->IsEnemy == 0 && Wingmen < 6) {
                Player->Formation->AddMember(f);
                ++Wingmen;
            }
    }
    ~TStressWorld()
    {
        Form.SpriteEngine.Clear();
        PlayerSprite = nullptr;
        ControlsActive = false;
    }

    // One frame as the mission scene runs it: move, dead, draw; then the sprite pass's counts.
    void Frame()
    {
        TSpriteEngine& engine = Form.SpriteEngine;
        engine.X = -(Player->X + Player->Width / 2 - 320);
        engine.Y = -(Player->Y + Player->Height / 2 - 240);
        engine.SetSurface(&Form.DXDraw.BackBuffer());
        Form.DXDraw.BackBuffer().Fill(0);
        engine.Move(16);
        engine.Dead();
        engine.Draw();
        Count();
    }

    void Count()
    {
        Form.FriendlyFighterCount = Form.EnemyFighterCount = Form.NonFighterCount = 0;
        for (int i = 0; i < Form.SpriteEngine.AllCount(); ++i) {
            TSprite* s = Form.SpriteEngine.Items(i);
            if (auto* f = dynamic_cast<TFighter*>(s)) ++(f->IsEnemy ? Form.EnemyFighterCount : Form.FriendlyFighterCount);
            else if (dynamic_cast<TnoFighter*>(s)) ++Form.NonFighterCount;
        }
        if (Backend.WavesDev.Plays.size() > 100000) Backend.WavesDev.Plays.clear();   // the recorder only
    }

    THeadlessBackend Backend;
    TMainForm Form;
    TPlayer* Player = nullptr;
    int Wingmen = 0;

private:
    static std::string Dir()
    {
        const auto dir = std::filesystem::temp_directory_path() / "movrak_bench_units";
        std::filesystem::create_directories(dir);
        return dir.string();
    }
};

void BM_StressMissionFrame(benchmark::State& state)
{
    TStressWorld world(static_cast<int>(state.range(0)));
    world.Frame();   // the type set-ups
    // The ground units stay for the whole run, so every frame carries all 198 of them; the fighters
    // fall and the spawners bring new ones.
    for (int i = 0; i < world.Form.SpriteEngine.AllCount(); ++i)
        if (auto* u = dynamic_cast<TnoFighter*>(world.Form.SpriteEngine.Items(i))) u->HitPoints = u->MaxHitPoints = 1000000;
    for (int i = 0; i < 300; ++i) world.Frame();   // let the fighting start
    std::vector<double> frameUs;
    frameUs.reserve(1 << 16);
    int64_t sprites = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        world.Frame();
        const auto t1 = std::chrono::steady_clock::now();
        if (frameUs.size() < frameUs.capacity()) frameUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        sprites += world.Form.SpriteEngine.AllCount();
    }
    std::sort(frameUs.begin(), frameUs.end());
    if (!frameUs.empty()) {
        state.counters["median_us"] = frameUs[frameUs.size() / 2];
        state.counters["p95_us"] = frameUs[frameUs.size() * 95 / 100];
    }
    state.counters["sprites"] = benchmark::Counter(static_cast<double>(sprites), benchmark::Counter::kAvgIterations);
    state.counters["enemy_fighters"] = world.Form.EnemyFighterCount;
    state.counters["units"] = world.Form.NonFighterCount;
}
// Argument: every n-th ground unit is friendly (and runs its own collision test every frame).
BENCHMARK(BM_StressMissionFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Arg(3)->Arg(10);

}  // namespace
