// Invisible mission sprites: message triggers and unit spawners.
#include "SpriteClasses/EventTriggers.h"

#include <algorithm>
#include <iterator>

#include "Main/MainForm.h"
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
    TMainForm& form = FormOf(*this);
    form.HQMessage = Message;
    form.HQMessageAge = 0;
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

// The count the spawner watches (the previous frame's); null for an index that names none.
static const int32_t* WatchedCount(const TMainForm& form, int32_t watchIndex)
{
    switch (watchIndex) {
    case 0: return &form.FriendlyFighterCount;
    case 1: return &form.EnemyFighterCount;
    case 2: return &form.NonFighterCount;
    default: return nullptr;
    }
}

void TEnemyAdventer::DoMove(int32_t moveCount)
{
    TImageSprite::DoMove(moveCount);
    TMainForm& form = FormOf(*this);
    const int32_t* count = WatchedCount(form, WatchIndex);
    if (!count) return;   // our choice: an index outside 0 to 2 watches nothing and the spawner stays idle
    if (*count > SpawnLimit) return;
    if (SpawnTimer > 3000) {
        TUnitEntry entry{};
        entry.IsEnemy = 1;
        entry.Kind = SpawnKind;
        entry.X = RoundToInt32(X);
        entry.Y = RoundToInt32(Y);
        std::copy(std::begin(Subgoals), std::end(Subgoals), std::begin(entry.Subgoals));
        entry.IsGoal = IsGoal;
        entry.IsEnemy = IsEnemy;
        form.CreateUnit(entry);
        SpawnTimer = Random(2000);
    } else {
        SpawnTimer += moveCount;
    }
}
