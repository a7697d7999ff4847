// TMojiSprite: a line of text drawn straight onto the screen (the end-of-mission texts).
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/MissionHost.h"

namespace {

const TFontSpec& MojiFont()
{
    static const TFontSpec font{Sjis(u8"ＭＳ 明朝"), 20};   // not shown: a font name
    return font;
}

// The text in the player's language (an engine without the form shows it as written).
const std::string& ShownText(const TSpriteEngine& engine, const std::string& text)
{
    if (auto* mission = dynamic_cast<const TMissionHost*>(engine.GetOwner())) return mission->ShownText(text);
    return text;
}

// The palette the engine's surface is shown through: the display's current palette.
const TPalette* ShownPalette(const TSpriteEngine& engine)
{
    if (auto* mission = dynamic_cast<const TMissionHost*>(engine.GetOwner())) return &mission->ShownPalette();
    if (engine.ImageList()) return &engine.ImageList()->Palette();   // an engine without the form (tools)
    return nullptr;
}

}   // namespace

TMojiSprite::TMojiSprite(TSpriteEngine* engine) : TSprite(engine)
{
    Width = 0;
    Height = 0;
    SetZ(500);
    Collisioned = false;
}

// Every style moves and draws as style -1, the only style the game gives.
void TMojiSprite::DoMove(int32_t moveCount)
{
    if (X > 640 || Y > 480 || X + 50 < 0 || Y + 50 < 0) Dead();
}

void TMojiSprite::DoDraw()
{
    TSurface* surface = Engine->Surface();
    const TPalette* palette = ShownPalette(*Engine);
    if (!surface || !surface->TextRenderer() || !palette) return;
    // Looked up at every draw, as the canvas maps the colour into the palette in force.
    const uint8_t white = palette->NearestIndex(TRGB{255, 255, 255});
    const std::string& shown = ShownText(*Engine, Text);
    X = 320 - surface->TextWidth(shown, MojiFont()) / 2;
    surface->TextRect(TRect{0, 0, 640, 480}, Round(X), Round(Y), shown, MojiFont(), white);
}
