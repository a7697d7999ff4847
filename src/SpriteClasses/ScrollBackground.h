#pragma once

#include "platform/SpriteEngine.h"

// The map background; shown only while the ground option is ticked.
class TScrollBackground : public TBackgroundSprite {
public:
    explicit TScrollBackground(TSpriteEngine* engine) : TBackgroundSprite(engine) {}
protected:
    void DoMove(int32_t moveCount) override;
};
