// Ground, naval and transport units: routes with orders, alerts and machine-gun bursts,
// the tank's gun, the bomber's bombs, smoke and destruction.
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/UnitSearch.h"

#include <iterator>
#include <numbers>

#include "Main/MainForm.h"
#include "SpriteClasses/Bomb.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/PixelMath.h"
#include "SpriteClasses/Tama.h"
#include "platform/Text.h"

namespace {

constexpr int32_t kLastSubgoal = 100;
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
bool HasTankGun(uint8_t unitType) { return unitType == 2 || unitType == 3; }

}  // namespace

TnoFighter::TnoFighter(TSpriteEngine* engine) : TImageSprite(engine)
{
    SetImage("M3_dai");
    AnimCount = PatternCountForAnim();
    AnimLooped = false;
    AnimSpeed = 0;
    AnimPos = 0;
    PixelCheck = false;
    Collisioned = true;
    SetZ(0);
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
        Turret = &Engine->ImageList()->Find(TurretImage);
    }
}

void TnoFighter::DoMove(int32_t moveCount)
{
    if (!SetUpDone) {
        TypeSetUp();
        SetUpDone = true;
    }
    if (!Visible) {
        if (DeathFrames > 5) Dead();
        else ++DeathFrames;
        return;
    }
    TImageSprite::DoMove(moveCount);
    CenterX = MiddleOf(X, Width);   // mended: no overflow near the end of the 32-bit range
    CenterY = MiddleOf(Y, Height);

    if (IsEnemy == 0 && State >= 0 && Random(60) == 0) SearchEnemies();
    if (HitPoints <= 0) State = -1;

    if (CanSmoke && HitPoints <= MaxHitPoints / 3 && SmokeTime > 30) {
        SmokeTime = 0;
        LaunchSmokePuff(this, Z() == 0 ? 1 : Z() - 1, 0.1, "Smoke");
    } else {
        AddTime(SmokeTime, moveCount);   // mended: a unit that never smokes would overflow it in time
    }

    FollowRoute(moveCount);

    if (AlertState > 0) {
        TSprite* target = Target.Get();
        if (!IsAlive(target) ||
            PointDistance(Round(X), Round(Y), RoundToInt32(target->X), RoundToInt32(target->Y)) > 2000) {
            AlertState = 0;
            Target = nullptr;
        }
    }

    if (UnitType == 1 && Bombing) {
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

void TnoFighter::SearchEnemies()
{
    SearchEnemiesAround(*this, [this](TSprite* enemy) {
        if (AlertState != 0) return;
        Target = enemy;
        AlertState = 1;
    });
}

void TnoFighter::RestartCourse(int32_t destX, int32_t destY)
{
    SpeedFactor = 1.0f;
    Course.Speed = static_cast<double>(BaseSpeed) * SpeedFactor;
    Course.Travelled = -2;
    Course.CurX = Round(X);
    Course.CurY = Round(Y);
    Course.TurnRate = std::numbers::pi * TurnDegrees / 180;
    Course.Mode = cmHoming;
    Course = StartCourse(Course, Round(X), Round(Y), destX, destY);
}

bool TnoFighter::Arrived(const TSubgoal& goal) const
{
    // mended: in 64 bits, for subgoals near the end of the 32-bit range
    const TRect64 own = MapRect64(*this);
    if (Z() == kFlyingZ) return RectsOverlap64(own, BoxAround(goal.X, goal.Y, 50));
    return PtInRect64(own, goal.X, goal.Y);
}

void TnoFighter::FollowRoute(int32_t moveCount)
{
    TMainForm& form = FormOf(*this);
    switch (State) {
    case 0:
        State = 10;
        break;
    case 10: {
        if (SubgoalIndex < 0 || SubgoalIndex > kLastSubgoal) SubgoalIndex = 0;   // mended: never read outside the route
        const TSubgoal& goal = Subgoals[SubgoalIndex];
        switch (goal.Order) {
        case 0:
            SubgoalIndex = 0;
            break;
        case 1:
            RestartCourse(goal.X, goal.Y);
            State = 11;
            break;
        case 2: {
            static const std::string kFailed = Sjis(u8"司令部：敵部隊が目標地点に到達。作戦を中止せよ。");
            form.HQMessage = kFailed;
            form.HQMessageAge = 0;
            form.MissionFailed = 1;   // kept: whichever side the unit is on
            State = 12;
            break;
        }
        case 3:
            Bombing = true;
            State = 12;
            break;
        case 4:
            Bombing = false;
            State = 12;
            break;
        case 6: {
            static const std::string kMessage = Sjis(u8"メッセージ");
            form.HQMessage = kMessage;
            form.HQMessageAge = 0;
            State = 12;
            break;
        }
        case 7:
            Destroy();
            State = -1;
            break;
        default:
            break;   // 5 and 8 upwards: the unit halts for good
        }
        break;
    }
    case 11: {
        const TSubgoal& goal = Subgoals[SubgoalIndex];
        Course = AdvanceCourse(Course, moveCount, TPoint{goal.X, goal.Y});
        X = Course.CurX;
        Y = Course.CurY;
        if (TurnsWithCourse) AnimPos = AngleToFrame(AnimCount, Course.DirDeg);
        if (Arrived(goal)) State = 12;
        break;
    }
    case 12:
        // mended: the index would run past the 101 subgoals of a route with no 0 order; it starts over.
        SubgoalIndex = SubgoalIndex >= kLastSubgoal ? 0 : SubgoalIndex + 1;
        State = 10;
        break;
    case -1:
        if (Visible) Destroy();
        break;
    default:
        break;
    }
}

void TnoFighter::FireTankGun(int32_t moveCount)
{
    auto* target = dynamic_cast<TnoFighter*>(Target.Get());
    if (!target || AlertState == 0 || target->Z() != 0) return;
    if (PointDistance(Round(X), Round(Y), RoundToInt32(target->X), RoundToInt32(target->Y)) <= 350) return;
    if (GunTimer > 3000) {
        TMainForm& form = FormOf(*this);
        static const std::string kTankGun = "tank_hou";
        form.PlaySoundAt(kTankGun, WorldX(), WorldY());
        auto* blast = new TExplosion(Engine);
        blast->BlastKind = 2;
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

void TnoFighter::FireMachineGun(int32_t moveCount)
{
    TSprite* target = Target.Get();
    if (!target) return;
    if (AlertState == 1) {
        if (AlertTimer > AimTime) {
            AlertTimer = 0;
            AlertState = 2;
        } else {
            AlertTimer += moveCount;
        }
    } else if (AlertState == 2) {
        if (AlertTimer > BurstTime) {
            AlertTimer = 0;
            AlertState = 1;
            return;
        }
        AlertTimer += moveCount;
        if (ShotTimer > ShotInterval) {
            ShotTimer = 0;
            auto* shell = new TTama(Engine);
            shell->Owner = this;
            shell->Target = Target;
            CentreOn(*shell, *this);
            KeepInRange(*shell);   // mended: a unit at the end of the 32-bit range fires from inside it
            shell->SetZ(Z() + 1);
            shell->AimX = MiddleOf(target->X, target->Width);
            shell->AimY = MiddleOf(target->Y, target->Height);
            shell->ShotKind = 2;
            shell->ShotSpeed = 0.4f;
            shell->ShotSpread = 100;
            static const std::string k50cal = "50cal";
            FormOf(*this).PlaySoundAt(k50cal, shell->WorldX(), shell->WorldY());
        } else {
            ShotTimer += moveCount;
        }
    }
}

void TnoFighter::Destroy()
{
    TMainForm& form = FormOf(*this);
    form.Score += MaxHitPoints * 10;   // kept: whichever side the unit is on
    static const std::string kDestroyed = "destroyed", kExplosion = "Explosion";
    form.PlaySoundAt(Z() == 0 ? kDestroyed : kExplosion, WorldX(), WorldY());
    SpawnDebris(Engine, (Image ? Image->Name : std::string()) + "_JIB", Round(X), Round(Y));
    Visible = false;
}

void TnoFighter::DoDraw()
{
    TImageSprite::DoDraw();
    if (!HasTankGun(UnitType) || State < 0 || !Turret) return;
    TSurface* surface = Engine->Surface();
    if (!surface) return;
    const TSprite* target = Target.Get();
    const int32_t frame = target
        ? AngleToFrame(AnimCount, PointAngle(CenterX, CenterY, MiddleOf(target->X, target->Width),
                                             MiddleOf(target->Y, target->Height)))
        : AngleToFrame(AnimCount, Course.DirDeg);
    // mended: the offset is added in 64 bits, for a hull far off the screen
    surface->Draw(ClampToInt32(int64_t{RoundToInt32(WorldX())} + 20), ClampToInt32(int64_t{RoundToInt32(WorldY())} + 20),
                  *Turret, frame);
}

void TnoFighter::DoCollision(TSprite* other, bool& done)
{
    auto shot = dynamic_cast<TTama*>(other);
    if (!shot || shot->IsEnemy == 0) return;
    if (shot->ShotKind == 0 || shot->ShotKind == 2) {
        static const std::string kKan = "kan";
        FormOf(*this).PlaySoundAt(kKan, WorldX(), WorldY());
        HitPoints -= shot->ShotKind == 2 ? 2 : 1;
        shot->Dead();
        done = true;
    } else if (shot->ShotKind == 1) {
        if (auto owner = dynamic_cast<TFighter*>(shot->Owner.Get())) {
            owner->Firing = true;
            owner->FireTimer = 0;
        }
        done = true;
    }
}
