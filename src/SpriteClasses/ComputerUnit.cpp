// The part of the fighters' and units' rules that both kinds share.
#include "SpriteClasses/ComputerUnit.h"

#include <numbers>

#include "SpriteClasses/Effects.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/Tama.h"
#include "platform/Text.h"

TComputerUnit::TComputerUnit(TSpriteEngine* engine, const char* image, int32_t z) : TGameSprite(engine)
{
    SetImage(image);
    AnimCount = PatternCountForAnim();
    AnimLooped = false;
    AnimSpeed = 0;
    AnimPos = 0;
    PixelCheck = false;
    Collisioned = true;
    SetZ(z);
}

bool TComputerUnit::BeginMove(int32_t moveCount)
{
    if (!SetUpDone) {
        TypeSetUp();
        SetUpDone = true;
    }
    if (!Visible) {
        if (DeathFrames > 5) Dead();
        else ++DeathFrames;
        return false;
    }
    TImageSprite::DoMove(moveCount);
    CenterX = MiddleOf(X, Width);   // mended: no overflow near the end of the 32-bit range
    CenterY = MiddleOf(Y, Height);

    if (IsEnemy == 0 && State >= usStart && Random(60) == 0) SearchEnemies();
    return true;
}

// Every visible enemy fighter or unit in the search box, in list order: the enemy spots us first,
// then we spot it (and take the first we can).
void TComputerUnit::SearchEnemies()
{
    const TRect64 box = SearchBox(*this);
    TSpriteEngine& engine = *Engine;
    for (int32_t i = 0; i < engine.AllCount(); ++i) {
        TSprite* s = engine.Items(i);
        // The box test first: it is far cheaper than asking the class of every shot and puff.
        if (!s->Visible || !InSearchBox(box, *s)) continue;
        auto* enemy = dynamic_cast<TComputerUnit*>(s);
        if (!enemy || enemy->IsEnemy == 0) continue;
        enemy->Spot(*this);
        Spot(*enemy);
    }
}

bool TComputerUnit::StepRoute()
{
    switch (State) {
    case usStart:
        State = usReadOrder;
        return true;
    case usReadOrder: {
        if (SubgoalIndex < 0 || SubgoalIndex > kLastSubgoal) SubgoalIndex = 0;   // mended: never read outside the route
        const TSubgoal& goal = Subgoals[SubgoalIndex];
        switch (goal.Order) {
        case soRestartRoute:
            SubgoalIndex = 0;
            break;
        case soGoTo:
            SpeedFactor = LegSpeedFactor();
            RestartCourse(goal.X, goal.Y);
            State = usOnLeg;
            break;
        case soMessage: {
            static const std::string kMessage = Sjis(u8"メッセージ");
            MissionOf(*this).ShowMessage(kMessage);
            State = usLegDone;
            break;
        }
        case soSelfDestruct:
            Destroy();
            State = usDestroyed;
            break;
        default:
            OtherOrder(goal);
            break;
        }
        return true;
    }
    case usLegDone:
        // mended: the index would run past the 101 subgoals of a route with no 0 order; it starts over.
        SubgoalIndex = SubgoalIndex >= kLastSubgoal ? 0 : SubgoalIndex + 1;
        State = usReadOrder;
        return true;
    case usDestroyed:
        if (Visible) Destroy();
        return true;
    default:
        return false;
    }
}

void TComputerUnit::RestartCourse(int32_t destX, int32_t destY)
{
    Course.Speed = static_cast<double>(BaseSpeed) * SpeedFactor;
    Course.Travelled = kCourseHalted;
    Course.CurX = Round(X);
    Course.CurY = Round(Y);
    Course.TurnRate = std::numbers::pi * TurnDegrees / 180;
    Course.Mode = cmHoming;
    Course = StartCourse(Course, Round(X), Round(Y), destX, destY);   // Dir stays: turn from the present heading
}

void TComputerUnit::Destroy()
{
    TMissionHost& mission = MissionOf(*this);
    mission.AddScore(DestroyScore());
    mission.PlaySoundAt(DestroySound(), WorldX(), WorldY());
    SpawnDebris(Engine, (Image ? Image->Name : std::string()) + "_JIB", Round(X), Round(Y));
    Visible = false;
}

// Enemy bullets and shells hurt; an enemy's sight probe makes its fighter open fire.
void TComputerUnit::DoCollision(TSprite* other, bool& done)
{
    auto* shot = dynamic_cast<TTama*>(other);
    if (!shot || shot->IsEnemy == 0) return;
    if (shot->ShotKind == skBullet || shot->ShotKind == skShell) {
        static const std::string kKan = "kan";
        MissionOf(*this).PlaySoundAt(kKan, WorldX(), WorldY());
        HitPoints -= shot->ShotKind == skShell ? 2 : 1;
        shot->Dead();
        done = true;
    } else if (shot->ShotKind == skProbe) {
        ProbeFound(shot->Owner.Get());
        done = true;
    }
}
