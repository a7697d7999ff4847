// Computer-flown fighters of both sides: route flying, formation keeping, searches, attacks,
// bursts after a sight probe has touched the opponent, bombing, smoke and destruction.
#include "SpriteClasses/Fighter.h"

#include <iterator>
#include <string>

#include "SpriteClasses/Bomb.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/PixelMath.h"
#include "SpriteClasses/Tama.h"

namespace {

struct TFighterRow {
    const char* Image;
    int32_t HitPoints;       // the wingman's come from the difficulty
    float BaseSpeed;
    float TurnDegrees;
    int32_t GunCount;
    TPoint Guns[6];
    int32_t Interval;
    int32_t Rounds;          // the wingman's come from the loadout
};

// Indexed by FighterType. The F6F row is ours: the toughest and fastest enemy, with the three guns
// of each wing at the barrel tips of its picture.
const TFighterRow kFighterRows[5] = {
    {"spitfire", 50, 0.43f, 0.7f, 2, {{55, 20}, {54, 64}}, 70, 500},
    {"hurricane", 50, 0.35f, 1.0f, 2, {{54, 20}, {54, 57}}, 70, 500},
    {"P40", 50, 0.37f, 1.0f, 2, {{54, 20}, {54, 57}}, 70, 500},
    {"F6F", 90, 0.45f, 1.2f, 6, {{53, 20}, {53, 23}, {53, 26}, {53, 58}, {53, 61}, {53, 64}}, 70, 500},
    {"hayabusa", 0, 0.32f, 1.1f, 2, {{53, 37}, {53, 42}}, 100, 0},
};

int32_t WingmanHitPoints(uint8_t difficulty)
{
    switch (difficulty) {
    case 0: return 300;
    case 2: return 100;
    default: return 200;
    }
}

bool IsAlive(const TSprite* s) { return s && s->Visible; }

// The course of whatever can be attacked (the player, a fighter, a unit); null for anything else.
const TCourse* CourseOf(const TSprite* s)
{
    auto* g = dynamic_cast<const TGameSprite*>(s);
    return g ? g->MovingCourse() : nullptr;
}

// 100 px behind the target along its own course, from its top-left corner: the fighter closes on the tail.
TPoint AttackAimPoint(const TSprite& target)
{
    // mended: kept to the 32-bit range, for a target near its end
    const TCourse* c = CourseOf(&target);
    if (!c) return TPoint{RoundToInt32(target.X), RoundToInt32(target.Y)};
    return TPoint{RoundToInt32(target.X - 100 * c->DirCos), RoundToInt32(target.Y - 100 * c->DirSin)};
}

}  // namespace

TFighter::TFighter(TSpriteEngine* engine) : TComputerUnit(engine, "hayabusa", 10) {}

void TFighter::TypeSetUp()
{
    if (FighterType >= std::size(kFighterRows)) return;   // kept: no row, the creation values stay
    const TFighterRow& row = kFighterRows[FighterType];
    const TMissionHost& mission = MissionOf(*this);
    SetImage(row.Image);
    AnimCount = PatternCountForAnim();
    HitPoints = FighterType == ftWingman ? WingmanHitPoints(mission.CurrentDifficulty()) : row.HitPoints;
    BaseSpeed = row.BaseSpeed;
    TurnDegrees = row.TurnDegrees;
    const int32_t rounds = FighterType == ftWingman ? mission.Loadout().GunRounds : row.Rounds;
    Guns = std::make_unique<TFrontGunPosClass>(row.Interval, Width, row.GunCount, rounds, row.Guns);
    CanSmoke = true;
    if (FighterType == ftWingman) Bombs = mission.Loadout().Bombs;
}

void TFighter::DoMove(int32_t moveCount)
{
    if (!BeginMove(moveCount)) return;

    if (State >= usStart && CanSmoke && HitPoints <= 20 && SmokeTime > 30) {
        SmokeTime = 0;
        LaunchSmokePuff(this, 8, 0.1, "Smoke");
    } else {
        AddTime(SmokeTime, moveCount);   // mended: a unit that never smokes would overflow it in time
    }

    FireGuns(moveCount);
    Behave(moveCount);

    const double d = (BaseSpeed / 0.3) * 430 * SpeedFactor;
    BombAimX = RoundToInt32(X + Width / 2 + d * Course.DirCos);   // mended: kept to the 32-bit range
    BombAimY = RoundToInt32(Y + Height / 2 + d * Course.DirSin);

    if (HitPoints <= 0) State = usDestroyed;
    if (IsEnemy == 0) Collision();
    FireTimer += moveCount;
}

void TFighter::Spot(TSprite& opponent)
{
    if (State != usOnLeg) return;
    Target = &opponent;
    State = usAttack;
}

void TFighter::FireGuns(int32_t moveCount)
{
    if (!Guns) return;
    TMissionHost& mission = MissionOf(*this);
    const int32_t heading = Round(Course.DirDeg);
    if (Firing) {
        if (FireTimer > 1000) Firing = false;   // kept: the burst's last frame still shoots
        for (int32_t i = 0; i < Guns->GunCount; ++i) {
            if (!Guns->GunReady(i, moveCount)) continue;
            auto* shot = new TTama(Engine);
            shot->Owner = this;
            shot->Target = Target;
            shot->ShotKind = skBullet;
            shot->ShotSpeed = 2.0f;
            shot->ShotSpread = 0;
            shot->ShotDir = heading;
            const TPoint p = Guns->GetGunPos(i, heading);
            shot->X = X + p.X - shot->Width / 2;
            shot->Y = Y + p.Y - shot->Height / 2;
            KeepInRange(*shot);   // mended: a fighter at the end of the 32-bit range fires from inside it
            static const std::string k50cal = "50cal", k30cal = "30cal";
            mission.PlaySoundAt(FighterType == ftWingman ? k50cal : k30cal, shot->WorldX(), shot->WorldY());
        }
    } else if (FireTimer > 300) {
        FireTimer = 0;
        auto* probe = new TTama(Engine);
        probe->SetImage("cross");
        probe->Owner = this;
        probe->Target = Target;
        probe->ShotKind = skProbe;
        probe->ShotSpeed = 5.0f;
        probe->ShotSpread = 0;
        probe->ShotDir = heading;
        CentreOn(*probe, *this);
        KeepInRange(*probe);
    }
}

void TFighter::Steer(int32_t moveCount, TPoint aim)
{
    Course = AdvanceCourse(Course, moveCount, aim);
    X = Course.CurX;
    Y = Course.CurY;
    AnimPos = AngleToFrame(AnimCount, Course.DirDeg);
}

bool TFighter::FollowsFormation() const
{
    // Our choice: a fighter without a slot keeps to its route instead of steering for (0, 0).
    return IsEnemy == 0 && MissionOf(*this).WingmenFollow() && HoldsFormationSlot;
}

void TFighter::Behave(int32_t moveCount)
{
    if (StepRoute()) return;
    switch (State) {
    case usOnLeg:
        if (FollowsFormation()) {
            Steer(moveCount, TPoint{FormationX, FormationY});
        } else {
            const TSubgoal& goal = Subgoals[SubgoalIndex];
            Steer(moveCount, TPoint{goal.X, goal.Y});
            SpeedFactor = 0.7f;
            // mended: the box is formed in 64 bits, for subgoals near the end of the 32-bit range
            if (RectsOverlap64(MapRect64(*this), BoxAround(goal.X, goal.Y, 50))) State = usLegDone;
        }
        break;
    case usAttack: {
        TSprite* target = Target.Get();
        if (!target) {   // mended: a freed target reads as gone, as an invisible one does
            State = usReadOrder;
            break;
        }
        SpeedFactor = 1.0f;
        RestartCourse(RoundToInt32(target->X), RoundToInt32(target->Y));
        State = usAttacking;
        break;
    }
    case usAttacking: {
        TSprite* target = Target.Get();
        if (target) {
            Steer(moveCount, AttackAimPoint(*target));
            if (auto unit = dynamic_cast<TnoFighter*>(target)) BombTarget(*unit, moveCount);
        }
        if (!IsAlive(target) ||
            PointDistance(Round(X), Round(Y), RoundToInt32(target->X), RoundToInt32(target->Y)) > 2000) {
            Target = nullptr;
            State = usReadOrder;
        }
        break;
    }
    default:
        break;
    }
}

void TFighter::BombTarget(const TnoFighter& unit, int32_t moveCount)
{
    if (Bombs <= 0) return;
    if (BombTimer > 1000) {
        if (PtInRect64(MapRect64(unit), BombAimX, BombAimY)) {
            ReleaseBomb(this, static_cast<double>(BaseSpeed) * SpeedFactor, Course.Dir);
            --Bombs;
            BombTimer = 0;
        }
    } else {
        BombTimer += moveCount;
    }
}

int32_t TFighter::DestroyScore() const { return Round(static_cast<double>(BaseSpeed) * 1000); }

const std::string& TFighter::DestroySound() const
{
    static const std::string kExplosion = "Explosion";
    return kExplosion;
}

void TFighter::Destroy()
{
    Guns.reset();
    TComputerUnit::Destroy();
}

void ProbeFound(TSprite* probeOwner)
{
    // Probes come only from fighters; one that has been freed meanwhile reads as null.
    if (auto* owner = dynamic_cast<TFighter*>(probeOwner)) {
        owner->Firing = true;
        owner->FireTimer = 0;
    }
}

std::vector<std::string_view> FighterPictures()
{
    std::vector<std::string_view> names;
    for (const TFighterRow& row : kFighterRows) names.push_back(row.Image);
    return names;
}
