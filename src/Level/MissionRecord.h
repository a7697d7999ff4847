// The mission record: the byte image of a .mis file.
#pragma once

#include <cstddef>
#include <cstdint>

// The orders of a route's subgoals (the byte Order).
enum TSubgoalOrder : uint8_t {
    soRestartRoute = 0,   // the route starts over at subgoal 0
    soGoTo = 1,           // go to the subgoal's point
    soFailMission = 2,    // a unit that gets here fails the mission
    soBombingOn = 3,      // a bomber starts bombing
    soBombingOff = 4,     // and stops
    soHalt = 5,           // the unit stops for good
    soMessage = 6,        // a text on the message line
    soSelfDestruct = 7,   // the unit blows itself up
    soFirstUnknown = 8,   // 8 and above: no order; the unit stops for good
};

#pragma pack(push, 1)
struct TSubgoal {
    uint8_t Order;
    uint8_t Reserved[3];
    int32_t X;
    int32_t Y;
};

struct TMapLabel {
    char Name[256];
    int32_t X;
    int32_t Y;
};

struct TUnitEntry {
    uint8_t Kind;
    uint8_t Reserved0[3];
    int32_t ExtraValue;
    int32_t SpawnLimit;
    uint8_t SpawnKind;
    uint8_t Reserved1[3];
    int32_t X;
    int32_t Y;
    int32_t Width;
    int32_t Height;
    char Message[256];
    TSubgoal Subgoals[101];
    uint8_t IsGoal;
    uint8_t IsEnemy;
    uint8_t Reserved[8];
    uint8_t Reserved2[2];
};

struct MissionRecord {
    char Signature[18];
    char ReservedText[3000];
    char BriefingText[3000];
    char BriefingImageName[3000];
    uint8_t Reserved0[2];
    TMapLabel MapLabels[10];
    int32_t GunRounds[3];
    int32_t Bombs[3];
    int32_t Rockets[3];
    uint8_t TileMap[900];
    int32_t PlayerStartX;
    int32_t PlayerStartY;
    TUnitEntry Units[256];
    uint8_t WinMode;
    uint8_t Reserved1[3];
    int32_t WinParams[10];
    uint8_t DefeatMode;
    uint8_t Reserved2[3];
    int32_t DefeatParams[10];
    uint8_t Reserved[32];
};
#pragma pack(pop)

static_assert(sizeof(TSubgoal) == 12);
static_assert(sizeof(TMapLabel) == 264);
static_assert(sizeof(TUnitEntry) == 1512);
static_assert(offsetof(TUnitEntry, Message) == 32);
static_assert(offsetof(TUnitEntry, Subgoals) == 288);
static_assert(offsetof(TUnitEntry, IsGoal) == 1500);
static_assert(sizeof(MissionRecord) == 399796);
static_assert(offsetof(MissionRecord, BriefingText) == 3018);
static_assert(offsetof(MissionRecord, BriefingImageName) == 6018);
static_assert(offsetof(MissionRecord, MapLabels) == 9020);
static_assert(offsetof(MissionRecord, GunRounds) == 11660);
static_assert(offsetof(MissionRecord, TileMap) == 11696);
static_assert(offsetof(MissionRecord, PlayerStartX) == 12596);
static_assert(offsetof(MissionRecord, Units) == 12604);
static_assert(offsetof(MissionRecord, WinMode) == 399676);
static_assert(offsetof(MissionRecord, WinParams) == 399680);
static_assert(offsetof(MissionRecord, DefeatMode) == 399720);
static_assert(offsetof(MissionRecord, DefeatParams) == 399724);
static_assert(offsetof(MissionRecord, Reserved) == 399764);

// Kind codes of the unit entries.
enum : uint8_t {
    ukNone = 0, ukC47 = 1, ukBurenimu = 2, ukSpitfire = 3, ukP40 = 4, ukF6F = 5, ukHurricane = 6,
    ukWmHayabusa = 7, ukM3 = 8, ukTruck = 9, ukTractor = 10, ukFletcher = 11, ukTaikuMG = 12,
    uk155mm = 13, ukLongTent = 14, ukEventTrigger = 15, ukSpawner = 16, ukM3b = 17
};
