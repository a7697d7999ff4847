// Bombs: fly on with the carrier's speed and direction, then burst.
#include "SpriteClasses/Bomb.h"

#include <numbers>

#include "SpriteClasses/Effects.h"
#include "SpriteClasses/GameSprite.h"

TBomb::TBomb(TSpriteEngine* engine) : TImageSprite(engine)
{
    SetImage("bomb");
    AnimCount = PatternCountForAnim();
    AnimSpeed = 0;
    AnimLooped = false;
    Collisioned = true;
    PixelCheck = false;
    SetZ(9);
    Visible = true;
}

void TBomb::DoMove(int32_t moveCount)
{
    TImageSprite::DoMove(moveCount);
    if (BombState == 0) {
        // kept: restarted from the whole-pixel position every frame, so the step is rounded each time.
        Course = StartCourse(Course, Round(X), Round(Y), 0, 0);
        Course = AdvanceCourse(Course, moveCount, TPoint{0, 0});
        X = Course.CurX;
        Y = Course.CurY;
        if (Age > 1500) BombState = -1;
    }
    // The bomb strikes nothing on its way; it bursts where it is.
    if (BombState == -1) {
        CreateBlast(Engine, bkBomb, nullptr, *this, 1);
        Dead();
    }
    Age += moveCount;
}

TBomb* ReleaseBomb(TSprite* carrier, double speed, double dir)
{
    auto* bomb = new TBomb(carrier->Engine);
    CentreOn(*bomb, *carrier);
    const int32_t x = Round(bomb->X);
    const int32_t y = Round(bomb->Y);
    bomb->Course.Speed = speed;
    bomb->Course.Travelled = kCourseHalted;
    bomb->Course.CurX = x;
    bomb->Course.CurY = y;
    bomb->Course.TurnRate = 3 * std::numbers::pi / 180.0;
    bomb->Course.Mode = cmFixed;
    bomb->Course.Spread = 0;
    bomb->Course.Bearing = dir;
    bomb->Course = StartCourse(bomb->Course, x, y, 0, 0);
    static const std::string kBombDrop = "bomb_drop";
    MissionOf(*bomb).PlaySoundAt(kBombDrop, bomb->WorldX(), bomb->WorldY());
    return bomb;
}
