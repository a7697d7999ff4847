// The search that fighters and units of the player's side make for enemies around them.
#pragma once

#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/PixelMath.h"

// Every visible enemy fighter or unit whose bounds meet the searcher's bounds grown by 500 pixels,
// in list order: a fighter on its route turns to attack the searcher, a unit on watch is alerted to
// it, and then the enemy is offered to the searcher (which takes the first it can).
template <class TOffer>
void SearchEnemiesAround(TSprite& searcher, TOffer offer)
{
    const TRect64 box = Grown(searcher.BoundsRect(), 500);   // mended: 64 bits, the box may reach past the 32-bit range
    TSpriteEngine& engine = *searcher.Engine;
    for (int32_t i = 0; i < engine.AllCount(); ++i) {
        TSprite* s = engine.Items(i);
        // The box test first: it is far cheaper than asking the class of every shot and puff.
        if (!s->Visible || !RectsOverlap64(box, Widen(s->BoundsRect()))) continue;
        if (auto f = dynamic_cast<TFighter*>(s)) {
            if (f->IsEnemy == 0) continue;
            if (f->State == 11) {
                f->Target = &searcher;
                f->State = 20;
            }
            offer(s);
        } else if (auto n = dynamic_cast<TnoFighter*>(s)) {
            if (n->IsEnemy == 0) continue;
            if (n->AlertState == 0) {
                n->Target = &searcher;
                n->AlertState = 1;
            }
            offer(s);
        }
    }
}
