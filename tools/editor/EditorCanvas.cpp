/*
 * Paints one frame of the mission map into an ImGui draw list and parses the text list of named
 * places shown on it. DrawMission takes the mission from the canvas input's model, sends map
 * positions through the camera to get screen positions, and asks the picture source for textures.
 * It paints back to front, so the order of its blocks decides what covers what: ground, grid,
 * place names, triggers, routes, units, then the player's start. Selection is matched by section
 * name throughout. The route order functions turn an order code into the pieces of text that label
 * a waypoint.
 */
#include "EditorCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

// Side of one square ground chip in map units. With 30 chips each way the map spans 0 to 9000 on
// both axes.
constexpr int kChip = 300;
constexpr int kChips = 30;
// The play area reaches one chip beyond the map on every side: 0 - 300 and 9000 + 300.
constexpr int kPlayLow = -300, kPlayHigh = 9300;

const ImU32 kEnemy = IM_COL32(230, 60, 50, 255);
const ImU32 kFriend = IM_COL32(70, 150, 255, 255);
const ImU32 kSelected = IM_COL32(255, 230, 60, 255);
const ImU32 kTrigger = IM_COL32(255, 200, 40, 200);
const ImU32 kSpawner = IM_COL32(200, 90, 255, 255);
const ImU32 kGrid = IM_COL32(0, 0, 0, 50);
const ImU32 kEdge = IM_COL32(255, 255, 255, 160);
const ImU32 kPlace = IM_COL32(255, 255, 255, 220);
const ImU32 kProblem = IM_COL32(255, 0, 255, 255);

// Tolerates a null Selection, which counts as nothing selected.
bool Selected(const TCanvasInput& in, const std::string& section)
{
    return in.Selection && std::find(in.Selection->begin(), in.Selection->end(), section) != in.Selection->end();
}

// A unit's drawn heading: guns face EX_VAL1; what moves faces its first point.
int HeadingOf(const TEditorItem& item)
{
    if (item.KindCode == ukTaikuMG || item.KindCode == uk155mm) return item.Facing;
    // Only the first point that isn't a start-over order decides the heading; one lying exactly on
    // the unit gives no direction, so the result is 0.
    for (const TRoutePoint& p : item.Route)
        if (p.Order != roStartOver) {
            if (p.X == item.X && p.Y == item.Y) break;
            // Degrees from +X towards +Y, and Y grows southwards. A point 100 right and 100 up
            // gives atan2(-100, 100) = -45, which becomes 315, north-east.
            double a = std::atan2(double(p.Y - item.Y), double(p.X - item.X)) * 180 / 3.14159265358979;
            if (a < 0) a += 360;
            // The modulo matters after rounding: 359.7 rounds to 360 and must come back as 0.
            return int(a + 0.5) % 360;
        }
    return 0;
}

// Draws the string twice, a dark copy one pixel down and right first, so that light text stays
// readable on any ground.
void Text(ImDrawList& d, ImVec2 at, ImU32 color, const char* text)
{
    d.AddText(ImVec2(at.x + 1, at.y + 1), IM_COL32(0, 0, 0, 200), text);
    d.AddText(at, color, text);
}

// Walks the waypoints in order, joining each to the previous one, starting from the unit's own
// place. A start-over order ends the walk, so points after it are not drawn.
void DrawRoute(ImDrawList& d, const TCamera& cam, const TEditorItem& item, ImU32 color, bool selected, const TEditorTexts* texts)
{
    ImVec2 from = cam.ToScreen(item.X + 0.0, item.Y + 0.0);
    const float thickness = selected ? 2.5f : 1.5f;
    for (size_t i = 0; i < item.Route.size(); ++i) {
        const TRoutePoint& p = item.Route[i];
        if (p.Order == roStartOver) {
            // Back to the first point.
            if (!item.Route.empty() && i > 0) {
                const ImVec2 first = cam.ToScreen(item.Route[0].X, item.Route[0].Y);
                // Replaces the alpha byte with 0x80, so the return leg is a half-transparent,
                // thinner line than the legs of the route.
                d.AddLine(from, first, (color & 0x00FFFFFF) | 0x80000000, 1.0f);
            }
            break;
        }
        const ImVec2 to = cam.ToScreen(p.X, p.Y);
        d.AddLine(from, to, color, thickness);
        d.AddCircleFilled(to, selected ? 7.0f : 5.0f, color);
        char label[96];     // a size_t in decimal, the mark and the longest word
        const char* word = RouteOrderWord(p.Order);
        // Waypoints are numbered from 1, so a stop as third point reads "3 ■" plus its word. An
        // empty word skips the translation lookup, and without texts the Japanese word is shown as
        // it is.
        std::snprintf(label, sizeof label, "%zu%s%s", i + 1, RouteOrderMark(p.Order), *word && texts ? (*texts)(word) : word);
        Text(d, ImVec2(to.x + 6, to.y - 7), IM_COL32_WHITE, label);
        from = to;
    }
}

}  // namespace

// Marks start with a space to part them from the waypoint number. The bombing orders have just
// that space, because their word alone tells them apart.
const char* RouteOrderMark(int order)
{
    switch (order) {
    case roStartOver: return " ↺";   // a mark, the same in every language: not shown
    case roGo: return "";
    case roFailMission: return " ✖";   // a mark, the same in every language: not shown
    case roStartBombing: return " ";
    case roStopBombing: return " ";
    case roStop: return " ■";   // a mark, the same in every language: not shown
    case roMessage: return " ✉";   // a mark, the same in every language: not shown
    case roBlowUp: return " ✸";   // a mark, the same in every language: not shown
    default: return " ?";
    }
}

// The Japanese word doubles as the key DrawRoute hands to the translation texts, so changing one
// here means changing its entry there. Orders without a word return an empty string, never null.
const char* RouteOrderWord(int order)
{
    switch (order) {
    case roFailMission: return "失敗";
    case roStartBombing: return "爆撃開始";
    case roStopBombing: return "爆撃終了";
    case roStop: return "停止";
    case roBlowUp: return "自爆";
    default: return "";
    }
}

// The leading digits are plain text, not computed from the order, so they must be kept in step by
// hand.
const char* RouteOrderName(int order)
{
    switch (order) {
    case roStartOver: return "0 最初から";
    case roGo: return "1 移動";
    case roFailMission: return "2 ここで任務失敗";
    case roStartBombing: return "3 爆撃開始";
    case roStopBombing: return "4 爆撃終了";
    case roStop: return "5 停止";
    case roMessage: return "6 メッセージ";
    case roBlowUp: return "7 自爆";
    default: return "?";
    }
}

// Each line holds a name without spaces, then points as x,y separated by blanks, then an optional
// # comment.
std::vector<TPlace> ReadPlaces(const std::string& text)
{
    std::vector<TPlace> places;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        std::string comment = hash == std::string::npos ? "" : line.substr(hash + 1);
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        TPlace place;
        // Blank lines and lines with only a comment have no first word and are skipped.
        if (!(words >> place.Name)) continue;
        std::string point;
        while (words >> point) {
            int x = 0, y = 0;
            // A word that doesn't begin with two integers around a comma is ignored, and the rest
            // of the line is still read.
            if (std::sscanf(point.c_str(), "%d,%d", &x, &y) == 2) place.Points.push_back(ImVec2(float(x), float(y)));
        }
        // The Japanese name a comment gives ("ナンカ橋: ...") is what a player knows the place by.
        const size_t colon = comment.find(':');
        std::string shown = colon == std::string::npos ? "" : comment.substr(0, colon);
        while (!shown.empty() && shown.front() == ' ') shown.erase(0, 1);
        // A first byte of 0x80 or more means non-ASCII text in UTF-8, so a comment such as "note:
        // ..." doesn't replace the name.
        if (!shown.empty() && static_cast<unsigned char>(shown[0]) >= 0x80) place.Name = shown;
        // Places without a point are dropped; DrawMission relies on this when it reads Points[0]
        // unchecked.
        if (!place.Points.empty()) places.push_back(std::move(place));
    }
    return places;
}

void DrawMission(ImDrawList& d, const TCamera& cam, const TCanvasInput& in, const TPictureSource& pictures)
{
    const TEditorModel& model = *in.Model;
    const TEditorMission& m = model.Mission();
    const ImVec2 mapLow = cam.ToScreen(0, 0), mapHigh = cam.ToScreen(kChip * kChips, kChip * kChips);

    // The ground: one low-resolution picture from afar, the chips themselves up close.
    const TFrameImage ground = pictures.Ground();
    // Without a tile map the ground picture is used at every zoom.
    const bool chips = cam.Zoom >= 0.4 && in.TileMap;
    if (!chips && ground.Texture) d.AddImage(ground.Texture, mapLow, mapHigh, ground.Uv0, ground.Uv1);
    if (chips) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        cam.ToMap(cam.Origin, x0, y0);
        cam.ToMap(ImVec2(cam.Origin.x + cam.Size.x, cam.Origin.y + cam.Size.y), x1, y1);
        // Visits only the chips in view, clamped to the map. A view from x = 750 to 1900 covers
        // columns 2 to 6.
        for (int cx = std::max(0, x0 / kChip); cx <= std::min(kChips - 1, x1 / kChip); ++cx)
            for (int cy = std::max(0, y0 / kChip); cy <= std::min(kChips - 1, y1 / kChip); ++cy) {
                // The tile map is stored column by column: column 2, row 5 is entry 65. It must
                // hold all 900 entries.
                const TFrameImage chip = pictures.Chip(in.TileMap[cx * kChips + cy]);
                if (!chip.Texture) continue;
                d.AddImage(chip.Texture, cam.ToScreen(cx * kChip, cy * kChip), cam.ToScreen((cx + 1) * kChip, (cy + 1) * kChip),
                           chip.Uv0, chip.Uv1);
            }
    }
    if (in.Grid)
        for (int i = 0; i <= kChips; ++i) {
            d.AddLine(cam.ToScreen(i * kChip, 0), cam.ToScreen(i * kChip, kChip * kChips), kGrid);
            d.AddLine(cam.ToScreen(0, i * kChip), cam.ToScreen(kChip * kChips, i * kChip), kGrid);
        }
    d.AddRect(cam.ToScreen(kPlayLow, kPlayLow), cam.ToScreen(kPlayHigh, kPlayHigh), kEdge, 0, 0, 1.5f);
    if (in.Names && in.Places)
        for (const TPlace& p : *in.Places) {
            const ImVec2 at = cam.ToScreen(p.Points[0].x, p.Points[0].y);
            d.AddCircleFilled(at, 2.5f, kPlace);
            Text(d, ImVec2(at.x + 4, at.y - 6), kPlace, in.Texts ? (*in.Texts)(p.Name.c_str()) : p.Name.c_str());
        }

    // Trigger areas under everything that moves.
    for (const TEditorItem& item : m.Items) {
        if (item.Kind != TEditorItem::Trigger) continue;
        const bool selected = Selected(in, item.Section);
        const ImVec2 a = cam.ToScreen(item.X, item.Y), b = cam.ToScreen(item.X + item.Width, item.Y + item.Height);
        d.AddRectFilled(a, b, IM_COL32(255, 200, 40, 40));
        d.AddRect(a, b, selected ? kSelected : kTrigger, 0, 0, selected ? 3.0f : 1.5f);
        Text(d, ImVec2(a.x + 3, a.y + 2), IM_COL32_WHITE, item.Message.c_str());
    }
    // Routes, then the units on top of them.
    for (const TEditorItem& item : m.Items) {
        if (item.Kind == TEditorItem::Trigger) continue;
        const bool selected = Selected(in, item.Section);
        // The mask binds tighter than the ?:, so it lowers alpha to 192 for side colours only; a
        // selected route stays opaque.
        DrawRoute(d, cam, item, selected ? kSelected : (item.Enemy ? kEnemy : kFriend) & 0xC0FFFFFF, selected, in.Texts);
    }
    // A separate pass, so that no unit's route crosses over another unit's picture.
    for (const TEditorItem& item : m.Items) {
        if (item.Kind == TEditorItem::Trigger) continue;
        const bool selected = Selected(in, item.Section);
        const ImU32 side = item.Enemy ? kEnemy : kFriend;
        const ImVec2 at = cam.ToScreen(item.X, item.Y);
        const TFrameImage picture = pictures.Unit(item.Keyword, HeadingOf(item));
        // A unit stands with its picture's top-left corner at its place, as in the game.
        if (picture.Texture) {
            const ImVec2 far = cam.ToScreen(item.X + picture.Width, item.Y + picture.Height);
            d.AddImage(picture.Texture, at, far, picture.Uv0, picture.Uv1);
        }
        // The ring scales with the picture but never drops below 6 pixels, so units stay visible
        // from afar. A 40 by 30 picture at zoom 0.5 gives 40 * 0.5 * 0.6 = 12.
        const float radius = std::max(6.0f, float(std::max(picture.Width, picture.Height) * cam.Zoom * 0.6f));
        const ImVec2 centre = picture.Texture ? cam.ToScreen(item.X + picture.Width / 2, item.Y + picture.Height / 2) : at;
        if (item.Kind == TEditorItem::Spawner) {
            // Spawners get a diamond instead of a ring, with the keyword and limit beside it.
            const ImVec2 p[4] = {ImVec2(centre.x, centre.y - radius), ImVec2(centre.x + radius, centre.y),
                                 ImVec2(centre.x, centre.y + radius), ImVec2(centre.x - radius, centre.y)};
            d.AddPolyline(p, 4, selected ? kSelected : kSpawner, ImDrawFlags_Closed, 2.0f);
            char label[64];
            std::snprintf(label, sizeof label, "%s ≤%d", item.Keyword.c_str(), item.Limit);   // the same in every language: not shown
            Text(d, ImVec2(centre.x + radius + 2, centre.y - 7), kSpawner, label);
        } else {
            d.AddCircle(centre, radius, selected ? kSelected : side, 0, selected ? 3.0f : 2.0f);
            if (item.Goal) d.AddCircle(centre, radius + 3, side, 0, 1.0f);
        }
        // ProblemLine counts from 1, and 0 or less means no problem. The size check keeps the
        // index within the document; every unit whose section owns that line gets the outer ring.
        if (in.ProblemLine > 0 && model.Document().Lines().size() >= size_t(in.ProblemLine) &&
            model.Document().Lines()[size_t(in.ProblemLine - 1)].Section == item.Section)
            d.AddCircle(centre, radius + 7, kProblem, 0, 2.5f);
        // Names are hidden at zoom 0.15 and below to avoid clutter, except for units without a
        // picture, which would otherwise be a bare outline.
        if (!picture.Texture || cam.Zoom > 0.15) Text(d, ImVec2(centre.x + radius, centre.y + radius * 0.3f), side, item.Section.c_str());
    }
    // The player's start (the aircraft heads north-east at take-off).
    const TFrameImage me = pictures.Unit("WM_HAYABUSA", 315);
    const ImVec2 start = cam.ToScreen(m.StartX, m.StartY);
    if (me.Texture) d.AddImage(me.Texture, start, cam.ToScreen(m.StartX + me.Width, m.StartY + me.Height), me.Uv0, me.Uv1);
    // The start has no item of its own; it counts as selected when the GENERAL section is.
    const bool startSelected = Selected(in, "GENERAL");
    d.AddCircle(me.Texture ? cam.ToScreen(m.StartX + me.Width / 2, m.StartY + me.Height / 2) : start, 10,
                startSelected ? kSelected : IM_COL32(120, 255, 120, 255), 0, 2.5f);
    Text(d, ImVec2(start.x + 12, start.y - 16), IM_COL32(120, 255, 120, 255), "START");
}
