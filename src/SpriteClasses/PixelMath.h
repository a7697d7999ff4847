// Pixel arithmetic that cannot overflow. A mission file may put units and subgoals anywhere in the
// 32-bit range, so sums of a position and an offset are formed in 64 bits and, where they become a
// 32-bit field again, kept to that range.
#pragma once

#include <algorithm>
#include <cstdint>

#include "DDUtls/DDUtls.h"
#include "platform/SpriteEngine.h"

inline int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// timer += m for a timer that only grows until a rule resets it: it stops at the end of the range.
inline void AddTime(int32_t& timer, int32_t m)
{
    timer = ClampToInt32(int64_t{timer} + m);
}

// Round, kept to the 32-bit range (a value that is not a number reads as 0).
inline int32_t RoundToInt32(double v)
{
    if (!(v == v)) return 0;
    return Round(std::clamp(v, -2147483648.0, 2147483647.0));
}

// A position rounded plus half a size (div 2 toward zero): a centre in whole pixels.
inline int32_t MiddleOf(double position, int32_t size)
{
    return ClampToInt32(static_cast<int64_t>(RoundToInt32(position)) + size / 2);
}

// A sprite placed by a rule that adds offsets to another's position stays inside the 32-bit range.
inline void KeepInRange(TSprite& sprite)
{
    sprite.X = std::clamp(sprite.X, -2147483648.0, 2147483647.0);
    sprite.Y = std::clamp(sprite.Y, -2147483648.0, 2147483647.0);
}

// Left, Top inclusive; Right, Bottom exclusive, as TRect, but wide enough for any sum of two int32.
struct TRect64 {
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Right = 0;
    int64_t Bottom = 0;
};

inline TRect64 Widen(const TRect& r) { return TRect64{r.Left, r.Top, r.Right, r.Bottom}; }

inline TRect64 Grown(const TRect& r, int64_t n) { return TRect64{r.Left - n, r.Top - n, r.Right + n, r.Bottom + n}; }

// The box from (x - half, y - half) to (x + half, y + half).
inline TRect64 BoxAround(int32_t x, int32_t y, int64_t half)
{
    return TRect64{int64_t{x} - half, int64_t{y} - half, int64_t{x} + half, int64_t{y} + half};
}

// The rectangle (X rounded, Y rounded, Width, Height) in map pixels.
inline TRect64 MapRect64(const TSprite& sprite)
{
    const int64_t x = RoundToInt32(sprite.X), y = RoundToInt32(sprite.Y);
    return TRect64{x, y, x + sprite.Width, y + sprite.Height};
}

// The Windows point-in-rectangle rule: left and top edges inside, right and bottom outside.
inline bool PtInRect64(const TRect64& r, int64_t x, int64_t y)
{
    return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
}

// RectsOverlap (GameSprite.h) on wide rectangles: the same corner test in the same order.
inline bool RectsOverlap64(const TRect64& a, const TRect64& b)
{
    // kept: a corner test, so two rectangles crossing like a plus sign do not overlap
    return PtInRect64(a, b.Left, b.Top) || PtInRect64(a, b.Right, b.Bottom) ||
           PtInRect64(a, b.Right, b.Top) || PtInRect64(a, b.Left, b.Bottom) ||
           PtInRect64(b, a.Left, a.Top) || PtInRect64(b, a.Right, a.Bottom) ||
           PtInRect64(b, a.Right, a.Top) || PtInRect64(b, a.Left, a.Bottom);
}
