// Cost of whole mission frames: the real main form on the headless back end starts up, opens a
// stress mission through the external-file menu item and the start button, exactly as movrak-sim
// does, and each timed step is one idle pass of the message loop that runs one frame of the frame
// timer (move, dead pass, draw, pause mark, wide map, message line, HUD, sprite pass, present).
//
// The stress missions are written by this program (into $MOVRAK_STRESS_DIR, else
// <temp>/movrak_stress/, with copies of img.dat, mapimg.dat and tair.mis, which the briefing
// opens with), so the same files serve the movrak-sim soak and speed runs of docs/performance.md:
//   placed.mis    256 unit entries of every kind, standing or flying their routes
//   combat.mis    50 fighters in combat, 6 wingmen, two spawners, 198 ground units of every type
//   badinput.mis  the soak: odd values everywhere, spawners that spawn spawners, churn
//   allkinds.mis  every kind code 0 to 255 once, with odd values
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "DDUtls/DDUtls.h"
#include "Level/Mission.h"
#include "Main/MainForm.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/Player.h"
#include "SpriteClasses/Tama.h"
#include "platform/headless/Headless.h"
#include "StressMissions.h"

namespace {

namespace fs = std::filesystem;
using namespace StressMissions;

constexpr uint32_t kStepMs = 16;
constexpr int kVkLeft = 37, kVkF = 70, kVkSpace = 32;
constexpr int kWarmUpFrames = 300;
constexpr int kTimedFrames = 2000;

// The folder the stress runs treat as the game's own; written once per process.
const std::string& StressDir()
{
    static const std::string dir = [] {
        const char* env = std::getenv("MOVRAK_STRESS_DIR");
        const fs::path path = env && *env ? fs::path(env) : fs::temp_directory_path() / "movrak_stress";
        fs::create_directories(path);
        for (const char* name : {"img.dat", "mapimg.dat", "tair.mis"})
            fs::copy_file(fs::path(MOVRAK_GAME_DIR) / name, path / name, fs::copy_options::overwrite_existing);
        SaveMission(PlacedMission(), (path / "placed.mis").string());
        SaveMission(CombatMission(), (path / "combat.mis").string());
        SaveMission(BadInputMission(), (path / "badinput.mis").string());
        SaveMission(AllKindsMission(), (path / "allkinds.mis").string());
        std::string s = path.string();
        if (s.back() != '/') s += '/';
        return s;
    }();
    return dir;
}

// The program as movrak-sim runs it, up to the first mission frame; then the player holds left
// (a steady circle) and, when asked, calls the wingmen into formation and holds the guns.
class TMissionRun {
public:
    TMissionRun(const std::string& mission, int difficulty, uint32_t seed, bool callWingmen, bool fire)
        : Backend(StressDir())
    {
        Backend.ClockDev.Now = 100000u + seed;
        SetRandSeed(seed);
        Form = std::make_unique<TMainForm>(Backend);
        Backend.Attach(*Form);
        Form->Timer().SetClock(&Backend.ClockDev);
        Form->FormCreate();
        Backend.SetActive(true);
        Backend.RunFrames(1, kStepMs);
        static const char* const kDifficultyItems[3] = {"diff_easy", "diff_normal", "diff_real"};
        Backend.ClickMenu(kDifficultyItems[difficulty]);
        Backend.DialogsDev.OpenAnswers.push_back(StressDir() + mission);
        Backend.ClickMenu("N10");
        Backend.ClickButton(Form->PanelModel.SpeedButton1);
        if (Form->Scene != scMission || !PlayerSprite) return;
        if (callWingmen) {
            Backend.KeyDown(kVkF);
            Backend.KeyUp(kVkF);
        }
        Backend.KeyDown(kVkLeft);
        if (fire) Backend.KeyDown(kVkSpace);
        InMission = true;
    }

    bool InMission = false;
    THeadlessBackend Backend;
    std::unique_ptr<TMainForm> Form;

    bool Frame() { return Backend.Idle(kStepMs); }
    TSpriteEngine& Engine() { return Form->SpriteEngine; }

    // Nothing of the measured world dies: the player and, when asked, every unit on the map.
    void KeepAlive(bool fighters, bool groundUnits)
    {
        PlayerSprite->HitPoints = 1000000000;
        for (int i = 0; i < Engine().AllCount(); ++i) {
            TSprite* s = Engine().Items(i);
            if (auto* f = dynamic_cast<TFighter*>(s); f && fighters) f->HitPoints = 1000000;
            if (auto* u = dynamic_cast<TnoFighter*>(s); u && groundUnits) u->HitPoints = u->MaxHitPoints = 1000000;
        }
    }
};

// The effects of case (c), kept at their numbers between the timed frames.
class TEffectsKeeper {
public:
    void TopUp(TMissionRun& run)
    {
        TSpriteEngine& engine = run.Engine();
        int shots = 0, playerShots = 0, blasts = 0, puffs = 0, fragments = 0;
        Owners.clear();
        for (int i = 0; i < engine.AllCount(); ++i) {
            TSprite* s = engine.Items(i);
            if (s->IsDead()) continue;
            const std::type_info& t = typeid(*s);
            if (t == typeid(TTama) && static_cast<TTama*>(s)->ShotKind != skProbe) {
                ++shots;
                playerShots += static_cast<TTama*>(s)->Owner == PlayerSprite;
            }
            else if (t == typeid(TExplosion)) ++blasts;
            else if (t == typeid(TSmoke)) ++puffs;
            else if (t == typeid(TJIB)) ++fragments;
            else if (t == typeid(TFighter) && s->Visible) Owners.push_back(s);
        }
        const TPlayer& p = *PlayerSprite;
        OnScreen.clear();
        for (TSprite* s : Owners)
            if (std::abs(s->X - p.X) < 300 && std::abs(s->Y - p.Y) < 220) OnScreen.push_back(s);
        for (; shots < 200; ++shots) {
            auto* shot = new TTama(&engine);
            // Six from the player's two guns (as many as a burst keeps in the air; each runs its
            // own collision pass), the others from fighters of both sides.
            TSprite* owner = PlayerSprite;
            if (playerShots < 6 || Owners.empty()) ++playerShots;
            else owner = Owners[Next(static_cast<int>(Owners.size()))];
            shot->Owner = owner;
            shot->ShotKind = Next(4) == 0 ? 2 : 0;
            shot->ShotSpeed = shot->ShotKind == skShell ? 0.4f : 2.0f;
            shot->ShotDir = Next(360);
            shot->X = p.X + Next(640) - 320;
            shot->Y = p.Y + Next(480) - 240;
            shot->AimX = static_cast<int32_t>(p.X) + Next(400) - 200;
            shot->AimY = static_cast<int32_t>(p.Y) + Next(400) - 200;
            shot->SetZ(11);
        }
        for (; blasts < 20; ++blasts) {
            auto* blast = new TExplosion(&engine);
            blast->BlastKind = bkHitFlash;
            blast->X = p.X + Next(600) - 300;
            blast->Y = p.Y + Next(440) - 220;
        }
        for (; puffs < 50; ++puffs) {   // trailed by the player and the fighters on the screen
            TSprite* emitter = PlayerSprite;
            if (!OnScreen.empty() && Next(2)) emitter = OnScreen[Next(static_cast<int>(OnScreen.size()))];
            LaunchSmokePuff(emitter, 8, 0.1, "Smoke");
        }
        static const char* const kDebris[4] = {"P40_JIB", "hayabusa_JIB", "M3_dai_JIB", "C47_JIB"};
        while (fragments < 100) {
            const char* name = kDebris[Next(4)];
            SpawnDebris(&engine, name, static_cast<int32_t>(p.X) + Next(400) - 200, static_cast<int32_t>(p.Y) + Next(300) - 150);
            fragments += engine.ImageList()->Find(name).PatternCount();
        }
    }

private:
    // Our own generator for the placement, so the game's sequence is not disturbed.
    int Next(int n)
    {
        Seed = Seed * 1103515245u + 12345u;
        return static_cast<int>((static_cast<uint64_t>(Seed >> 1) * static_cast<uint64_t>(n)) >> 31);
    }
    uint32_t Seed = 12345;
    std::vector<TSprite*> Owners;
    std::vector<TSprite*> OnScreen;
};

enum TCase { PlacedFlying, Combat, PlacedWithEffects, Placed512WithEffects };

// The 256 entries of (a) once more, 3000 pixels further south: 512 units in two such worlds.
void AddSecondPlacedWorld(TMissionRun& run)
{
    constexpr int32_t kShift = 3000;
    const MissionRecord placed = PlacedMission();
    for (const TUnitEntry& original : placed.Units) {
        TUnitEntry e = original;
        e.Y += kShift;
        for (TSubgoal& g : e.Subgoals)
            if (g.Order != 0) g.Y += kShift;
        run.Form->CreateUnit(e);
    }
}

void BM_MissionFrame(benchmark::State& state, TCase which)
{
    // As the movrak-sim runs of docs/performance.md: easy, seed 1; in combat the player fires.
    TMissionRun run(which == Combat ? "combat.mis" : "placed.mis", 0, 1, which == Combat, which == Combat);
    if (!run.InMission) {
        state.SkipWithError("the stress mission did not start");
        return;
    }
    if (which == Placed512WithEffects) AddSecondPlacedWorld(run);
    run.Frame();   // the type set-ups
    // (a), (c): all 256 (or 512) stay; (b): the ground units stay, the fighters fall and are refilled.
    run.KeepAlive(which != Combat, true);
    TEffectsKeeper effects;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        if (which == PlacedWithEffects || which == Placed512WithEffects) effects.TopUp(run);
        run.Frame();
    }

    std::vector<double> frameUs;
    frameUs.reserve(kTimedFrames);
    const TSpriteEngine::TPassStats passesBefore = run.Engine().PassStats();
    double sprites = 0, fighters = 0, units = 0, shots = 0;
    bool stood = false;
    for (auto _ : state) {
        const bool effectsKept = which == PlacedWithEffects || which == Placed512WithEffects;
        if (effectsKept || run.Backend.WavesDev.Plays.size() > 65536) {
            state.PauseTiming();
            if (effectsKept) effects.TopUp(run);
            if (run.Backend.WavesDev.Plays.size() > 65536) run.Backend.WavesDev.Plays.clear();   // the recorder only
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        stood |= !run.Frame();
        const auto t1 = std::chrono::steady_clock::now();
        frameUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        sprites += run.Engine().AllCount();
        fighters += run.Form->EnemyFighterCount + run.Form->FriendlyFighterCount;
        units += run.Form->NonFighterCount;
        for (int i = 0; i < run.Engine().AllCount(); ++i) {
            const TSprite& sprite = *run.Engine().Items(i);
            shots += typeid(sprite) == typeid(TTama);
        }
    }
    if (stood || run.Form->Scene != scMission || !run.Form->PlayerActive()) {
        state.SkipWithError("the mission left its frame loop (timer stopped, scene changed or player down)");
        return;
    }
    std::sort(frameUs.begin(), frameUs.end());
    const double n = static_cast<double>(frameUs.size());
    state.counters["frame_p50_us"] = frameUs[frameUs.size() / 2];
    state.counters["frame_p99_us"] = frameUs[frameUs.size() * 99 / 100];
    state.counters["frame_max_us"] = frameUs.back();
    state.counters["sprites"] = sprites / n;
    state.counters["fighters"] = fighters / n;
    state.counters["ground_units"] = units / n;
    state.counters["shots"] = shots / n;   // bullets, shells and sight probes
    const TSpriteEngine::TPassStats& passes = run.Engine().PassStats();
    state.counters["passes"] = static_cast<double>(passes.Passes - passesBefore.Passes) / n;
    state.counters["pass_hits"] = static_cast<double>(passes.Hits - passesBefore.Hits) / n;
    state.counters["pass_candidates"] = static_cast<double>(passes.Candidates - passesBefore.Candidates) / n;
}
BENCHMARK_CAPTURE(BM_MissionFrame, a_256_placed, PlacedFlying)->Unit(benchmark::kMicrosecond)->Iterations(kTimedFrames);
BENCHMARK_CAPTURE(BM_MissionFrame, b_combat, Combat)->Unit(benchmark::kMicrosecond)->Iterations(kTimedFrames);
BENCHMARK_CAPTURE(BM_MissionFrame, c_256_placed_effects, PlacedWithEffects)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kTimedFrames);
BENCHMARK_CAPTURE(BM_MissionFrame, d_512_placed_effects, Placed512WithEffects)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kTimedFrames);

}  // namespace
