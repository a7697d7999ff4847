// The aircraft the user flies, its set-up record and its controls.
#pragma once

#include <memory>
#include <string>

#include "DDUtls/DDUtls.h"
#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/GunTables.h"
#include "platform/SpriteEngine.h"

class TCameraPos;

// The player's flight states (FlightState): destroyed, level flight, and the evasive climb's
// three steps (climbing, at the top, coming down).
enum TFlightState : int32_t { fsDestroyed = -1, fsLevel = 0, fsClimbing = 1, fsTop = 2, fsDescending = 3 };

class TPlayer : public TGameSprite {
public:
    explicit TPlayer(TSpriteEngine* engine);

    int32_t DeathFrames = 0;
    uint8_t IsEnemy = 0;
    float Scale = 1.0f;
    int32_t StateTime = 0;
    int32_t FlightState = fsLevel;
    bool Firing = false;
    std::unique_ptr<TFrontGunPosClass> Guns;   // released when the aircraft is destroyed: check before reading
    std::unique_ptr<TFormationPosClass> Formation;
    int32_t Bombs = 0;
    int32_t Rockets = 0;
    TCourse Course;
    int32_t Heading = 0;
    bool Turning = false;
    int32_t HitPoints = 0;
    int32_t SmokeTime = 0;
    float MaxSpeed = 0;
    float Throttle = 0;
    float TurnSpeed = 0;
    int32_t CenterX = 0, CenterY = 0;
    int32_t SightX = 0, SightY = 0;
    bool KeyLeft = false, KeyRight = false, KeyFire = false;
    int32_t EvadeTime = 5000;

    const TCourse* MovingCourse() const override { return &Course; }
    std::optional<uint8_t> Side() const override { return IsEnemy; }

protected:
    void DoMove(int32_t moveCount) override;
    void DoDraw() override;
    void DoCollision(TSprite* other, bool& done) override;
};

struct TPlayerSetup {
    int32_t Leading = 3;
    int32_t X = 0, Y = 0;
    int32_t Z = 10;
    int32_t StateTime = 0;
    int32_t Spare = 0;
    std::string Identity;
    int32_t FlightState = fsLevel;
    bool Firing = false;
    TCourse Course;
    int32_t Heading = 315;
    bool Turning = false;
    int32_t HitPoints = 500;
    int32_t SmokeTime = 0;
    float MaxSpeed = 0.3f;
    float Throttle = 1.0f;
    float TurnSpeed = 0.2f;
    int32_t CenterX = 0, CenterY = 0;
    bool KeyLeft = false, KeyRight = false, KeyFire = false;
};

void PlayerControl(TPlayer* player, int key, bool pressed);

// The player's globals, reset by the scene that owns them.
extern TPlayer* PlayerSprite;
extern TCameraPos* CameraSprite;
extern bool ControlsActive;
