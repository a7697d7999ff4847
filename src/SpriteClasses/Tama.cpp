// Shots: bullets, sight probes and shells.
#include "SpriteClasses/Tama.h"

#include <numbers>

#include "SpriteClasses/ComputerUnit.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/Player.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Hit points a bullet or shell takes from an enemy, by difficulty (0 easy, 1 normal, 2 real).
int32_t ShotDamage(uint8_t difficulty, bool fighter)
{
    switch (difficulty) {
    case 0: return fighter ? 10 : 3;
    case 1: return fighter ? 5 : 2;
    case 2: return fighter ? 2 : 1;
    default: return fighter ? 5 : 2;
    }
}

// A sprite that has been freed reads as null and counts as destroyed, like one that is not Visible.
bool StillVisible(const TSprite* sprite) { return sprite && sprite->Visible; }

// The side of a shooter that has one (the player, a fighter, a unit); any other owner (or none)
// leaves the shot's side as it is.
void CopySide(const TSprite* sprite, uint8_t& side)
{
    if (auto* shooter = dynamic_cast<const TGameSprite*>(sprite))
        if (const auto shooterSide = shooter->Side()) side = *shooterSide;
}

} // namespace

TTama::TTama(TSpriteEngine* engine) : TImageSprite(engine)
{
    SetImage("50cal");
    PixelCheck = false;
    Collisioned = true;
    CollisionMovesOthers = false;
}

void TTama::FirstMove()
{
    const int32_t x = Round(X);
    const int32_t y = Round(Y);
    if (ShotKind == skBullet || ShotKind == skProbe || ShotKind == skShell) {
        AnimCount = PatternCountForAnim();
        AnimSpeed = 0;
        AnimLooped = false;
        if (ShotKind != skShell) SetZ(9);
        Course.Speed = ShotSpeed;
        Course.Travelled = kCourseHalted;
        Course.CurX = x;
        Course.CurY = y;
        Course.TurnRate = 3 * kDegree;
        Course.Spread = ShotSpread;
        if (ShotKind == skShell) {
            // The shell flies through its aim point and on.
            Course.Mode = cmPass;
            Course = StartCourse(Course, x, y, AimX, AimY);
        } else {
            Course.Mode = cmFixed;
            Course.Bearing = ShotDir / 180.0 * std::numbers::pi;
            Course = StartCourse(Course, x, y, 0, 0);
        }
    }
    CopySide(Owner.Get(), IsEnemy);
    Started = true;
}

void TTama::DoMove(int32_t moveCount)
{
    if (!Started) FirstMove();
    TImageSprite::DoMove(moveCount);

    if (ShotKind <= skShell) {
        Course = AdvanceCourse(Course, moveCount, TPoint{0, 0});
        X = Course.CurX;
        Y = Course.CurY;
        const bool expired = ShotKind == skBullet ? Age > 250
                           : ShotKind == skProbe ? Age > 250 || !StillVisible(Owner.Get())
                                           : Age > 1000;
        if (expired) Dead();
    }

    // Friendly shots test their own target; enemy shots are caught by their victims' handlers.
    if (IsEnemy == 0 && !StillVisible(Target.Get())) Target.Reset();
    if (IsEnemy == 0 && Target && RectsOverlap(BoundsRect(), Target->BoundsRect()))
        ShotHit(*this, Target.Get());

    // A freed owner reads as null: such a shot must not pass for the player's when there is no player.
    if (Owner.Get() != nullptr && Owner.Get() == PlayerSprite) Collision();

    Age += moveCount;
}

void TTama::DoDraw()
{
    if (ShotKind != skProbe) TImageSprite::DoDraw();   // sight probes are never drawn
}

void TTama::DoCollision(TSprite* other, bool& done)
{
    done = false;
    ShotHit(*this, other);   // a damaging hit queues the shot's deletion, which ends the pass
}

void ShotHit(TTama& shot, TSprite* other)
{
    auto* unit = dynamic_cast<TComputerUnit*>(other);
    if (!unit) return;

    if (shot.ShotKind == skBullet || shot.ShotKind == skShell) {
        // kept: the shot's own side is not looked at; only enemies of the player are damaged here.
        if (unit->IsEnemy == 0) return;
        TMissionHost& mission = MissionOf(shot);
        const bool fighter = unit->IsFighter();
        unit->HitPoints -= ShotDamage(mission.CurrentDifficulty(), fighter);
        static const std::string kKan = "kan";
        mission.PlaySoundAt(kKan, shot.WorldX(), shot.WorldY());
        mission.AddScore(fighter ? 30 : 40);
        CreateBlast(shot.Engine, bkHitFlash, "explosion_s", shot, other->Z() + 1);
        shot.Dead();
    } else if (shot.ShotKind == skProbe) {
        if (unit->IsEnemy == 0) return;
        ProbeFound(shot.Owner.Get());   // mended: only a fighter that still exists is told to fire
    }
}
