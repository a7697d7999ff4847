// Plane geometry shared by every moving object: directions, distances, frames for headings,
// and the movement record TCourse.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/Types.h"

// Halves to even (the default floating-point rounding mode).
inline int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
inline int32_t Trunc(double v) { return static_cast<int32_t>(v); }

// The shared generator: seed := seed * 134775813 + 1 (mod 2^32); Random(n) = (seed * n) >> 32.
int32_t Random(int32_t n);           // 0..n-1; 0 for n <= 0 (the seed still steps, as Borland's does)
void Randomize();                    // seeds from the clock
// The clock Randomize reads (milliseconds); the main form sets its back end's tick count, so a
// headless run is repeatable. Without one (or with an empty function) the steady clock is used.
void SetRandomizeClock(std::function<uint32_t()> tick);
void SetRandSeed(uint32_t seed);
uint32_t RandSeed();

enum TCourseMode : uint8_t { cmFixed = 0, cmArrive = 1, cmPass = 2, cmHoming = 3 };

// Travelled below 0: the course is halted (AdvanceCourse leaves it) or has arrived (cmArrive).
constexpr int32_t kCourseHalted = -2;
constexpr int32_t kCourseArrived = -1;

struct TCourse {
    int32_t Travelled = 0;      // whole pixels since the start point, or kCourseHalted, kCourseArrived
    double DirCos = 0;
    double DirSin = 0;
    int32_t DestX = 0, DestY = 0;
    int32_t StartX = 0, StartY = 0;
    int32_t Remaining = 0;
    int32_t CurX = 0, CurY = 0;
    int32_t Spread = 0;
    double Dir = 0;
    double Bearing = 0;
    double DirDeg = 0;
    double BearingDeg = 0;
    double DeltaX = 0, DeltaY = 0;
    double Speed = 0;
    uint8_t Mode = cmFixed;
    double TurnRate = 0;
};

double VectorDirection(double dx, double dy);    // rule 1, radians in [0, 2pi)
int32_t PointAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t AngleDiff(int32_t a, int32_t b);
int32_t AngleToFrame(int32_t frameCount, double angle);
TCourse StartCourse(const TCourse& course, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
TCourse AdvanceCourse(const TCourse& course, int32_t moveCount, TPoint target);
