// The HUD texts, the sight marker, the radar and the wide map.
#include <algorithm>
#include <charconv>

#include "DDUtls/DDUtls.h"
#include "Main/MainForm.h"
#include "Main/MainRules.h"
#include "Main/MainTexts.h"
#include "SpriteClasses/PixelMath.h"
#include "SpriteClasses/Player.h"

namespace {

void AppendInt(std::string& s, int64_t v)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, v);
    s.append(digits, result.ptr);
}

// A dot far off the screen is not drawn (it could not show, and the pen works near the picture).
bool NearScreen(const TPoint& p) { return p.X > -64 && p.X < 704 && p.Y > -64 && p.Y < 544; }

const TFontSpec& HudFont()
{
    static const TFontSpec font{MainTexts().FormFace, 12};
    return font;
}

}  // namespace

void TMainForm::DrawWideMapPicture()
{
    DXDraw.BackBuffer().Draw(460, 10, ImageList.Find("widemap"), 0);
}

void TMainForm::DrawHud()
{
    TSurface& canvas = DXDraw.BackBuffer();
    const TMainTexts& t = MainTexts();
    const TPlayer& p = *PlayerSprite;
    const TFontSpec& font = HudFont();

    std::string* s = HudText;
    s[0].assign(ShownText(t.HudHp));
    AppendInt(s[0], p.HitPoints);
    s[1].assign(ShownText(t.HudSpeed));
    AppendInt(s[1], HudPercent(p.Throttle));
    s[1] += '%';
    s[2].assign(ShownText(t.HudEvade));
    AppendInt(s[2], HudPercentOf(p.EvadeTime, 5000));
    s[2] += '%';
    s[3].assign(ShownText(t.HudGuns));
    // The gun table is released when the aircraft is destroyed; an evade afterwards must not read it.
    AppendInt(s[3], p.Guns ? p.Guns->GunAmmo[0] : 0);
    s[3] += ',';
    AppendInt(s[3], p.Guns ? p.Guns->GunAmmo[1] : 0);
    s[4].assign(ShownText(t.HudBombs));
    AppendInt(s[4], p.Bombs);
    s[4] += ShownText(t.HudRockets);
    AppendInt(s[4], p.Rockets);
    for (int i = 0; i < 5; ++i) ScreenText(canvas, 10, 10 + 20 * i, s[i], font);
    s[5].assign(ShownText(t.HudScore));
    AppendInt(s[5], Score);
    ScreenText(canvas, 320 - canvas.TextWidth(s[5], font) / 2, 0, s[5], font);

    static const TFontSpec sightFont{MainTexts().FormFace, 10};
    const int w = canvas.TextWidth("X", sightFont);
    // mended: the sight of an aircraft at the end of the range overflowed its text position
    ScreenText(canvas, ClampToInt32(int64_t{p.SightX} - w / 2), ClampToInt32(int64_t{p.SightY} - w / 2), "X", sightFont);

    if (WideMapVisible) {
        static const TPoint frame[4] = {{460, 10}, {610, 10}, {610, 160}, {460, 160}};
        canvas.PolygonOutline(frame, 4, 1, ColorAqua);
        const TPoint dot = WideMapDot(p.X, p.Y);
        if (NearScreen(dot)) canvas.Dot(dot.X, dot.Y, 2, ColorAqua);
    }

    canvas.EllipseOutline(10, 320, 160, 470, 1, ColorAqua);
    canvas.Dot(85, 395, 2, ColorAqua);
}

void TMainForm::DrawUnitMarks(const TSprite& unit, bool isFighter, bool isEnemy, int32_t centerX, int32_t centerY)
{
    TSurface& canvas = DXDraw.BackBuffer();
    const TPlayer& p = *PlayerSprite;
    const uint8_t color = isFighter ? (isEnemy ? ColorRed : ColorLime) : ColorYellow;
    if (RadarVisible(p.CenterX, p.CenterY, p.Heading, centerX, centerY)) {
        const TPoint dot = RadarDot(p.CenterX, p.CenterY, centerX, centerY);
        canvas.Dot(dot.X, dot.Y, 2, color);
    }
    if (WideMapVisible) {
        const TPoint dot = WideMapDot(unit.X, unit.Y);
        if (NearScreen(dot)) canvas.Dot(dot.X, dot.Y, 2, color);
    }
}
