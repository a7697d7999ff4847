// Conventions shared by the game's sprite classes.
#pragma once

#include "DDUtls/DDUtls.h"
#include "platform/SpriteEngine.h"

class TMainForm;

// The main form that owns the sprite's engine.
TMainForm& FormOf(const TSprite& sprite);

// True when any corner of B lies in A or any corner of A lies in B (in this order). Two rectangles
// that cross without holding a corner of each other (a plus sign) do not overlap by this test.
bool RectsOverlap(const TRect& a, const TRect& b);

// A rectangle grown by n pixels on every side.
inline TRect Inflate(const TRect& r, int32_t n) { return TRect{r.Left - n, r.Top - n, r.Right + n, r.Bottom + n}; }

// Places sprite so that it is centred on s (integer halves toward zero).
void CentreOn(TSprite& sprite, const TSprite& s);

// The rectangle (X rounded, Y rounded, Width, Height) in map pixels.
TRect MapRect(const TSprite& sprite);
