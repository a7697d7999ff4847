// The stress missions of the benchmarks (and of the collision pass's side-by-side check):
//   placed.mis    256 unit entries of every kind, standing or flying their routes
//   combat.mis    50 fighters in combat, 6 wingmen, two spawners, 198 ground units of every type
//   badinput.mis  the soak: odd values everywhere, spawners that spawn spawners, churn
//   allkinds.mis  every kind code 0 to 255 once, with odd values
// MOVRAK_GAME_DIR names the game folder whose 1.mis lends them its map.
#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "Level/Mission.h"
#include "Main/MainForm.h"

namespace StressMissions {

inline constexpr int32_t kCentre = 4500;

inline TSubgoal Goal(uint8_t order, int32_t x, int32_t y)
{
    TSubgoal g{};
    g.Order = order;
    g.X = x;
    g.Y = y;
    return g;
}

// Four corners about (cx, cy) flown in turn, then round again.
inline void Loop(TUnitEntry& e, int32_t cx, int32_t cy, int32_t radius)
{
    e.Subgoals[0] = Goal(soGoTo, cx - radius, cy - radius);
    e.Subgoals[1] = Goal(soGoTo, cx + radius, cy - radius);
    e.Subgoals[2] = Goal(soGoTo, cx + radius, cy + radius);
    e.Subgoals[3] = Goal(soGoTo, cx - radius, cy + radius);
    e.Subgoals[4] = Goal(soRestartRoute, 0, 0);
}

// There and back along x.
inline void Shuttle(TUnitEntry& e, int32_t distance)
{
    e.Subgoals[0] = Goal(soGoTo, e.X + distance, e.Y);
    e.Subgoals[1] = Goal(soGoTo, e.X, e.Y);
    e.Subgoals[2] = Goal(soRestartRoute, 0, 0);
}

// A bomber's round about the centre; it bombs along the top leg only, outside the ground units'
// area, so the stress missions keep their units for the whole run.
inline void BomberRoute(TUnitEntry& e, int32_t radius)
{
    const int32_t low = kCentre - radius, high = kCentre + radius;
    e.Subgoals[0] = Goal(soGoTo, low, low);
    e.Subgoals[1] = Goal(soBombingOn, 0, 0);
    e.Subgoals[2] = Goal(soGoTo, high, low);
    e.Subgoals[3] = Goal(soBombingOff, 0, 0);
    e.Subgoals[4] = Goal(soGoTo, high, high);
    e.Subgoals[5] = Goal(soGoTo, low, high);
    e.Subgoals[6] = Goal(soRestartRoute, 0, 0);
}

inline void SetMessage(TUnitEntry& e, const std::string& cp932)
{
    std::memset(e.Message, 0, sizeof e.Message);
    std::memcpy(e.Message, cp932.data(), std::min(cp932.size(), sizeof e.Message - 1));
}

inline bool IsFighterKind(uint8_t kind) { return kind >= ukSpitfire && kind <= ukWmHayabusa; }
inline bool IsGroundKind(uint8_t kind)
{
    return kind == ukC47 || kind == ukBurenimu || (kind >= ukM3 && kind <= ukLongTent) || kind == ukM3b;
}

// The map, briefing picture and texts of the first built-in mission, big loadouts, no win or
// defeat rule: a stress mission runs until its frames are up.
inline MissionRecord BaseMission(int32_t startX, int32_t startY, const char* briefing)
{
    MissionRecord r;
    SetMissionDefaults(r);
    static MissionRecord first;
    static const bool haveFirst = LoadMission(std::string(MOVRAK_GAME_DIR) + "/1.mis", first, nullptr);
    if (haveFirst) {
        std::memcpy(r.TileMap, first.TileMap, sizeof r.TileMap);
        std::memcpy(r.BriefingImageName, first.BriefingImageName, sizeof r.BriefingImageName);
    } else {
        for (int i = 0; i < 900; ++i) r.TileMap[i] = static_cast<uint8_t>(i % 7);
    }
    std::memset(r.BriefingText, 0, sizeof r.BriefingText);
    std::memcpy(r.BriefingText, briefing, std::min(std::strlen(briefing), sizeof r.BriefingText - 1));
    ScrambleText(r.BriefingText);
    for (int d = 0; d < 3; ++d) {
        r.GunRounds[d] = 100000;
        r.Bombs[d] = 20;
        r.Rockets[d] = 8;
    }
    r.PlayerStartX = startX;
    r.PlayerStartY = startY;
    r.WinMode = 1;
    r.DefeatMode = 0;
    return r;
}

// (a) 256 entries, every kind code 1 to 17 on both sides, standing or flying their routes and
// never meeting: each side holds a block of 8 x 16 places, 1600 pixels apart, and its fighters
// and transports circle over their own block, so no search ever finds an opponent and the count
// stays 256. The player circles at the near edge of the friendly block. Spawners and triggers
// stay idle (limit -1; areas far away).
inline MissionRecord PlacedMission()
{
    MissionRecord r = BaseMission(4200, kCentre, "stress: 256 units placed");
    // Kind 7 (15 entries) is always friendly; 113 of the other 241 entries join it, spread evenly.
    int placed[2] = {0, 0}, others = 0;
    for (int i = 0; i < 256; ++i) {
        TUnitEntry& e = r.Units[i];
        e.Kind = static_cast<uint8_t>(i % 17 + 1);
        if (e.Kind == ukWmHayabusa) {
            e.IsEnemy = 0;
        } else {
            e.IsEnemy = (others + 1) * 113 / 241 > others * 113 / 241 ? 0 : 1;
            ++others;
        }
        const int side = e.IsEnemy ? 1 : 0;
        const int k = placed[side]++ % 128;
        const int col = k % 8, row = k / 8;
        // friendly x from 4000 leftwards, enemy x from 5600 rightwards; rows 3060 to 5760
        e.X = side ? 5600 + col * 180 : 4000 - col * 180;
        e.Y = kCentre - 1440 + row * 180;
        const int32_t blockX = side ? 6330 : 3270, blockY = kCentre - 90;
        if (IsFighterKind(e.Kind)) {
            Loop(e, blockX + (i % 5 - 2) * 40, blockY + (i % 3 - 1) * 80, 250 + (i % 6) * 40);
        } else if (e.Kind == ukC47 || e.Kind == ukBurenimu) {
            Loop(e, side ? blockX + 200 : blockX - 200, blockY, 300);
        } else if (e.Kind == ukM3 || e.Kind == ukM3b || e.Kind == ukTruck || e.Kind == ukTractor) {
            Shuttle(e, side ? 150 : -150);
        } else if (e.Kind == ukFletcher) {
            Shuttle(e, side ? 300 : -300);
        } else if (e.Kind == ukTaikuMG || e.Kind == uk155mm) {
            e.ExtraValue = (i * 37) % 360;
        } else if (e.Kind == ukEventTrigger) {
            e.X = 200 + (i % 8) * 150;
            e.Y = 200;
            e.Width = e.Height = 100;
            SetMessage(e, "TRIGGER");
        } else if (e.Kind == ukSpawner) {
            e.SpawnKind = ukSpitfire;
            e.ExtraValue = 2;
            e.SpawnLimit = -1;
        }
    }
    return r;
}

// (b) The opponents' stress mission: 40 enemy fighters of the four enemy types and 10 friendly
// fighters on crossing routes, 6 wingmen (the first friendly fighters, so they take the six
// formation slots), an enemy and a friendly spawner that refill the fighters, and 198 ground,
// naval and transport units of every type, 99 on each side. The fighters fight over the whole
// area; the ground units of the two sides stand in blocks north and south of the player, out of
// each other's reach, so they fall to the fighters only (in the benchmark they do not fall).
inline MissionRecord CombatMission()
{
    MissionRecord r = BaseMission(kCentre, kCentre, "stress: combat");
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        TUnitEntry& e = r.Units[n++];
        e.Kind = ukWmHayabusa;
        e.IsEnemy = 0;
        e.X = kCentre - 300;
        e.Y = kCentre - 300 + i * 100;
        Loop(e, kCentre, kCentre, 500);
    }
    for (int i = 0; i < 10; ++i) {
        TUnitEntry& e = r.Units[n++];
        e.Kind = ukWmHayabusa;
        e.IsEnemy = 0;
        e.X = kCentre - 800 + i * 160;
        e.Y = kCentre + 1200;
        Loop(e, kCentre - (i % 5) * 60, kCentre - 600 + (i % 5) * 60, 700 + i * 50);
    }
    const uint8_t enemyFighters[4] = {ukSpitfire, ukHurricane, ukP40, ukF6F};
    for (int i = 0; i < 40; ++i) {
        TUnitEntry& e = r.Units[n++];
        e.Kind = enemyFighters[i % 4];
        e.IsEnemy = 1;
        e.X = kCentre - 1200 + (i % 8) * 300;
        e.Y = kCentre - 2500 + (i / 8) * 150;
        Loop(e, kCentre + (i % 7) * 40, kCentre - 1500 - (i % 7) * 40, 600 + (i % 5) * 100);
    }
    {
        TUnitEntry& e = r.Units[n++];   // enemy fighters back up to 40
        e.Kind = ukSpawner;
        e.IsEnemy = 1;
        e.SpawnKind = ukP40;
        e.ExtraValue = 1;
        e.SpawnLimit = 39;
        e.X = kCentre + 2000;
        e.Y = kCentre - 2000;
        Loop(e, kCentre, kCentre - 1500, 800);
    }
    {
        TUnitEntry& e = r.Units[n++];   // friendly fighters back up to 16
        e.Kind = ukSpawner;
        e.IsEnemy = 0;
        e.SpawnKind = ukWmHayabusa;
        e.ExtraValue = 0;
        e.SpawnLimit = 15;
        e.X = kCentre - 2000;
        e.Y = kCentre + 2000;
        Loop(e, kCentre, kCentre - 600, 900);
    }
    const uint8_t groundKinds[10] = {ukC47, ukBurenimu, ukM3, ukTruck, ukTractor,
                                     ukFletcher, ukTaikuMG, uk155mm, ukLongTent, ukM3b};
    for (int i = 0; n < 256; ++i) {
        TUnitEntry& e = r.Units[n++];
        e.Kind = groundKinds[i % 10];
        e.IsEnemy = static_cast<uint8_t>(i % 2);
        const int k = i / 2, col = k % 14, row = k / 14;
        // enemy rows from y 3600 northwards, friendly rows from y 5400 southwards
        e.X = kCentre - 1950 + col * 300;
        e.Y = e.IsEnemy ? 3600 - row * 290 : 5400 + row * 290;
        e.ExtraValue = (i * 37) % 360;
        if (e.Kind == ukC47 || e.Kind == ukBurenimu) {
            BomberRoute(e, 3000 + (i % 4) * 100);
        } else if (e.Kind == ukM3 || e.Kind == ukM3b || e.Kind == ukTruck || e.Kind == ukTractor) {
            Shuttle(e, 200);
        } else if (e.Kind == ukFletcher) {
            Shuttle(e, 250);
        }
    }
    return r;
}

// Odd values, each used somewhere.
inline constexpr int32_t kOddNumbers[] = {INT32_MIN, INT32_MAX, 0, -1, 1, INT32_MIN + 1, INT32_MAX - 1,
                                   1 << 30, -(1 << 30), 9299, 9300, -300, -301, 100000, -100000, 65535};
inline constexpr int kOddCount = sizeof kOddNumbers / sizeof kOddNumbers[0];

// A ground unit that reads order 2 fails the mission, which would end the soak; such an order
// is moved behind the first order that ends or halts the route, where it is never read.
inline void KeepRouteRunning(TUnitEntry& e)
{
    for (TSubgoal& g : e.Subgoals) {
        if (g.Order == 0 || g.Order == 5 || g.Order == 7 || g.Order >= 8) return;
        if (g.Order == 2) g.Order = 6;
    }
}

// A route of every order value with points anywhere in the 32-bit range, except the quarter of
// the map below and right of (3000, 3000), where the player circles out of the units' way.
inline void OddRoute(TUnitEntry& e, int i)
{
    for (int j = 0; j < 101; ++j) {
        const uint8_t order = static_cast<uint8_t>((i * 31 + j * 17 + (i * j) % 7) % 256);
        int32_t x = kOddNumbers[(i + j) % kOddCount];
        int32_t y = kOddNumbers[(i * 3 + j * 5 + 1) % kOddCount];
        if (x > 3000 && y > 3000) y = -y;
        if (j % 4 == 3) {   // some ordinary points among them
            x = 200 + (i * 53 + j * 97) % 2800;
            y = 200 + (i * 71 + j * 37) % 2800;
        }
        e.Subgoals[j] = Goal(order, x, y);
    }
}

// The soak mission: kinds 1 to 17 (twelve of each) and a spread of codes above 17, every order,
// IsEnemy 0, 1, 2 and 255, facings and watched indices 0 to 255 and the 32-bit extremes, trigger
// areas that overflow, messages without terminator and with a broken double-byte character,
// units placed at the extremes, and spawners of every sort: spawners that spawn spawners,
// triggers or nothing, spawners that never spawn, and spawners whose units destroy themselves at
// once (a steady churn of units, debris and sounds). Everything is placed in the upper left of
// the map; the player circles at (7000, 7000).
inline MissionRecord BadInputMission()
{
    MissionRecord r = BaseMission(7000, 7000, "stress: bad input soak");
    struct TSpawnerSetup {
        uint8_t SpawnKind;
        int32_t Watch;
        int32_t Limit;
        bool SelfDestruct;   // the units it makes destroy themselves on their first route step
    };
    static const TSpawnerSetup kSpawners[12] = {
        {ukSpawner, 2, INT32_MAX, false},    // spawners that spawn spawners, for ever
        {ukSpitfire, 1, 45, false},
        {ukWmHayabusa, 0, 20, false},
        {ukM3, 2, INT32_MAX, true},
        {ukEventTrigger, 1, INT32_MAX, false},
        {0, 0, INT32_MAX, false},
        {200, 1, INT32_MAX, false},
        {ukBurenimu, 255, INT32_MAX, false},
        {ukTaikuMG, -1, INT32_MAX, false},
        {ukP40, INT32_MIN, INT32_MAX, false},
        {ukSpitfire, 0, INT32_MAX, true},
        {ukM3b, 1, INT32_MIN, false},
    };
    static const uint8_t kSides[4] = {1, 0, 2, 255};
    int spawners = 0, triggers = 0;
    for (int i = 0; i < 256; ++i) {
        TUnitEntry& e = r.Units[i];
        if (i < 204) e.Kind = static_cast<uint8_t>(i % 17 + 1);
        else if (i == 204) e.Kind = ukNone;
        else if (i == 255) e.Kind = 255;
        else e.Kind = static_cast<uint8_t>(18 + (i - 205) * 4);
        e.IsEnemy = kSides[i % 4];
        e.IsGoal = static_cast<uint8_t>((i * 3) % 256);
        e.ExtraValue = i % 16 == 1 ? kOddNumbers[(i / 16) % kOddCount] : i;
        e.SpawnKind = static_cast<uint8_t>(i);
        e.SpawnLimit = kOddNumbers[i % kOddCount];
        e.X = 200 + (i * 97) % 2800;
        e.Y = 200 + (i * 61) % 2800;
        if (i % 16 == 5) {   // at the extremes, on the sides away from the player
            static const int32_t kFar[4][2] = {{INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MIN}, {INT32_MIN, 0}, {0, INT32_MIN}};
            e.X = kFar[(i / 16) % 4][0];
            e.Y = kFar[(i / 16) % 4][1];
        }
        OddRoute(e, i);
        if (e.Kind == ukSpawner) {
            const TSpawnerSetup& s = kSpawners[spawners++ % 12];
            e.SpawnKind = s.SpawnKind;
            e.ExtraValue = s.Watch;
            e.SpawnLimit = s.Limit;
            if (s.SelfDestruct) e.Subgoals[0].Order = 7;
            if (s.SpawnKind == ukWmHayabusa) e.IsEnemy = 0;
            if (IsGroundKind(s.SpawnKind)) KeepRouteRunning(e);
        } else if (e.Kind == ukEventTrigger) {
            const int t = triggers++;
            static const int32_t kSizes[6] = {0, 100, -100, INT32_MAX, 3000, 1};
            e.Width = kSizes[t % 6];
            e.Height = kSizes[(t + 3) % 6];
            if (t == 3) {   // right and bottom edges beyond the 32-bit range
                e.X = INT32_MAX - 10;
                e.Y = INT32_MAX - 10;
            }
            if (t == 4) {   // around the player's circle: fires once, soon after the start
                e.X = 6500;
                e.Y = 6500;
                e.Width = e.Height = 1000;
            }
            if (t % 3 == 0) {
                std::memset(e.Message, 'A', sizeof e.Message);            // no terminator
            } else if (t % 3 == 1) {
                std::memset(e.Message, '\x82', sizeof e.Message);         // lead bytes, the last one alone
                e.Message[sizeof e.Message - 1] = 0;
            } else {
                SetMessage(e, "\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57");   // a well-formed CP932 text
            }
        } else if (IsGroundKind(e.Kind)) {
            KeepRouteRunning(e);
        }
    }
    return r;
}

// Every kind code 0 to 255 once (entry i has kind i), with spawn kinds, watched indices and
// facings 0 to 255, every order and extreme points; entry 16, the one spawner, spawns spawners.
inline MissionRecord AllKindsMission()
{
    MissionRecord r = BaseMission(7000, 7000, "stress: every kind code");
    for (int i = 0; i < 256; ++i) {
        TUnitEntry& e = r.Units[i];
        e.Kind = static_cast<uint8_t>(i);
        e.SpawnKind = static_cast<uint8_t>(i == ukSpawner ? ukSpawner : 255 - i);
        e.ExtraValue = i;
        e.SpawnLimit = i == ukSpawner ? INT32_MAX : kOddNumbers[i % kOddCount];
        e.IsEnemy = static_cast<uint8_t>(255 - i);
        e.IsGoal = static_cast<uint8_t>(i);
        e.X = 200 + (i * 97) % 2800;
        e.Y = 200 + (i * 61) % 2800;
        e.Width = kOddNumbers[(i + 3) % kOddCount];
        e.Height = kOddNumbers[(i + 7) % kOddCount];
        std::memset(e.Message, 'M', sizeof e.Message);
        OddRoute(e, i);
        if (IsGroundKind(e.Kind)) KeepRouteRunning(e);
    }
    return r;
}


}  // namespace StressMissions
