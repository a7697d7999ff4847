#pragma once

#include "DDUtls/DDUtls.h"
#include "platform/SpriteEngine.h"

// Flies on with its carrier's speed and direction for 1.5 s, then bursts into a bomb blast.
class TBomb : public TImageSprite {
public:
    explicit TBomb(TSpriteEngine* engine);

    int32_t Age = 0;
    int32_t BombState = 0;
    TCourse Course{};

protected:
    void DoMove(int32_t moveCount) override;
};

// Releases one bomb centred on the carrier; speed in px/ms, dir in radians.
TBomb* ReleaseBomb(TSprite* carrier, double speed, double dir);
