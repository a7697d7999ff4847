#pragma once

#include "DDUtls/DDUtls.h"
#include "SpriteClasses/GameSprite.h"
#include "platform/SpriteEngine.h"

// An invisible rocket that trails smoke, strikes the first aircraft or unit it touches and bursts.
class TRocket : public TGameSprite {
public:
    explicit TRocket(TSpriteEngine* engine);

    int32_t Age = 0;
    int32_t RocketState = 0;
    int32_t SmokeTime = 0;
    TCourse Course{};

    const TCourse* MovingCourse() const override { return &Course; }

protected:
    void DoMove(int32_t moveCount) override;
    void DoCollision(TSprite* other, bool& done) override;
};

TRocket* LaunchRocket(TSprite* launcher, double dir);
