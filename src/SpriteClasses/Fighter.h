#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "DDUtls/DDUtls.h"
#include "SpriteClasses/ComputerUnit.h"
#include "SpriteClasses/GunTables.h"
#include "platform/SpriteEngine.h"

class TnoFighter;

// The fighter types (FighterType), as the mission set-up numbers them.
enum TFighterType : uint8_t { ftSpitfire = 0, ftHurricane = 1, ftP40 = 2, ftF6F = 3, ftWingman = 4 };

// Every computer-flown fighter, of either side.
class TFighter : public TComputerUnit {
public:
    explicit TFighter(TSpriteEngine* engine);

    uint8_t FighterType = ftSpitfire;
    bool Firing = false;
    int32_t FireTimer = 0;
    std::unique_ptr<TFrontGunPosClass> Guns;
    int32_t Bombs = 0;
    int32_t BombTimer = 20000;
    int32_t BombAimX = 0, BombAimY = 0;
    int32_t FormationX = 0, FormationY = 0;
    bool HoldsFormationSlot = false;     // set by the formation table while a slot is held

    bool IsFighter() const override { return true; }
    void Spot(TSprite& opponent) override;

protected:
    void DoMove(int32_t moveCount) override;
    void TypeSetUp() override;
    float LegSpeedFactor() const override { return 0.7f; }
    int32_t DestroyScore() const override;
    const std::string& DestroySound() const override;
    void Destroy() override;

private:
    void FireGuns(int32_t moveCount);
    void Behave(int32_t moveCount);
    void Steer(int32_t moveCount, TPoint aim);
    bool FollowsFormation() const;
    void BombTarget(const TnoFighter& unit, int32_t moveCount);
};

// A sight probe has touched an opponent: the fighter that launched it, if it still exists, opens fire.
void ProbeFound(TSprite* probeOwner);

// The pictures of every fighter type (the player's aircraft among them).
std::vector<std::string_view> FighterPictures();
