// Small pieces every game sprite class shares.
#include "SpriteClasses/GameSprite.h"

TMissionHost& MissionOf(const TSprite& sprite)
{
    // The mission (the main form) owns the one sprite engine that game sprites live in.
    return static_cast<TMissionHost&>(*sprite.Engine->GetOwner());
}

bool RectsOverlap(const TRect& a, const TRect& b)
{
    // kept: a corner test, so two rectangles crossing like a plus sign do not overlap
    return PtInRect(a, b.Left, b.Top) || PtInRect(a, b.Right, b.Bottom) ||
           PtInRect(a, b.Right, b.Top) || PtInRect(a, b.Left, b.Bottom) ||
           PtInRect(b, a.Left, a.Top) || PtInRect(b, a.Right, a.Bottom) ||
           PtInRect(b, a.Right, a.Top) || PtInRect(b, a.Left, a.Bottom);
}

void CentreOn(TSprite& sprite, const TSprite& s)
{
    sprite.X = s.X + s.Width / 2 - sprite.Width / 2;
    sprite.Y = s.Y + s.Height / 2 - sprite.Height / 2;
}

TRect MapRect(const TSprite& sprite)
{
    return Bounds(Round(sprite.X), Round(sprite.Y), sprite.Width, sprite.Height);
}
