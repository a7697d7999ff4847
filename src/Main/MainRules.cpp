#include "Main/MainRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DDUtls/DDUtls.h"
#include "platform/Text.h"

namespace {

// Round (halves to even) into 64 bits, clamped far inside the range, so any position converts
// safely. mended: the plain 32-bit conversion of a far-off position is undefined.
int64_t WideRound(double v)
{
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    constexpr double kLimit = 4.0e18;
    return static_cast<int64_t>(std::clamp(r, -kLimit, kLimit));
}

int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The last folder separator of a CP932 path, or npos. A backslash is one only as a character of
// its own: the second byte of a double-byte character (表 is 0x95 0x5C) is not a separator.
size_t LastSeparator(const std::string& path)
{
    size_t last = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsCp932LeadByte(c)) {
            ++i;
        } else if (c == '/' || c == '\\') {
            last = i;
        }
    }
    return last;
}

}  // namespace

std::string BareFileName(const std::string& path)
{
    const size_t slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string MissionTargetPath(const std::string& scriptPath)
{
    const size_t slash = LastSeparator(scriptPath);
    const size_t dot = scriptPath.find_last_of('.');   // '.' is never part of a double-byte character
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return scriptPath + ".mis";
    return scriptPath.substr(0, dot) + ".mis";
}

std::string UpperFileName(const std::string& missionFileName) { return AsciiUpper(BareFileName(missionFileName)); }

std::string UnlockKeyFor(const std::string& missionFileName)
{
    const std::string name = UpperFileName(missionFileName);
    if (name == "1.MIS") return "2";
    if (name == "2.MIS") return "3";
    if (name == "3.MIS") return "4";
    if (name == "4.MIS") return "5";
    return "";
}

int32_t HudPercent(double share) { return ClampToInt32(WideRound(share * 100)); }

int32_t HudPercentOf(double value, double whole) { return ClampToInt32(WideRound(value * 100 / whole)); }

bool RadarVisible(int32_t playerCenterX, int32_t playerCenterY, int32_t heading, int32_t unitCenterX,
                  int32_t unitCenterY)
{
    // Beyond 1000 px on one axis the unit is out of range anyway.
    const int64_t dx = static_cast<int64_t>(unitCenterX) - playerCenterX;
    const int64_t dy = static_cast<int64_t>(unitCenterY) - playerCenterY;
    if (std::llabs(dx) > 1000 || std::llabs(dy) > 1000) return false;
    const int32_t d = PointDistance(playerCenterX, playerCenterY, unitCenterX, unitCenterY);
    if (d > 1000) return false;
    return AngleDiff(heading, PointAngle(playerCenterX, playerCenterY, unitCenterX, unitCenterY)) <= 45 || d <= 500;
}

TPoint RadarDot(int32_t playerCenterX, int32_t playerCenterY, int32_t unitCenterX, int32_t unitCenterY)
{
    const int64_t dx = static_cast<int64_t>(unitCenterX) - playerCenterX;
    const int64_t dy = static_cast<int64_t>(unitCenterY) - playerCenterY;
    return TPoint{ClampToInt32(85 + dx / 13), ClampToInt32(395 + dy / 13)};
}

TPoint WideMapDot(double x, double y)
{
    return TPoint{ClampToInt32(460 + WideRound(x) / 60), ClampToInt32(10 + WideRound(y) / 60)};
}

bool InPlayArea(int32_t x, int32_t y) { return -300 <= x && x < 9300 && -300 <= y && y < 9300; }

TUnitEntry PursuerEntry(double playerX, double playerY, int32_t random640)
{
    TUnitEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.IsEnemy = 1;
    entry.Kind = ukP40;
    entry.IsGoal = 0;
    // mended: computed wide and clamped, so a player far out cannot overflow the position
    entry.X = ClampToInt32(WideRound(playerX - 320 + random640));
    entry.Y = ClampToInt32(WideRound(playerY - 480));
    static const TPoint route[5] = {{3150, 2662}, {4650, 3038}, {5662, 5231}, {3731, 5231}, {2719, 3056}};
    for (int i = 0; i < 5; ++i) {
        entry.Subgoals[i].Order = soGoTo;
        entry.Subgoals[i].X = route[i].X;
        entry.Subgoals[i].Y = route[i].Y;
    }
    return entry;
}
