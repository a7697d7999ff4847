// Invisible mission sprites: message triggers and unit spawners.
#include "SpriteClasses/EventTriggers.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/PixelMath.h"
#include "SpriteClasses/Player.h"

TEventTrigger::TEventTrigger(TSpriteEngine* engine) : TImageSprite(engine)
{
    SetImage("cross");   // for its size only; nothing is drawn
    AnimCount = 0;
    AnimSpeed = 0;
    AnimLooped = false;
    Collisioned = false;
    SetZ(10000);
}

void TEventTrigger::DoMove(int32_t moveCount)
{
    TImageSprite::DoMove(moveCount);
    if (IsDead() || !PlayerSprite) return;
    // mended: the area is formed in 64 bits; a width or height from the mission file may be anything
    if (!PtInRect64(MapRect64(*this), PlayerSprite->CenterX, PlayerSprite->CenterY)) return;
    MissionOf(*this).ShowMessage(Message);
    Dead();
}

TEnemyAdventer::TEnemyAdventer(TSpriteEngine* engine) : TImageSprite(engine)
{
    SetImage("cross");   // for its size only; nothing is drawn
    AnimCount = 0;
    AnimSpeed = 0;
    AnimLooped = false;
    Collisioned = false;
    SetZ(10000);
}

// The count a spawner's index names (the previous frame's); none for an index outside 0 to 2.
static std::optional<TWatchedCount> WatchedCount(int32_t watchIndex)
{
    switch (watchIndex) {
    case static_cast<int32_t>(TWatchedCount::FriendlyFighters): return TWatchedCount::FriendlyFighters;
    case static_cast<int32_t>(TWatchedCount::EnemyFighters): return TWatchedCount::EnemyFighters;
    case static_cast<int32_t>(TWatchedCount::NonFighters): return TWatchedCount::NonFighters;
    default: return std::nullopt;
    }
}

void TEnemyAdventer::DoMove(int32_t moveCount)
{
    TImageSprite::DoMove(moveCount);
    TMissionHost& mission = MissionOf(*this);
    const std::optional<TWatchedCount> watched = WatchedCount(WatchIndex);
    if (!watched) return;   // our choice: an index outside 0 to 2 watches nothing and the spawner stays idle
    if (mission.LastCount(*watched) > SpawnLimit) return;
    if (SpawnTimer > 3000) {
        TUnitEntry entry{};
        entry.IsEnemy = 1;
        entry.Kind = SpawnKind;
        entry.X = RoundToInt32(X);
        entry.Y = RoundToInt32(Y);
        std::copy(std::begin(Subgoals), std::end(Subgoals), std::begin(entry.Subgoals));
        entry.IsGoal = IsGoal;
        entry.IsEnemy = IsEnemy;
        mission.CreateUnit(entry);
        SpawnTimer = Random(2000);
    } else {
        SpawnTimer += moveCount;
    }
}
