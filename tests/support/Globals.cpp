#include "support/Globals.h"

#include "DDUtls/DDUtls.h"
#include "IniUnit/IniUnit.h"
#include "SpriteClasses/Player.h"

void ResetGameGlobals()
{
    PlayerSprite = nullptr;
    CameraSprite = nullptr;
    ControlsActive = false;
    SetRandomizeClock(nullptr);   // a form hands its back end's clock over; that back end is gone
    SetRandSeed(0);
    SetIniBaseDir("");
}
