#include "SpriteClasses/ScrollBackground.h"

#include "SpriteClasses/GameSprite.h"

void TScrollBackground::DoMove(int32_t moveCount)
{
    TBackgroundSprite::DoMove(moveCount);
    // The ground option: the map is only hidden, everything else goes on.
    Visible = MissionOf(*this).GroundShown();
}
