// Small pieces every game sprite class shares.
#include "SpriteClasses/GameSprite.h"

#include "Main/MainForm.h"

TMainForm& FormOf(const TSprite& sprite)
{
    // The main form is the owner of the one sprite engine (set by its constructor).
    return static_cast<TMainForm&>(*sprite.Engine->GetOwner());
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
