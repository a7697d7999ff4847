#pragma once

#include <string>

#include "Level/MissionRecord.h"
#include "platform/SpriteEngine.h"

// Puts its message on the message line the first time the player's centre enters its area.
class TEventTrigger : public TImageSprite {
public:
    explicit TEventTrigger(TSpriteEngine* engine);
    std::string Message;    // CP932
protected:
    void DoMove(int32_t moveCount) override;
    void DoDraw() override {}
};

// Keeps creating units at its position while a watched unit count stays at or below its limit.
class TEnemyAdventer : public TImageSprite {
public:
    explicit TEnemyAdventer(TSpriteEngine* engine);
    uint8_t SpawnKind = 0;
    int32_t WatchIndex = 0;
    int32_t SpawnLimit = 5;
    int32_t SpawnTimer = 2000;
    alignas(int32_t) TSubgoal Subgoals[101]{};   // the record packs it; the route is read in place
    uint8_t IsGoal = 0;
    uint8_t IsEnemy = 1;
protected:
    void DoMove(int32_t moveCount) override;
    void DoDraw() override {}
};
