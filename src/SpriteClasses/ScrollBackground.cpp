#include "SpriteClasses/ScrollBackground.h"

#include "Main/MainForm.h"
#include "SpriteClasses/GameSprite.h"

void TScrollBackground::DoMove(int32_t moveCount)
{
    TBackgroundSprite::DoMove(moveCount);
    // The ground option: the map is only hidden, everything else goes on.
    TMenuItem* option = FormOf(*this).OptionDrawBgd;
    if (option) Visible = option->Checked;
}
