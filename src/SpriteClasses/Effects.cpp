// Blasts, smoke puffs and debris fragments (the screen texts live in MojiSprite.cpp).
#include "SpriteClasses/Effects.h"

#include <cstring>
#include <numbers>
#include <typeinfo>

#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/NoFighter.h"

namespace {

// The blast looks at every sprite of the engine once. An exact type test costs a fraction of a
// dynamic_cast there; TFighter and TnoFighter have no subclasses.
template <class T>
T* ExactlyA(TSprite* sprite)
{
    return typeid(*sprite) == typeid(T) ? static_cast<T*>(sprite) : nullptr;
}

} // namespace

// ---- TExplosion ----

TExplosion::TExplosion(TSpriteEngine* engine) : TImageSprite(engine)
{
    SetImage("Explosion");
    AnimCount = Image->PatternCount();
    AnimLooped = false;
    AnimSpeed = 0.012;
    AnimPos = 0;
    SetZ(8);
}

void TExplosion::DoMove(int32_t moveCount)
{
    TImageSprite::DoMove(moveCount);
    switch (BlastKind) {
    case bkHitFlash: Damage = 0; break;
    case bkBomb: Damage = 200; break;
    case bkShell: Damage = 40; break;
    default: break;
    }

    if (DamageDone == 0) {
        // Only on the first move: a unit that moves into the blast later is spared.
        const TRect blast = BoundsRect();
        for (int32_t i = 0; i < Engine->AllCount(); ++i) {
            TSprite* s = Engine->Items(i);
            if (auto* fighter = ExactlyA<TFighter>(s)) {
                if (BlastKind == bkShell && RectsOverlap(fighter->BoundsRect(), blast)) fighter->HitPoints -= Damage;
            } else if (auto* unit = ExactlyA<TnoFighter>(s)) {
                // kept: a bomb blast spares units at Z 10 (those flying at the player's height).
                if ((BlastKind != bkBomb || unit->Z() != 10) && RectsOverlap(unit->BoundsRect(), blast))
                    unit->HitPoints -= Damage;
            }
        }
        TMissionHost& mission = MissionOf(*this);
        mission.AddScore(Damage);   // kept: scored also when nothing was hit
        static const std::string kBaku = "baku", kExplosion = "explosion";
        if (BlastKind == bkBomb) mission.PlaySoundAt(kBaku, WorldX(), WorldY());
        else if (BlastKind == bkShell) mission.PlaySoundAt(kExplosion, WorldX(), WorldY());
        DamageDone = 1;
    } else if (Age > LifeTime) {
        Dead();
    }
    Age += moveCount;
}

TExplosion* CreateBlast(TSpriteEngine* engine, uint8_t kind, const char* image, const TSprite& centreOn, int32_t z)
{
    auto* blast = new TExplosion(engine);
    blast->BlastKind = kind;
    // kept: AnimCount stays that of "Explosion"; a replacement image holds at least as many patterns.
    if (image && !SameTextIgnoreCase(image, blast->Image->Name)) blast->SetImage(image);
    CentreOn(*blast, centreOn);
    blast->SetZ(z);
    return blast;
}

// ---- TSmoke ----

TSmoke::TSmoke(TSpriteEngine* engine) : TImageSprite(engine)
{
    SetImage("Smoke");
    SetUpAnimation();
    SetZ(8);
}

void TSmoke::SetUpAnimation()
{
    AnimCount = PatternCountForAnim();
    AnimLooped = true;
    AnimSpeed = 0.5;
    AnimPos = Random(AnimCount);
}

void TSmoke::DoMove(int32_t moveCount)
{
    TImageSprite::DoMove(moveCount);
    Course = AdvanceCourse(Course, moveCount, TPoint{0, 0});
    X = Course.CurX;
    Y = Course.CurY;
    if (Age > 300) Dead();
    Age += moveCount;
}

double EmitterDirDeg(const TSprite& emitter)
{
    auto* g = dynamic_cast<const TGameSprite*>(&emitter);
    const TCourse* course = g ? g->MovingCourse() : nullptr;
    return course ? course->DirDeg : 0;
}

TSmoke* LaunchSmokePuff(TSprite* emitter, int32_t z, double speed, const char* imageName)
{
    // The random numbers are drawn in this order: start frame(s) first, then the direction.
    auto* puff = new TSmoke(emitter->Engine);
    if (std::strcmp(imageName, "Smoke") != 0) {
        puff->SetImage(imageName);
        puff->SetUpAnimation();
    }
    puff->SetZ(z);
    CentreOn(*puff, *emitter);

    const int32_t x = Round(puff->X);
    const int32_t y = Round(puff->Y);
    puff->Course.Speed = speed;
    puff->Course.Travelled = kCourseHalted;
    puff->Course.CurX = x;
    puff->Course.CurY = y;
    puff->Course.Mode = cmFixed;
    puff->Course.Spread = 0;

    // Backwards from the emitter's heading, 170 to 189 degrees off it.
    puff->Direction = Random(20) + Trunc(EmitterDirDeg(*emitter)) + 170;
    if (puff->Direction >= 360) puff->Direction -= 360;
    puff->Course.Bearing = puff->Direction / 180.0 * std::numbers::pi;
    puff->Course = StartCourse(puff->Course, x, y, 0, 0);
    return puff;
}

// ---- TJIB ----

TJIB::TJIB(TSpriteEngine* engine) : TImageSprite(engine)
{
    AnimLooped = false;
    AnimSpeed = 0;
    Collisioned = false;
    SetZ(1);
}

void TJIB::DoMove(int32_t moveCount)
{
    TImageSprite::DoMove(moveCount);
    const double m = moveCount;
    X += Round(m * SpeedX);
    Y += Round(m * SpeedY);
    SpeedY = static_cast<float>(SpeedY + m * AccelY / 1000.0);

    const TSurface* surface = Engine->Surface();
    const bool sized = surface && surface->Width() > 0 && surface->Height() > 0;
    const int32_t displayWidth = sized ? surface->Width() : 640;
    const int32_t displayHeight = sized ? surface->Height() : 480;
    // A fragment may leave through the top and fall back in; it goes at the other three edges.
    if (WorldX() > displayWidth || WorldY() > displayHeight || WorldX() + Width < 0) Dead();
}

void SpawnDebris(TSpriteEngine* engine, const std::string& imageName, int32_t x, int32_t y)
{
    TPictureItem& image = engine->ImageList()->Find(imageName);
    const int n = image.PatternCount();
    for (int i = 0; i < n; ++i) {
        auto* jib = new TJIB(engine);
        jib->SetImage(&image);
        jib->AnimCount = jib->PatternCountForAnim();
        jib->AnimLooped = false;
        jib->AnimSpeed = 0;
        jib->AnimPos = i;
        const TRect piece = image.PatternRect(i);
        jib->X = static_cast<double>(x) + piece.Left;   // mended: no int overflow for a wreck at the end of the range
        jib->Y = static_cast<double>(y) + piece.Top;
        jib->AccelY = 0.7f;
        // Two draws per fragment, in this order: the upward speed, then the sideways speed.
        if (Random(2) == 0) jib->SpeedY = static_cast<float>(-(Random(12) / 8.0));
        else jib->SpeedY = 0;
        if (Random(2) == 0) jib->SpeedX = static_cast<float>(Random(9) / 10.0);
        else jib->SpeedX = static_cast<float>(-(Random(9) / 10.0));
    }
}
