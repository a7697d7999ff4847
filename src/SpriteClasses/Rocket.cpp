// Rockets: invisible, trailing smoke; strike the first aircraft or unit they touch, then burst.
#include "SpriteClasses/Rocket.h"

#include <numbers>

#include "SpriteClasses/ComputerUnit.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/GameSprite.h"

TRocket::TRocket(TSpriteEngine* engine) : TGameSprite(engine)
{
    SetImage("50cal");
    AnimCount = PatternCountForAnim();
    AnimSpeed = 0;
    AnimLooped = false;
    Collisioned = true;
    PixelCheck = false;
    SetZ(9);
    Visible = false;   // only the trail is seen
}

void TRocket::DoMove(int32_t moveCount)
{
    TImageSprite::DoMove(moveCount);
    Collision();

    // At ordinary frame times a puff leaves every second frame.
    if (SmokeTime > 1) {
        SmokeTime = 0;
        LaunchSmokePuff(this, 8, 0.05, "rocket_smoke");
    } else {
        SmokeTime += moveCount;
    }

    if (RocketState == 0) {
        Course = StartCourse(Course, Round(X), Round(Y), 0, 0);
        Course = AdvanceCourse(Course, moveCount, TPoint{0, 0});
        X = Course.CurX;
        Y = Course.CurY;
        if (Age > 1000) RocketState = -1;
    }
    if (RocketState == -1) {
        CreateBlast(Engine, bkShell, nullptr, *this, 11);
        Dead();
    }
    Age += moveCount;
}

void TRocket::DoCollision(TSprite* other, bool& done)
{
    // kept: no side test; a rocket strikes friendly fighters and units as well.
    auto* unit = dynamic_cast<TComputerUnit*>(other);
    if (!unit) return;   // the player, shots, bombs, effects
    unit->HitPoints -= unit->IsFighter() ? 10 : 30;
    MissionOf(*this).AddScore(100);
    done = true;
    RocketState = -1;
}

TRocket* LaunchRocket(TSprite* launcher, double dir)
{
    auto* rocket = new TRocket(launcher->Engine);
    CentreOn(*rocket, *launcher);
    const int32_t x = Round(rocket->X);
    const int32_t y = Round(rocket->Y);
    rocket->Course.Speed = 0.7;
    rocket->Course.Travelled = kCourseHalted;
    rocket->Course.CurX = x;
    rocket->Course.CurY = y;
    rocket->Course.TurnRate = 3 * std::numbers::pi / 180.0;
    rocket->Course.Mode = cmFixed;
    rocket->Course.Spread = 0;
    rocket->Course.Bearing = dir;
    rocket->Course = StartCourse(rocket->Course, x, y, 0, 0);
    static const std::string kBazooka = "bazooka";
    MissionOf(*rocket).PlaySoundAt(kBazooka, rocket->WorldX(), rocket->WorldY());
    return rocket;
}
