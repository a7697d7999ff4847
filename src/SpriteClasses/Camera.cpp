// The camera: its position is the scroll offset of the whole engine.
#include "SpriteClasses/Camera.h"

#include <numbers>

#include "SpriteClasses/Player.h"

namespace {

// The offset that shows the aircraft's centre 200 px behind the screen centre.
double WantX(const TPlayer& p) { return 320 - (p.X + p.Width / 2) - 200 * p.Course.DirCos; }
double WantY(const TPlayer& p) { return 240 - (p.Y + p.Height / 2) - 200 * p.Course.DirSin; }

} // namespace

TCameraPos::TCameraPos(TSpriteEngine* engine) : TImageSprite(engine)
{
    SetImage("cross");
    AnimCount = PatternCountForAnim();
    AnimSpeed = 0;
    AnimLooped = false;
    Collisioned = false;
    PixelCheck = false;
    if (PlayerSprite) {
        X = WantX(*PlayerSprite);
        Y = WantY(*PlayerSprite);
    }
    Age = 0;
    SetZ(100);
}

void TCameraPos::DoMove(int32_t moveCount)
{
    TImageSprite::DoMove(moveCount);
    if (const TPlayer* p = PlayerSprite) {
        double wantX = WantX(*p), wantY = WantY(*p);
        if (p->Turning || Course.Travelled != kCourseArrived) {
            // Glide: restart from here every frame toward this frame's wanted offset.
            Course.Speed = static_cast<double>(p->MaxSpeed) * p->Throttle + 0.05;
            Course.Travelled = kCourseHalted;
            Course.CurX = Round(X);
            Course.CurY = Round(Y);
            Course.TurnRate = 3 * std::numbers::pi / 180;
            Course.Mode = cmArrive;
            Course.Spread = 0;
            Course = StartCourse(Course, Round(X), Round(Y), Round(wantX), Round(wantY));
            Course = AdvanceCourse(Course, moveCount, TPoint{0, 0});
            X = Course.CurX;
            Y = Course.CurY;
        } else {
            X = wantX;   // locked: the aircraft stays at one screen point
            Y = wantY;
        }
    }
    Engine->X = X;
    Engine->Y = Y;
    Age += moveCount;
}
