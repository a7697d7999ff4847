#pragma once

#include <memory>

#include "DDUtls/DDUtls.h"
#include "Level/MissionRecord.h"
#include "SpriteClasses/GunTables.h"
#include "platform/SpriteEngine.h"

class TnoFighter;

// Every computer-flown fighter, of either side.
class TFighter : public TImageSprite {
public:
    explicit TFighter(TSpriteEngine* engine);

    uint8_t FighterType = 0;
    uint8_t IsEnemy = 0;
    uint8_t IsGoal = 0;
    TSubgoal Subgoals[101]{};
    int32_t SubgoalIndex = 0;
    int32_t State = 0;
    TCourse Course{};
    float BaseSpeed = 0;
    float SpeedFactor = 0;
    float TurnDegrees = 0;
    int32_t HitPoints = 0;
    TSpriteRef<TSprite> Target;
    bool Firing = false;
    int32_t FireTimer = 0;
    std::unique_ptr<TFrontGunPosClass> Guns;
    int32_t Bombs = 0;
    int32_t BombTimer = 20000;
    int32_t BombAimX = 0, BombAimY = 0;
    int32_t CenterX = 0, CenterY = 0;
    int32_t FormationX = 0, FormationY = 0;
    bool HoldsFormationSlot = false;     // set by the formation table while a slot is held
    bool CanSmoke = false;
    int32_t SmokeTime = 0;
    int32_t DeathFrames = 0;
    bool SetUpDone = false;

protected:
    void DoMove(int32_t moveCount) override;
    void DoCollision(TSprite* other, bool& done) override;

private:
    void TypeSetUp();
    void SearchEnemies();
    void FireGuns(int32_t moveCount);
    void Behave(int32_t moveCount);
    void RestartCourse(int32_t destX, int32_t destY);
    void Steer(int32_t moveCount, TPoint aim);
    bool FollowsFormation() const;
    void BombTarget(const TnoFighter& unit, int32_t moveCount);
    void Destroy();
};
