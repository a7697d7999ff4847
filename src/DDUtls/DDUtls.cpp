// Directions, distances, frames for headings and the movement record every moving sprite shares.
#include "DDUtls/DDUtls.h"

#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "DDUtls/Trig.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

bool MovesAlongBearing(uint8_t mode) { return mode == cmFixed || mode == cmArrive || mode == cmPass; }

} // namespace

double VectorDirection(double dx, double dy)
{
    double a = dx == 0 ? kPi / 2 : ArcTan(dy / dx);
    if ((dx <= 0 && dy <= 0) || (dx < 0 && dy > 0)) a += kPi;
    if (a < 0) a += kTwoPi;
    return a;   // kept: the zero vector points straight up (3 pi / 2)
}

int32_t PointAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    double a = VectorDirection(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
    return Trunc(a * 180 / kPi);
}

int32_t PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // mended: the deltas are taken in 64 bits, so far-apart points cannot wrap below the cut-off
    int64_t dx = static_cast<int64_t>(x1) - x2;
    int64_t dy = static_cast<int64_t>(y1) - y2;
    if (std::llabs(dx) > 30000 || std::llabs(dy) > 30000) return 999999;
    // Both deltas are at most 30000, so the sum (at most 1 800 000 000) fits 32 bits.
    int32_t sum = static_cast<int32_t>(dx * dx) + static_cast<int32_t>(dy * dy);
    return Round(std::sqrt(static_cast<double>(sum)));
}

int32_t AngleDiff(int32_t a, int32_t b)
{
    int32_t d = std::min(360 - a + b, 360 - b + a);
    return std::min(d, std::abs(a - b));
}

int32_t AngleToFrame(int32_t frameCount, double angle)
{
    if (frameCount == 0) return 0;
    if (angle == 0 || angle == 360) return 0;
    int32_t k = Trunc(angle / (360.0 / frameCount));
    if (k >= frameCount && k > 0) return 0;
    return k;
}

TCourse StartCourse(const TCourse& course, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    TCourse c = course;
    c.StartX = x1;
    c.StartY = y1;
    c.CurX = x1;
    c.CurY = y1;
    c.DestX = x2;
    c.DestY = y2;
    c.DeltaX = static_cast<double>(x2) - x1;
    c.DeltaY = static_cast<double>(y2) - y1;
    if (c.Mode != cmFixed) c.Bearing = VectorDirection(c.DeltaX, c.DeltaY);
    if (c.Spread > 0) {
        int32_t side = Random(2);
        // kept: the spread bearing is not brought back into [0, 2 pi)
        if (side == 0) c.Bearing += Random(c.Spread) * 0.001;
        else if (side == 1) c.Bearing -= Random(c.Spread) * 0.001;
    }
    c.DirCos = Cos(c.Bearing);
    c.DirSin = Sin(c.Bearing);
    c.Remaining = PointDistance(x1, y1, x2, y2);
    c.Travelled = 0;
    return c;
}

TCourse AdvanceCourse(const TCourse& course, int32_t moveCount, TPoint target)
{
    if (course.Travelled == kCourseHalted || course.Travelled == kCourseArrived) return course;
    TCourse c = course;
    double step = moveCount * c.Speed;
    c.Travelled += Round(step);

    if (MovesAlongBearing(c.Mode)) {
        c.Dir = c.Bearing;
    } else if (c.Mode == cmHoming) {
        c.DeltaX = static_cast<double>(target.X) - c.CurX;
        c.DeltaY = static_cast<double>(target.Y) - c.CurY;
        c.Bearing = VectorDirection(c.DeltaX, c.DeltaY) - c.Dir;
        if (c.Bearing < 0) c.Bearing += kTwoPi;
        // kept: the whole turn rate is applied, so a homing object weaves about its line
        if (c.Bearing != 0) c.Dir += c.Bearing <= kPi ? c.TurnRate : kTwoPi - c.TurnRate;
        if (c.Dir >= kTwoPi) c.Dir -= kTwoPi;
    }

    // mended: the new point is formed in 64 bits and kept to the 32-bit range, so an object near
    // the end of the range stops at it instead of overflowing
    int64_t nx64 = c.CurX, ny64 = c.CurY;
    if (MovesAlongBearing(c.Mode)) {
        // Measured from the start point each time, so rounding does not pile up.
        nx64 = int64_t{c.StartX} + Round(c.Travelled * c.DirCos);
        ny64 = int64_t{c.StartY} + Round(c.Travelled * c.DirSin);
    } else if (c.Mode == cmHoming) {
        nx64 = int64_t{c.CurX} + Round(Cos(c.Dir) * step);
        ny64 = int64_t{c.CurY} + Round(Sin(c.Dir) * step);
    }
    const int32_t nx = static_cast<int32_t>(std::clamp<int64_t>(nx64, INT32_MIN, INT32_MAX));
    const int32_t ny = static_cast<int32_t>(std::clamp<int64_t>(ny64, INT32_MIN, INT32_MAX));

    c.DirDeg = c.Dir * 180 / kPi;
    c.BearingDeg = c.Bearing * 180 / kPi;

    if (c.Mode == cmArrive) {
        int32_t left = PointDistance(nx, ny, c.DestX, c.DestY);
        if (left > course.Remaining) {   // the step has passed the destination: stop on it
            c.Travelled = kCourseArrived;
            c.CurX = c.DestX;
            c.CurY = c.DestY;
            c.Remaining = 0;
        } else {
            c.CurX = nx;
            c.CurY = ny;
            c.Remaining = left;
        }
    } else {
        c.CurX = nx;
        c.CurY = ny;
    }
    return c;
}
