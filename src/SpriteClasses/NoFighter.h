#pragma once

#include <string>

#include "DDUtls/DDUtls.h"
#include "Level/MissionRecord.h"
#include "platform/SpriteEngine.h"

// Every unit that is not a fighter: transports, bombers, tanks, trucks, guns, tents, the destroyer.
class TnoFighter : public TImageSprite {
public:
    explicit TnoFighter(TSpriteEngine* engine);

    uint8_t UnitType = 0;
    uint8_t IsEnemy = 0;
    uint8_t IsGoal = 0;
    TSubgoal Subgoals[101]{};
    int32_t SubgoalIndex = 0;
    int32_t State = 0;
    TCourse Course{};
    float BaseSpeed = 0;
    float SpeedFactor = 0;
    float TurnDegrees = 0;
    bool TurnsWithCourse = false;
    int32_t HitPoints = 0, MaxHitPoints = 0;
    TSpriteRef<TSprite> Target;
    int32_t AlertState = 0;
    int32_t AlertTimer = 0;
    int32_t AimTime = 0, BurstTime = 0, ShotInterval = 0;
    int32_t ShotTimer = 0;
    int32_t GunTimer = 20000;
    bool Bombing = false;
    std::string TurretImage;
    TPictureItem* Turret = nullptr;
    bool CanSmoke = false;
    int32_t SmokeTime = 0;
    int32_t CenterX = 0, CenterY = 0;
    int32_t DeathFrames = 0;
    bool SetUpDone = false;

protected:
    void DoMove(int32_t moveCount) override;
    void DoDraw() override;
    void DoCollision(TSprite* other, bool& done) override;

private:
    void TypeSetUp();
    void SearchEnemies();
    void FollowRoute(int32_t moveCount);
    void RestartCourse(int32_t destX, int32_t destY);
    bool Arrived(const TSubgoal& goal) const;
    void FireTankGun(int32_t moveCount);
    void FireMachineGun(int32_t moveCount);
    void Destroy();
};
