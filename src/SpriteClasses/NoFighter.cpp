// Ground, naval and transport units: routes with orders, alerts and machine-gun bursts,
// the tank's gun, the bomber's bombs, smoke and destruction.
#include "SpriteClasses/NoFighter.h"

#include <iterator>

#include "SpriteClasses/Bomb.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/PixelMath.h"
#include "SpriteClasses/Tama.h"
#include "platform/Text.h"

namespace {

// Code here tells flyers from surface units by Z alone: Arrived looks for exactly this value,
// while smoke, tank gun and destruction sound test for 0.
constexpr int32_t kFlyingZ = 10;

struct TUnitRow {
    const char* Image;
    const char* Turret;
    int32_t HitPoints;
    float BaseSpeed;
    float TurnDegrees;
    int32_t AimTime, BurstTime, ShotInterval;   // BurstTime -1: never fires
    bool TurnsWithCourse;
    int32_t Z;
};

// Indexed by UnitType.
const TUnitRow kUnitRows[10] = {
    {"C47", nullptr, 50, 0.3f, 1.0f, 0, -1, 0, true, kFlyingZ},
    {"burenimu", nullptr, 50, 0.3f, 1.0f, 4000, 600, 70, true, kFlyingZ},
    {"M3_dai", "M3_hou", 80, 0.08f, 3.0f, 4000, 500, 70, true, 0},
    {"M3_dai", "M3_hou", 80, 0.08f, 3.0f, 4000, 500, 70, true, 0},
    {"Track", nullptr, 20, 0.08f, 3.0f, 0, -1, 0, true, 0},
    {"tractor", nullptr, 30, 0.08f, 3.0f, 2000, 150, 50, true, 0},
    {"Fletcher", nullptr, 150, 0.0f, 0.0f, 4000, 500, 70, false, 0},
    {"AAGun", nullptr, 50, 0.0f, 0.0f, 4000, 300, 70, false, 0},
    {"155mm", nullptr, 50, 0.0f, 0.0f, 0, -1, 0, false, 0},
    {"tent", nullptr, 10, 0.0f, 0.0f, 0, -1, 0, false, 0},
};

bool IsAlive(const TSprite* s) { return s && s->Visible; }
// Keep in step with the rows that carry a turret picture: DoDraw wants both this test and a loaded
// Turret before it draws one.
bool HasTankGun(uint8_t unitType) { return unitType == utM3 || unitType == utM3b; }

}  // namespace

TnoFighter::TnoFighter(TSpriteEngine* engine) : TComputerUnit(engine, "M3_dai", 0)
{
    // A random start, 0 to 2999, puts the units out of step: with an AimTime of 4000 the first
    // burst comes after roughly 1000 to 4000 of aiming.
    AlertTimer = Random(3000);
}

void TnoFighter::TypeSetUp()
{
    if (UnitType >= std::size(kUnitRows)) return;   // kept: no row, the creation values stay
    const TUnitRow& row = kUnitRows[UnitType];
    // The fixed types keep the frame the mission set-up chose; AnimPos is left alone.
    SetImage(row.Image);
    AnimCount = PatternCountForAnim();
    HitPoints = row.HitPoints;
    // The full value stays behind as the measure for smoke and score: a tank with 80 smokes from
    // 26 hit points down (80 / 3 in integers) and is worth 800 points.
    MaxHitPoints = HitPoints;
    BaseSpeed = row.BaseSpeed;
    SpeedFactor = 1.0f;
    TurnDegrees = row.TurnDegrees;
    AimTime = row.AimTime;
    BurstTime = row.BurstTime;
    ShotInterval = row.ShotInterval;
    TurnsWithCourse = row.TurnsWithCourse;
    SetZ(row.Z);
    CanSmoke = true;
    if (row.Turret) {
        TurretImage = row.Turret;
        // Points into the engine's image list and is not owned by the unit.
        Turret = &Engine->ImageList()->Find(TurretImage);
    }
}

// The order matters: a unit out of hit points is marked destroyed before the route is stepped, and
// a lost target is dropped before either gun looks at it.
void TnoFighter::DoMove(int32_t moveCount)
{
    if (!BeginMove(moveCount)) return;
    if (HitPoints <= 0) State = usDestroyed;

    if (CanSmoke && HitPoints <= MaxHitPoints / 3 && SmokeTime > 30) {
        SmokeTime = 0;
        // One layer below the unit, so 9 for a plane; a ground unit takes 1, as Z - 1 would give
        // -1.
        LaunchSmokePuff(this, Z() == 0 ? 1 : Z() - 1, 0.1, "Smoke");
    } else {
        AddTime(SmokeTime, moveCount);   // mended: a unit that never smokes would overflow it in time
    }

    if (!StepRoute()) FollowLeg(moveCount);

    // A target that is gone, destroyed or more than 2000 pixels away ends the alert and frees the
    // unit to spot another. AlertTimer is not reset, so the next target inherits the time already
    // counted.
    if (AlertState > asIdle) {
        TSprite* target = Target.Get();
        if (!IsAlive(target) ||
            PointDistance(Round(X), Round(Y), RoundToInt32(target->X), RoundToInt32(target->Y)) > 2000) {
            AlertState = asIdle;
            Target = nullptr;
        }
    }

    // GunTimer starts at 20000, so the first bomb falls on the first step with Bombing set. The
    // tank gun uses the same timer, which works because no type has both weapons.
    if (UnitType == utBomber && Bombing) {
        if (GunTimer > 100) {
            ReleaseBomb(this, static_cast<double>(BaseSpeed) * SpeedFactor, Course.Dir);
            GunTimer = 0;
        } else {
            GunTimer += moveCount;
        }
    }
    if (HasTankGun(UnitType)) FireTankGun(moveCount);
    FireMachineGun(moveCount);

    if (IsEnemy == 0) Collision();
}

// The first opponent spotted is kept until DoMove drops it; later sightings do not switch the
// target.
void TnoFighter::Spot(TSprite& opponent)
{
    if (AlertState != asIdle) return;
    Target = &opponent;
    AlertState = asAiming;
}

bool TnoFighter::Arrived(const TSubgoal& goal) const
{
    // mended: in 64 bits, for subgoals near the end of the 32-bit range
    const TRect64 own = MapRect64(*this);
    // A plane only has to touch a 100-pixel box about the subgoal, while a surface unit must cover
    // the point itself. For a subgoal at 1000, 1000, a plane whose top left corner is at 1040,
    // 1040 has arrived; a truck there has not.
    if (Z() == kFlyingZ) return RectsOverlap64(own, BoxAround(goal.X, goal.Y, 50));
    return PtInRect64(own, goal.X, goal.Y);
}

void TnoFighter::OtherOrder(const TSubgoal& goal)
{
    switch (goal.Order) {
    case soFailMission: {
        static const std::string kFailed = Sjis(u8"司令部：敵部隊が目標地点に到達。作戦を中止せよ。");
        TMissionHost& mission = MissionOf(*this);
        mission.ShowMessage(kFailed);
        mission.FailMission();   // kept: whichever side the unit is on
        State = usLegDone;
        break;
    }
    case soBombingOn:
        // Stays set over the following legs until soBombingOff; DoMove heeds it for utBomber
        // alone.
        Bombing = true;
        State = usLegDone;
        break;
    case soBombingOff:
        Bombing = false;
        State = usLegDone;
        break;
    default:
        break;   // 5 and 8 upwards: the unit halts for good
    }
}

// State 11: on toward the subgoal.
void TnoFighter::FollowLeg(int32_t moveCount)
{
    if (State != usOnLeg) return;
    const TSubgoal& goal = Subgoals[SubgoalIndex];
    // Course holds the true position and X and Y are copies, so a change to X and Y alone is
    // overwritten on the next step of the leg.
    Course = AdvanceCourse(Course, moveCount, TPoint{goal.X, goal.Y});
    X = Course.CurX;
    Y = Course.CurY;
    if (TurnsWithCourse) AnimPos = AngleToFrame(AnimCount, Course.DirDeg);
    if (Arrived(goal)) State = usLegDone;
}

// Fires only at non-fighter targets on Z 0 that are more than 350 pixels away. While any of these
// conditions fails the reload stands still, as GunTimer grows only past the checks.
void TnoFighter::FireTankGun(int32_t moveCount)
{
    auto* target = dynamic_cast<TnoFighter*>(Target.Get());
    if (!target || AlertState == asIdle || target->Z() != 0) return;
    if (PointDistance(Round(X), Round(Y), RoundToInt32(target->X), RoundToInt32(target->Y)) <= 350) return;
    if (GunTimer > 3000) {
        static const std::string kTankGun = "tank_hou";
        MissionOf(*this).PlaySoundAt(kTankGun, WorldX(), WorldY());
        // No shell flies: the explosion appears at the target at once, its centre scattered by
        // -150 to 149 pixels from the target's centre on each axis.
        auto* blast = new TExplosion(Engine);
        blast->BlastKind = bkShell;
        blast->SetZ(1);
        const int32_t dx = Random(300);
        blast->X = dx + target->X + target->Width / 2 - 150 - blast->Width / 2;
        const int32_t dy = Random(300);
        blast->Y = dy + target->Y + target->Height / 2 - 150 - blast->Height / 2;
        GunTimer = 0;
    } else {
        GunTimer += moveCount;
    }
}

// Alternates between aiming for AimTime and firing for BurstTime, both counted in AlertTimer,
// while ShotTimer spaces the shots within a burst.
void TnoFighter::FireMachineGun(int32_t moveCount)
{
    TSprite* target = Target.Get();
    if (!target) return;
    if (AlertState == asAiming) {
        if (AlertTimer > AimTime) {
            AlertTimer = 0;
            AlertState = asFiring;
        } else {
            AlertTimer += moveCount;
        }
    } else if (AlertState == asFiring) {
        // Tested before any shot, which is how a BurstTime of -1 keeps a type silent: AlertTimer
        // enters at 0, 0 > -1 holds, and the unit goes back to aiming.
        if (AlertTimer > BurstTime) {
            AlertTimer = 0;
            AlertState = asAiming;
            return;
        }
        AlertTimer += moveCount;
        // The firing step adds no time. With steps of 10 and an interval of 70, eight steps bring
        // the timer to 80 and the ninth fires, so shots come 90 apart.
        if (ShotTimer > ShotInterval) {
            ShotTimer = 0;
            auto* shell = new TTama(Engine);
            shell->Owner = this;
            shell->Target = Target;
            CentreOn(*shell, *this);
            KeepInRange(*shell);   // mended: a unit at the end of the 32-bit range fires from inside it
            shell->SetZ(Z() + 1);
            // The aim point is the target's centre at this moment, with no lead for its movement.
            shell->AimX = MiddleOf(target->X, target->Width);
            shell->AimY = MiddleOf(target->Y, target->Height);
            shell->ShotKind = skShell;
            shell->ShotSpeed = 0.4f;
            shell->ShotSpread = 100;
            static const std::string k50cal = "50cal";
            MissionOf(*this).PlaySoundAt(k50cal, shell->WorldX(), shell->WorldY());
        } else {
            ShotTimer += moveCount;
        }
    }
}

const std::string& TnoFighter::DestroySound() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kDestroyed = "destroyed", kExplosion = "Explosion";
    return Z() == 0 ? kDestroyed : kExplosion;
}

void TnoFighter::DoDraw()
{
    TImageSprite::DoDraw();
    if (!HasTankGun(UnitType) || State < usStart || !Turret) return;
    TSurface* surface = Engine->Surface();
    if (!surface) return;
    const TSprite* target = Target.Get();
    // The turret faces the target, or the course without one. It uses the hull's AnimCount, so
    // both pictures need the same number of headings.
    const int32_t frame = target
        ? AngleToFrame(AnimCount, PointAngle(CenterX, CenterY, MiddleOf(target->X, target->Width),
                                             MiddleOf(target->Y, target->Height)))
        : AngleToFrame(AnimCount, Course.DirDeg);
    // mended: the offset is added in 64 bits, for a hull far off the screen
    surface->Draw(ClampToInt32(int64_t{RoundToInt32(WorldX())} + 20), ClampToInt32(int64_t{RoundToInt32(WorldY())} + 20),
                  *Turret, frame);
}

std::vector<std::string_view> UnitPictures()
{
    std::vector<std::string_view> names;
    // Types that share a picture repeat its name, as M3_dai does; the views stay valid because
    // they refer to string literals.
    for (const TUnitRow& row : kUnitRows) names.push_back(row.Image);
    return names;
}

std::vector<std::string_view> TurretPictures()
{
    std::vector<std::string_view> names;
    for (const TUnitRow& row : kUnitRows)
        if (row.Turret) names.push_back(row.Turret);
    return names;
}
