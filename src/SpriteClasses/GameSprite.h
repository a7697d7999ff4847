// Conventions shared by the game's sprite classes.
#pragma once

#include <cstdint>
#include <optional>

#include "DDUtls/DDUtls.h"
#include "SpriteClasses/MissionHost.h"
#include "platform/SpriteEngine.h"

// An image sprite of the game that others may aim at, trail smoke from or take a side from.
class TGameSprite : public TImageSprite {
public:
    // Its collision handler moves no sprite but the two of the hit (and the ones it makes).
    explicit TGameSprite(TSpriteEngine* engine) : TImageSprite(engine) { CollisionMovesOthers = false; }
    // The course it moves on; null for a sprite that has none to offer.
    virtual const TCourse* MovingCourse() const { return nullptr; }
    // Its side (0 the player's, anything else the enemy's); none for a sprite without one.
    virtual std::optional<uint8_t> Side() const { return std::nullopt; }
};

// True when any corner of B lies in A or any corner of A lies in B (in this order). Two rectangles
// that cross without holding a corner of each other (a plus sign) do not overlap by this test.
bool RectsOverlap(const TRect& a, const TRect& b);

// A rectangle grown by n pixels on every side.
inline TRect Inflate(const TRect& r, int32_t n) { return TRect{r.Left - n, r.Top - n, r.Right + n, r.Bottom + n}; }

// Places sprite so that it is centred on s (integer halves toward zero).
void CentreOn(TSprite& sprite, const TSprite& s);

// The rectangle (X rounded, Y rounded, Width, Height) in map pixels.
TRect MapRect(const TSprite& sprite);
