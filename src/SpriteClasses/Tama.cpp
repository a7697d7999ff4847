// Shots: bullets, sight probes and shells.
#include "SpriteClasses/Tama.h"

#include <numbers>

#include "Main/MainForm.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/NoFighter.h"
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

// The side of a shooter that has one; any other owner (or none) leaves the shot's side as it is.
void CopySide(const TSprite* sprite, uint8_t& side)
{
    if (auto* player = dynamic_cast<const TPlayer*>(sprite)) side = player->IsEnemy;
    else if (auto* fighter = dynamic_cast<const TFighter*>(sprite)) side = fighter->IsEnemy;
    else if (auto* unit = dynamic_cast<const TnoFighter*>(sprite)) side = unit->IsEnemy;
}

} // namespace

TTama::TTama(TSpriteEngine* engine) : TImageSprite(engine)
{
    SetImage("50cal");
    PixelCheck = false;
    Collisioned = true;
}

void TTama::FirstMove()
{
    const int32_t x = Round(X);
    const int32_t y = Round(Y);
    if (ShotKind == 0 || ShotKind == 1 || ShotKind == 2) {
        AnimCount = PatternCountForAnim();
        AnimSpeed = 0;
        AnimLooped = false;
        if (ShotKind != 2) SetZ(9);
        Course.Speed = ShotSpeed;
        Course.Travelled = -2;
        Course.CurX = x;
        Course.CurY = y;
        Course.TurnRate = 3 * kDegree;
        Course.Spread = ShotSpread;
        if (ShotKind == 2) {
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

    if (ShotKind <= 2) {
        Course = AdvanceCourse(Course, moveCount, TPoint{0, 0});
        X = Course.CurX;
        Y = Course.CurY;
        const bool expired = ShotKind == 0 ? Age > 250
                           : ShotKind == 1 ? Age > 250 || !StillVisible(Owner.Get())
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
    if (ShotKind != 1) TImageSprite::DoDraw();   // sight probes are never drawn
}

void TTama::DoCollision(TSprite* other, bool& done)
{
    done = false;
    ShotHit(*this, other);   // a damaging hit queues the shot's deletion, which ends the pass
}

void ShotHit(TTama& shot, TSprite* other)
{
    auto* fighter = dynamic_cast<TFighter*>(other);
    auto* unit = fighter ? nullptr : dynamic_cast<TnoFighter*>(other);
    if (!fighter && !unit) return;
    const uint8_t otherSide = fighter ? fighter->IsEnemy : unit->IsEnemy;

    if (shot.ShotKind == 0 || shot.ShotKind == 2) {
        // kept: the shot's own side is not looked at; only enemies of the player are damaged here.
        if (otherSide == 0) return;
        TMainForm& form = FormOf(shot);
        if (fighter) fighter->HitPoints -= ShotDamage(form.Difficulty, true);
        else unit->HitPoints -= ShotDamage(form.Difficulty, false);
        form.PlaySoundAt("kan", shot.WorldX(), shot.WorldY());
        form.Score += fighter ? 30 : 40;
        CreateBlast(shot.Engine, 0, "explosion_s", shot, other->Z() + 1);
        shot.Dead();
    } else if (shot.ShotKind == 1) {
        if (otherSide == 0) return;
        // mended: only a fighter that still exists is told to fire (probes come only from fighters).
        if (auto* owner = dynamic_cast<TFighter*>(shot.Owner.Get())) {
            owner->Firing = true;
            owner->FireTimer = 0;
        }
    }
}
