// One busy frame of projectiles and effects: 200 shots, 20 blasts, 50 smoke puffs and
// 100 debris fragments alive, moved, cleaned up and drawn through the sprite engine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Main/MainForm.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/Player.h"
#include "SpriteClasses/Tama.h"
#include "platform/headless/Headless.h"

namespace {

std::string FreshDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "movrak_bench_weapons_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern + "/";
}

// Keeps a fixed number of sprites of one kind alive: a freed one is replaced by a new one.
template <class T>
struct TPool {
    std::vector<TSpriteRef<T>> Refs;
    template <class Make>
    void TopUp(size_t count, Make make)
    {
        Refs.resize(count);
        for (size_t i = 0; i < count; ++i)
            if (!Refs[i] || Refs[i]->IsDead()) Refs[i] = make(i);
    }
};

class TBusyFrame {
public:
    explicit TBusyFrame(size_t playerShots) : Dir(FreshDir()), Backend(Dir), Form(Backend), PlayerShots(playerShots)
    {
        Form.ImageList.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/img.dat");
        Screen.SetSize(640, 480);
        Form.SpriteEngine.SetSurface(&Screen);
        Form.SpriteEngine.SetImages(&Form.ImageList);
        SetRandSeed(1);

        // Still shooters: their own moves belong to other benchmarks.
        Player = new TPlayer(&Form.SpriteEngine);
        Player->Moved = false;
        Player->X = 300;
        Player->Y = 220;
        PlayerSprite = Player;
        Friend = new TFighter(&Form.SpriteEngine);
        Friend->Moved = false;
        Friend->X = 500;
        Friend->Y = 400;
        Enemy = new TFighter(&Form.SpriteEngine);
        Enemy->Moved = false;
        Enemy->IsEnemy = 1;
        Enemy->HitPoints = 1 << 30;
        Enemy->X = 100;
        Enemy->Y = 100;
        for (int i = 0; i < 20; ++i) {
            auto* f = new TFighter(&Form.SpriteEngine);
            f->Moved = false;
            f->IsEnemy = 1;
            f->HitPoints = 1 << 30;
            f->X = 30 * i;
            f->Y = 60 + 17 * i;
            f->Collisioned = false;   // blast centres and smoke emitters only: no extra hit flashes
            Targets.push_back(f);
        }
        TPictureItem& pieces = Form.ImageList.Add();
        pieces.Name = "BenchUnit_JIB";
        pieces.Picture.SetSize(64, 48);
        pieces.PatternWidth = 16;
        pieces.PatternHeight = 16;
    }
    ~TBusyFrame()
    {
        Form.SpriteEngine.Clear();
        PlayerSprite = nullptr;
        std::filesystem::remove_all(Dir);
    }

    void TopUp()
    {
        ++Counter;
        Backend.WavesDev.Plays.clear();   // the headless recorder would grow without end
        Shots.TopUp(200, [&](size_t i) {
            // The player's shots run a collision pass against everything; a friendly fighter's test
            // their target only; an enemy's test nothing themselves.
            auto* t = new TTama(&Form.SpriteEngine);
            if (i < PlayerShots) {
                t->Owner = Player;
            } else if (i % 2) {
                t->Owner = Friend;
                t->Target = Targets[i % Targets.size()];
            } else {
                t->Owner = Enemy;
            }
            t->X = 20 + (i * 37 + Counter * 13) % 600;
            t->Y = 20 + (i * 53) % 440;
            t->ShotSpeed = 0.5f;
            t->ShotDir = static_cast<int32_t>((i * 29) % 360);
            return TSpriteRef<TTama>(t);
        });
        Blasts.TopUp(20, [&](size_t i) {
            TExplosion* e = CreateBlast(&Form.SpriteEngine, static_cast<uint8_t>(i % 3),
                                        i % 3 == 0 ? "explosion_s" : nullptr, *Targets[i], 11);
            return TSpriteRef<TExplosion>(e);
        });
        Puffs.TopUp(50, [&](size_t i) {
            return TSpriteRef<TSmoke>(LaunchSmokePuff(Targets[i % Targets.size()], 8, 0.1, i % 5 ? "Smoke" : "rocket_smoke"));
        });
        // Fragments come in sets of 12 per destroyed unit.
        size_t alive = 0;
        for (auto& r : Fragments) if (r && !r->IsDead()) ++alive;
        while (alive + 12 <= 100) {
            const int32_t before = Form.SpriteEngine.AllCount();
            SpawnDebris(&Form.SpriteEngine, "BenchUnit_JIB", 100 + (Counter * 71) % 400, 100 + (Counter * 31) % 200);
            for (int32_t i = before; i < Form.SpriteEngine.AllCount(); ++i)
                Fragments.push_back(TSpriteRef<TJIB>(static_cast<TJIB*>(Form.SpriteEngine.Items(i))));
            alive += 12;
        }
        std::erase_if(Fragments, [](const TSpriteRef<TJIB>& r) { return !r || r->IsDead(); });
    }

    void Frame()
    {
        Form.SpriteEngine.Move(16);
        Form.SpriteEngine.Dead();
        Screen.Fill(0);
        Form.SpriteEngine.Draw();
    }

    std::string Dir;
    THeadlessBackend Backend;
    TMainForm Form;
    TSurface Screen;
    TPlayer* Player = nullptr;
    TFighter* Friend = nullptr;
    TFighter* Enemy = nullptr;
    size_t PlayerShots = 10;
    std::vector<TFighter*> Targets;
    TPool<TTama> Shots;
    TPool<TExplosion> Blasts;
    TPool<TSmoke> Puffs;
    std::vector<TSpriteRef<TJIB>> Fragments;
    size_t Counter = 0;
};

void BM_WeaponsFrame(benchmark::State& state)
{
    TBusyFrame busy(static_cast<size_t>(state.range(0)));
    busy.TopUp();
    for (int i = 0; i < 30; ++i) { busy.Frame(); busy.TopUp(); }   // a steady mix of ages
    for (auto _ : state) {
        busy.TopUp();
        busy.Frame();
    }
    state.counters["sprites"] = busy.Form.SpriteEngine.AllCount();
}
// 10 player shots is more than two guns keep alive (about 6); 100 is a worst case for the collision pass.
BENCHMARK(BM_WeaponsFrame)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
