#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DDUtls/DDUtls.h"
#include "SpriteClasses/ComputerUnit.h"
#include "platform/SpriteEngine.h"

// The unit types (UnitType), as the mission set-up numbers them.
enum TUnitType : uint8_t {
    utC47 = 0, utBomber = 1, utM3 = 2, utM3b = 3, utTruck = 4, utTractor = 5,
    utFletcher = 6, utAAGun = 7, ut155mm = 8, utTent = 9
};

// The alert cycle (AlertState): idle, aiming at the target, firing a burst at it.
enum TAlertState : int32_t { asIdle = 0, asAiming = 1, asFiring = 2 };

// Every unit that is not a fighter: transports, bombers, tanks, trucks, guns, tents, the destroyer.
class TnoFighter : public TComputerUnit {
public:
    explicit TnoFighter(TSpriteEngine* engine);

    uint8_t UnitType = utC47;
    bool TurnsWithCourse = false;
    int32_t MaxHitPoints = 0;
    int32_t AlertState = asIdle;
    int32_t AlertTimer = 0;
    int32_t AimTime = 0, BurstTime = 0, ShotInterval = 0;
    int32_t ShotTimer = 0;
    int32_t GunTimer = 20000;
    bool Bombing = false;
    std::string TurretImage;
    TPictureItem* Turret = nullptr;

    bool IsFighter() const override { return false; }
    void Spot(TSprite& opponent) override;

protected:
    void DoMove(int32_t moveCount) override;
    void DoDraw() override;
    void TypeSetUp() override;
    float LegSpeedFactor() const override { return 1.0f; }
    void OtherOrder(const TSubgoal& goal) override;
    int32_t DestroyScore() const override { return MaxHitPoints * 10; }   // kept: whichever side the unit is on
    const std::string& DestroySound() const override;

private:
    void FollowLeg(int32_t moveCount);
    bool Arrived(const TSubgoal& goal) const;
    void FireTankGun(int32_t moveCount);
    void FireMachineGun(int32_t moveCount);
};

// The pictures of every unit type: their bodies, and the turrets some of them carry.
std::vector<std::string_view> UnitPictures();
std::vector<std::string_view> TurretPictures();
