// A main form on the headless back end with the generated pictures, for the tests of the fighters,
// ground units, triggers and spawners.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DDUtls/DDUtls.h"
#include "Main/MainForm.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/EventTriggers.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/Player.h"
#include "SpriteClasses/Tama.h"
#include "platform/headless/Headless.h"
#include "support/TempDir.h"

// Kept in a namespace of its own: other test files have helpers of their own.
namespace unit_world {

struct TRoute {
    std::vector<TSubgoal> Goals;
    TRoute() = default;
    TRoute(std::initializer_list<TSubgoal> goals) : Goals(goals) {}
};

inline TSubgoal Goal(uint8_t order, int32_t x = 0, int32_t y = 0) { return TSubgoal{order, {}, x, y}; }

class TUnitWorld {
public:
    explicit TUnitWorld(uint8_t difficulty = 1, uint32_t seed = 12345)
        : Backend(WorldDir()), Form(Backend)
    {
        Form.SpriteEngine.SetImages(&SharedImages());
        Form.Difficulty = difficulty;
        Form.LoadoutGunRounds = 500;
        Form.LoadoutBombs = 4;
        Form.LoadoutRockets = 2;
        SetRandSeed(seed);
    }
    ~TUnitWorld() { Form.SpriteEngine.Clear(); }

    TSpriteEngine& Engine() { return Form.SpriteEngine; }

    void Frame(int32_t moveCount = 16)
    {
        Engine().Move(moveCount);
        Engine().Dead();
    }
    void Frames(int n, int32_t moveCount = 16)
    {
        for (int i = 0; i < n; ++i) Frame(moveCount);
    }

    TFighter* AddFighter(uint8_t type, uint8_t isEnemy, double x, double y, const TRoute& route = {})
    {
        auto* f = new TFighter(&Engine());
        f->FighterType = type;
        f->IsEnemy = isEnemy;
        f->X = x;
        f->Y = y;
        for (size_t i = 0; i < route.Goals.size(); ++i) f->Subgoals[i] = route.Goals[i];
        return f;
    }

    TnoFighter* AddUnit(uint8_t type, uint8_t isEnemy, double x, double y, const TRoute& route = {})
    {
        auto* u = new TnoFighter(&Engine());
        u->UnitType = type;
        u->IsEnemy = isEnemy;
        u->X = x;
        u->Y = y;
        for (size_t i = 0; i < route.Goals.size(); ++i) u->Subgoals[i] = route.Goals[i];
        return u;
    }

    // The player's aircraft held still (it does not move unless a test lets it).
    TPlayer* AddPlayer(double x, double y)
    {
        auto* p = new TPlayer(&Engine());
        p->X = x;
        p->Y = y;
        p->HitPoints = 500;
        p->Moved = false;
        p->CenterX = static_cast<int32_t>(x) + p->Width / 2;
        p->CenterY = static_cast<int32_t>(y) + p->Height / 2;
        PlayerSprite = p;
        return p;
    }

    // A shot of the shooter's side lying still at (x, y); it takes its side at its first move.
    TTama* AddShot(TSprite* owner, uint8_t kind, double x, double y)
    {
        auto* t = new TTama(&Engine());
        t->Owner = owner;
        t->ShotKind = kind;
        t->ShotSpeed = 0;
        t->X = x;
        t->Y = y;
        t->AimX = static_cast<int32_t>(x);
        t->AimY = static_cast<int32_t>(y);
        return t;
    }

    // The sprites of class T that satisfy pred.
    template <class T, class Pred>
    int CountOf(Pred pred)
    {
        int n = 0;
        for (int32_t i = 0; i < Engine().AllCount(); ++i)
            if (auto* s = dynamic_cast<T*>(Engine().Items(i)); s && pred(*s)) ++n;
        return n;
    }
    template <class T>
    int CountOf()
    {
        return CountOf<T>([](const T&) { return true; });
    }

    bool Contains(const TSprite* sprite)
    {
        for (int32_t i = 0; i < Engine().AllCount(); ++i)
            if (Engine().Items(i) == sprite) return true;
        return false;
    }

    int Plays(const std::string& name) const { return Backend.WavesDev.CountOf(name); }

    THeadlessBackend Backend;
    TMainForm Form;

private:
    // The generated pictures with the derived debris, loaded once for every world of the run.
    static TImageList& SharedImages()
    {
        struct TImageForm {
            THeadlessBackend Backend{WorldDir()};
            TMainForm Form{Backend};
            TImageForm()
            {
                Form.ImageList.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/img.dat");
                Form.DeriveDebrisImages();
            }
        };
        static TImageForm images;
        return images.Form.ImageList;
    }

    // One folder for every world of the run: a unit world writes no file.
    static std::string WorldDir()
    {
        static const TTempDir dir("movrak-units");
        return dir.Str();
    }
};

}  // namespace unit_world

using namespace unit_world;
