// What every computer-controlled fighter and unit shares: side, goal, route, course, hit points,
// target, the search for enemies, the route's orders, the hits they take and their destruction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "DDUtls/DDUtls.h"
#include "Level/MissionRecord.h"
#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/PixelMath.h"
#include "platform/SpriteEngine.h"

// The route and attack states of State (the values the traces show).
enum TUnitState : int32_t {
    usDestroyed = -1,
    usStart = 0,
    usReadOrder = 10,    // reads the order at SubgoalIndex
    usOnLeg = 11,        // flies or drives toward the subgoal (a fighter may also keep formation)
    usLegDone = 12,      // steps to the next subgoal
    usAttack = 20,       // a fighter turns toward its target
    usAttacking = 21,    // a fighter chases its target
};

// The last of the 101 subgoals of a route.
constexpr int32_t kLastSubgoal = 100;

class TComputerUnit : public TGameSprite {
public:
    TComputerUnit(TSpriteEngine* engine, const char* image, int32_t z);

    uint8_t IsEnemy = 0;
    uint8_t IsGoal = 0;
    alignas(int32_t) TSubgoal Subgoals[kLastSubgoal + 1]{};   // the record packs it; the route is read in place
    int32_t SubgoalIndex = 0;
    int32_t State = usStart;
    TCourse Course{};
    float BaseSpeed = 0;
    float SpeedFactor = 0;
    float TurnDegrees = 0;
    int32_t HitPoints = 0;
    TSpriteRef<TSprite> Target;
    bool CanSmoke = false;
    int32_t SmokeTime = 0;
    int32_t CenterX = 0, CenterY = 0;
    int32_t DeathFrames = 0;
    bool SetUpDone = false;

    virtual bool IsFighter() const = 0;
    // An opponent has come near (its search, or ours): a fighter on its route turns to attack it,
    // a unit on watch is alerted to it. Anything else leaves the unit as it is.
    virtual void Spot(TSprite& opponent) = 0;

    const TCourse* MovingCourse() const override { return &Course; }
    std::optional<uint8_t> Side() const override { return IsEnemy; }

protected:
    // The start of every move. False when the unit has been destroyed: it waits a few frames
    // invisible and then goes, and nothing else of the move runs.
    bool BeginMove(int32_t moveCount);
    // States 0, 10, 12 and -1, which both kinds run alike; false for any other state.
    bool StepRoute();
    void RestartCourse(int32_t destX, int32_t destY);
    virtual void Destroy();
    void DoCollision(TSprite* other, bool& done) override;

    virtual void TypeSetUp() = 0;
    // The speed factor a leg of the route starts with.
    virtual float LegSpeedFactor() const = 0;
    // An order only one kind knows (2, 3, 4 for units); the others leave the unit in state 10.
    virtual void OtherOrder(const TSubgoal& goal) {}
    virtual int32_t DestroyScore() const = 0;
    virtual const std::string& DestroySound() const = 0;

private:
    void SearchEnemies();
};

// The box in which a searcher finds opponents: its bounds grown by 500 pixels, in 64 bits (the box
// may reach past the 32-bit range near its ends). The test of a sprite is the corner test.
inline TRect64 SearchBox(const TSprite& searcher) { return Grown(searcher.BoundsRect(), 500); }
inline bool InSearchBox(const TRect64& box, const TSprite& other) { return RectsOverlap64(box, Widen(other.BoundsRect())); }
