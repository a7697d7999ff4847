// The mission set-up: the record into the game world, one unit per entry, and the pursuit rule.
#include <algorithm>
#include <cstring>

#include "DDUtls/DDUtls.h"
#include "Level/Mission.h"
#include "Main/MainForm.h"
#include "Main/MainRules.h"
#include "SpriteClasses/EventTriggers.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/Player.h"
#include "SpriteClasses/ScrollBackground.h"

namespace {

// Turns a loaded mission record into live sprites and later adds pursuers while the mission runs.
// BuildMission copies the start position and loadout into the form, lays out the ground map, then
// passes each unit entry to CreateUnit, which picks a sprite class from the entry's kind code.
// CheckPursuit feeds a made-up entry through that same CreateUnit, so a change there affects both
// placed units and pursuers.
struct TKindInfo {
    enum TClass : uint8_t { None, Fighter, NoFighter } Class;
    // Numbered separately within each class: 0 is ukSpitfire among fighters but ukC47 among the
    // others, and None carries 0 too, so test Class first.
    uint8_t TypeNumber;
};

// The kind table: class and type number by kind code (15 and 16 are handled on their own).
TKindInfo KindInfo(uint8_t kind)
{
    switch (kind) {
    case ukC47: return {TKindInfo::NoFighter, 0};
    case ukBurenimu: return {TKindInfo::NoFighter, 1};
    case ukSpitfire: return {TKindInfo::Fighter, 0};
    case ukP40: return {TKindInfo::Fighter, 2};
    case ukF6F: return {TKindInfo::Fighter, 3};
    case ukHurricane: return {TKindInfo::Fighter, 1};
    case ukWmHayabusa: return {TKindInfo::Fighter, 4};
    case ukM3: return {TKindInfo::NoFighter, 2};
    case ukTruck: return {TKindInfo::NoFighter, 4};
    case ukTractor: return {TKindInfo::NoFighter, 5};
    case ukFletcher: return {TKindInfo::NoFighter, 6};
    case ukTaikuMG: return {TKindInfo::NoFighter, 7};
    case uk155mm: return {TKindInfo::NoFighter, 8};
    case ukLongTent: return {TKindInfo::NoFighter, 9};
    case ukM3b: return {TKindInfo::NoFighter, 3};
    default: return {TKindInfo::None, 0};
    }
}

}  // namespace

void TMainForm::BuildMission(MissionRecord record)
{
    PlayerStartX = record.PlayerStartX;
    PlayerStartY = record.PlayerStartY;
    // The loadout arrays are read at 0 to 2 here, so a Difficulty of 3 or more uses the entry at
    // 2.
    const int d = std::min<int>(Difficulty, 2);
    LoadoutGunRounds = record.GunRounds[d];
    LoadoutBombs = record.Bombs[d];
    LoadoutRockets = record.Rockets[d];

    auto* map = new TScrollBackground(&SpriteEngine);
    map->SetMapSize(30, 30);
    // Tiles are stored column by column: x = 2, y = 5 reads index 65.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y) map->SetChip(x, y, record.TileMap[x * 30 + y]);
    map->Image = &ImageList.Find("MAP");
    map->X = 0;
    map->Y = 0;
    map->SetZ(-50);
    map->Tile = true;

    for (const TUnitEntry& entry : record.Units) CreateUnit(entry);
}

void TMainForm::CreateUnit(const TUnitEntry& entry)
{
    // Triggers and spawners return early because KindInfo has no entry for their kinds and would
    // report None.
    if (entry.Kind == ukEventTrigger) {
        auto* trigger = new TEventTrigger(&SpriteEngine);
        trigger->X = entry.X;
        trigger->Y = entry.Y;
        trigger->Width = entry.Width;
        trigger->Height = entry.Height;
        trigger->Message = FieldText(entry.Message, sizeof entry.Message);
        return;
    }
    if (entry.Kind == ukSpawner) {
        auto* spawner = new TEnemyAdventer(&SpriteEngine);
        spawner->SpawnKind = entry.SpawnKind;
        spawner->X = entry.X;
        spawner->Y = entry.Y;
        // ExtraValue depends on the kind: a watch index here, a starting angle for ukTaikuMG and
        // uk155mm below.
        spawner->WatchIndex = entry.ExtraValue;
        spawner->SpawnLimit = entry.SpawnLimit;
        // The size comes from the entry, so the sprite's Subgoals must be at least as large.
        std::memcpy(spawner->Subgoals, entry.Subgoals, sizeof entry.Subgoals);
        spawner->IsGoal = entry.IsGoal;
        spawner->IsEnemy = entry.IsEnemy;
        return;
    }
    const TKindInfo info = KindInfo(entry.Kind);
    if (info.Class == TKindInfo::Fighter) {
        auto* fighter = new TFighter(&SpriteEngine);
        fighter->FighterType = info.TypeNumber;
        std::memcpy(fighter->Subgoals, entry.Subgoals, sizeof entry.Subgoals);
        fighter->X = entry.X;
        fighter->Y = entry.Y;
        fighter->IsGoal = entry.IsGoal;
        fighter->IsEnemy = entry.IsEnemy;
    } else if (info.Class == TKindInfo::NoFighter) {
        auto* unit = new TnoFighter(&SpriteEngine);
        unit->UnitType = info.TypeNumber;
        std::memcpy(unit->Subgoals, entry.Subgoals, sizeof entry.Subgoals);
        // The type set-up of the first move takes the image; the starting facing waits in AnimPos.
        if (entry.Kind == ukTaikuMG) unit->AnimPos = AngleToFrame(8, entry.ExtraValue);
        if (entry.Kind == uk155mm) unit->AnimPos = AngleToFrame(32, entry.ExtraValue);
        unit->X = entry.X;
        unit->Y = entry.Y;
        unit->IsGoal = entry.IsGoal;
        unit->IsEnemy = entry.IsEnemy;
    }
    // Kind 0 and codes above 17 create nothing.
}

// Once per frame while the mission runs: a player who strays off the map is chased.
void TMainForm::CheckPursuit()
{
    // Must stay ahead of the PlayerSprite reads below.
    if (!PlayerActive()) return;
    if (InPlayArea(PlayerSprite->CenterX, PlayerSprite->CenterY)) return;
    // Counting from 0, 301 calls outside raise the timer to 301 and the next one creates the
    // pursuer. Time outside adds up over several trips: after 200 such calls and a return, the
    // 102nd call of the next trip does it.
    if (PursuitTimer <= 300) {
        ++PursuitTimer;
        return;
    }
    // Random is drawn only when a pursuer is due. Replays rerun a mission from its recorded seed,
    // so extra or reordered draws can change how they play out.
    CreateUnit(PursuerEntry(PlayerSprite->X, PlayerSprite->Y, Random(640)));
    PursuitTimer = 0;   // kept: not reset when the player comes back inside
}
