// Small pure rules of the main form, kept apart so they can be checked on their own.
#pragma once

#include <cstdint>
#include <string>

#include "Level/MissionRecord.h"
#include "platform/Types.h"

// The script's path with its extension replaced by ".mis" (a name without one gets ".mis" added).
std::string MissionTargetPath(const std::string& scriptPath);

// The settings key a success of this mission file unlocks ("2".."5"), or "" for none.
// The file name is compared without its folder, in upper case.
std::string UnlockKeyFor(const std::string& missionFileName);
// The file name without its folder (CP932-aware: a trail byte 0x5C is no separator).
std::string BareFileName(const std::string& path);
// The mission file name without its folder, upper case (the score log's second field).
std::string UpperFileName(const std::string& missionFileName);

// HUD percentages: value x 100 rounded, halves to even.
int32_t HudPercent(double share);
// value / whole x 100, rounded halves to even; multiplied before dividing, so an exact half
// (an EvadeTime of 2725 is 54.5) stays a half.
int32_t HudPercentOf(double value, double whole);
// The radar sees 1000 px ahead in a 90-degree cone and 500 px all round.
bool RadarVisible(int32_t playerCenterX, int32_t playerCenterY, int32_t heading, int32_t unitCenterX,
                  int32_t unitCenterY);
// The radar blip of a unit (division toward zero by 13 around the radar centre (85, 395)).
TPoint RadarDot(int32_t playerCenterX, int32_t playerCenterY, int32_t unitCenterX, int32_t unitCenterY);
// The wide-map dot of a map position (rounded, then division toward zero by 60 from (460, 10)).
TPoint WideMapDot(double x, double y);

// The play area: (-300, -300) to (9300, 9300), left and top inclusive.
bool InPlayArea(int32_t x, int32_t y);
// The unit entry of the pursuing P40 sent after a player at (x, y); random is Random(640).
TUnitEntry PursuerEntry(double playerX, double playerY, int32_t random640);
