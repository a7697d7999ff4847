#pragma once

#include "DDUtls/DDUtls.h"
#include "platform/SpriteEngine.h"

// The invisible sprite whose position is the engine's scroll offset; it keeps the player 200 px
// behind the screen centre and glides after turns.
class TCameraPos : public TImageSprite {
public:
    explicit TCameraPos(TSpriteEngine* engine);

    int32_t Age = 0;
    TCourse Course{};

protected:
    void DoMove(int32_t moveCount) override;
    void DoDraw() override {}
};
