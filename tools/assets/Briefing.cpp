/*
 * Turns a text file of marks and a map's ground data into briefing pictures for the asset archive.
 * ReadBriefings parses the file into pictures with their marks, and BaseMap paints the terrain
 * once. AddBriefingImages then copies that base for each picture and language, draws names and
 * marks over it, and lets ToImage convert the result to palette indexes. Mark coordinates stay in
 * map pixels until DrawMark and DrawName scale them. All line work goes through Stroke and all
 * overlay pixels through Blend, which clips.
 */
#include "Briefing.h"

#include <fstream>
#include <map>
#include <sstream>

#include "Model.h"
#include "platform/Text.h"
#include "platform/TextRenderer.h"
#include "platform/Translation.h"
#include "platform/Types.h"

namespace assets {

namespace {

// A chip is 10 picture pixels wide, so it spans 300 map pixels; a mark at map x 4500 lands on
// picture x 150.
constexpr float kScale = 1.0f / 30;   // picture pixels per map pixel

// Which fields are filled depends on Kind: name and label carry one point and Text, the others
// carry Side and Points, and only a circle sets Radius. Points and Radius are in map pixels.
struct TMark {
    std::string Kind;     // name, arrow, circle, goal, label
    std::string Side;     // enemy, friend, own
    std::vector<V2> Points;
    float Radius = 0;
    std::string Text;     // UTF-8
};

struct TPicture {
    std::string Name;
    std::vector<TMark> Marks;
};

// Reads a word such as "4500,3000". The where prefix names the file and line, so a bad entry can
// be found from the message alone.
V2 ParsePoint(const std::string& word, const std::string& where)
{
    const size_t comma = word.find(',');
    if (comma == std::string::npos) throw EGameError(where + ": a point is written x,y");
    try {
        return {std::stof(word.substr(0, comma)), std::stof(word.substr(comma + 1))};
    } catch (const std::exception&) {
        // stof throws its own exceptions for an empty or out-of-range number; they are turned into
        // EGameError so the caller sees one error type with the position.
        throw EGameError(where + ": a point is written x,y");
    }
}

// Line-based parser: "[name]" opens a picture and each later mark line is added to the last one
// opened. Any malformed line throws, so no partial list is returned.
std::vector<TPicture> ReadBriefings(const std::string& path)
{
    std::ifstream f(path);
    if (!f) throw EGameError(path + ": cannot open the briefing marks");
    std::vector<TPicture> out;
    std::string line;
    int lineNo = 0;
    while (std::getline(f, line)) {
        ++lineNo;
        const std::string where = path + ":" + std::to_string(lineNo);
        // Files with Windows line ends leave a '\r' behind. It has to go before the empty test, or
        // a blank line would be taken for an unknown mark.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            if (close == std::string::npos) throw EGameError(where + ": a picture name is written [name]");
            out.push_back({line.substr(1, close - 1), {}});
            continue;
        }
        if (out.empty()) throw EGameError(where + ": a mark before the first [picture]");
        std::istringstream in(line);
        TMark m;
        in >> m.Kind;
        if (m.Kind == "name" || m.Kind == "label") {
            std::string p;
            in >> p;
            m.Points.push_back(ParsePoint(p, where));
            std::getline(in, m.Text);
            // The rest of the line is the name, inner spaces and any '#' included. If it holds
            // nothing but spaces, find_first_not_of gives npos and the erase leaves an empty
            // string.
            m.Text.erase(0, m.Text.find_first_not_of(' '));
        } else if (m.Kind == "arrow" || m.Kind == "circle" || m.Kind == "goal") {
            in >> m.Side;
            if (m.Side != "enemy" && m.Side != "friend" && m.Side != "own") throw EGameError(where + ": side is enemy, friend or own");
            std::string word;
            while (in >> word) {
                // A word starting with '#' begins a trailing comment.
                if (word[0] == '#') break;
                // For a circle, a word without a comma is the radius, so "circle enemy 4500,3000
                // 600" gives one point and radius 600, drawn as 20 picture pixels. For the other
                // kinds such a word fails in ParsePoint.
                if (word.find(',') == std::string::npos && m.Kind == "circle") m.Radius = std::stof(word);
                else m.Points.push_back(ParsePoint(word, where));
            }
            // DrawMark relies on these counts: it reads the last two points of an arrow and the
            // first point of a circle or goal without checking again.
            if ((m.Kind == "arrow" && m.Points.size() < 2) || (m.Kind != "arrow" && m.Points.size() != 1) ||
                (m.Kind == "circle" && m.Radius <= 0))
                throw EGameError(where + ": wrong points for a " + m.Kind);
        } else {
            throw EGameError(where + ": unknown mark '" + m.Kind + "'");
        }
        out.back().Marks.push_back(m);
    }
    return out;
}

// Anti-aliased drawing on a full-colour picture.
void Blend(TRgba& p, int x, int y, TColor c, float a)
{
    // Clipping here lets callers draw over the picture's edge, as names and arrow heads near the
    // border do.
    if (x < 0 || y < 0 || x >= p.W || y >= p.H || a <= 0) return;
    p.At(x, y) = Mix(p.At(x, y), c, Clamp01(a));
}

// Draws each segment by measuring the distance from every nearby pixel centre to it. A list of
// fewer than two points draws nothing.
void Stroke(TRgba& p, const std::vector<V2>& pts, float width, TColor c)
{
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const V2 a = pts[k], b = pts[k + 1];
        // Coverage reaches width / 2 + 0.5 from the line, so a margin of width / 2 + 1 keeps the
        // soft edge inside the box.
        const float r = width / 2 + 1;
        const int x0 = int(std::floor(std::min(a.X, b.X) - r)), x1 = int(std::ceil(std::max(a.X, b.X) + r));
        const int y0 = int(std::floor(std::min(a.Y, b.Y) - r)), y1 = int(std::ceil(std::max(a.Y, b.Y) + r));
        // The lower bound avoids dividing by zero when both ends coincide; such a segment becomes
        // a round dot.
        const float dx = b.X - a.X, dy = b.Y - a.Y, len2 = std::max(1e-6f, dx * dx + dy * dy);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                // t is the nearest position along the segment, 0 at a and 1 at b. Clamping it
                // gives the line round ends.
                const float t = Clamp01(((px - a.X) * dx + (py - a.Y) * dy) / len2);
                const float ex = a.X + t * dx - px, ey = a.Y + t * dy - py;
                const float d = std::sqrt(ex * ex + ey * ey);
                // The edge fades over one pixel: with width 2, coverage is 1 up to a distance of
                // 0.5, one half at 1 and zero from 1.5 on.
                const float cov = Clamp01(width / 2 + 0.5f - d);
                if (cov > 0 && x >= 0 && y >= 0 && x < p.W && y < p.H) {
                    // Keep the strongest coverage so joints of a polyline do not darken twice.
                    Blend(p, x, y, c, cov);
                }
            }
    }
}

std::vector<V2> CirclePoints(V2 c, float r)
{
    std::vector<V2> pts;
    // Runs to 48 inclusive, so the last point falls on the first and Stroke, which does not close
    // a path itself, draws a full ring.
    for (int k = 0; k <= 48; ++k) pts.push_back({c.X + r * std::cos(k * 2 * kPi / 48), c.Y + r * std::sin(k * 2 * kPi / 48)});
    return pts;
}

TColor SideColor(const std::string& side)
{
    if (side == "enemy") return Rgb(232, 44, 32);
    if (side == "friend") return Rgb(70, 120, 236);
    return Rgb(250, 214, 40);
}

// Draws a mark twice: a dark casing, then the colour, so it reads on every ground.
void DrawMark(TRgba& p, const TMark& m)
{
    const TColor dark = Rgb(16, 14, 12);
    const TColor col = SideColor(m.Side);
    std::vector<V2> pts;
    for (const V2& v : m.Points) pts.push_back({v.X * kScale, v.Y * kScale});
    if (m.Kind == "arrow") {
        // Stop the line short of the tip and put a solid head on it.
        const V2 tip = pts.back(), from = pts[pts.size() - 2];
        // The lower bound keeps the division finite when the last two points coincide.
        const float dx = tip.X - from.X, dy = tip.Y - from.Y, len = std::max(0.01f, std::hypot(dx, dy));
        const float ux = dx / len, uy = dy / len;
        std::vector<V2> shaft = pts;
        // The shaft ends 6 pixels behind the tip, inside the head, which reaches 9 back. For a tip
        // at (100, 50) pointing right, the shaft stops at (94, 50) and the head's corners are
        // (101.5, 50), (91, 56) and (91, 44).
        shaft.back() = {tip.X - ux * 6, tip.Y - uy * 6};
        const std::vector<V2> head = {{tip.X + ux * 1.5f, tip.Y + uy * 1.5f}, {tip.X - ux * 9 - uy * 6, tip.Y - uy * 9 + ux * 6},
                                      {tip.X - ux * 9 + uy * 6, tip.Y - uy * 9 - ux * 6}};
        Stroke(p, shaft, 5.0f, dark);
        Stroke(p, {head[0], head[1], head[2], head[0]}, 3.0f, dark);
        Stroke(p, shaft, 2.6f, col);
        // The head's far corners lie about 10.8 pixels from the tip, so a box of 12 each way holds
        // it in any direction.
        for (int y = int(tip.Y - 12); y <= int(tip.Y + 12); ++y)
            for (int x = int(tip.X - 12); x <= int(tip.X + 12); ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                auto side = [&](V2 a, V2 b) { return (b.X - a.X) * (py - a.Y) - (b.Y - a.Y) * (px - a.X); };
                const float s0 = side(head[0], head[1]), s1 = side(head[1], head[2]), s2 = side(head[2], head[0]);
                // A pixel is inside when it lies on the same side of all three edges. Both signs
                // are accepted, so the winding of the corners does not matter.
                if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) Blend(p, x, y, col, 1);
            }
    } else if (m.Kind == "circle") {
        const std::vector<V2> c = CirclePoints(pts[0], m.Radius * kScale);
        Stroke(p, c, 4.6f, dark);
        Stroke(p, c, 2.2f, col);
    } else if (m.Kind == "goal") {
        // The goal sign has a fixed radius of 6 picture pixels and is not scaled from the map.
        const std::vector<V2> c = CirclePoints(pts[0], 6);
        Stroke(p, c, 4.2f, dark);
        Stroke(p, c, 2.0f, col);
        Stroke(p, {{pts[0].X - 4, pts[0].Y - 4}, {pts[0].X + 4, pts[0].Y + 4}}, 2.0f, col);
        Stroke(p, {{pts[0].X - 4, pts[0].Y + 4}, {pts[0].X + 4, pts[0].Y - 4}}, 2.0f, col);
    }
}

// A place name: rendered at twice the size and shrunk, for smooth letters, with a dark halo.
void DrawName(TRgba& p, TTextRenderer& text, const TMark& m)
{
    static const TFontSpec font{Sjis(u8"ＭＳ 明朝"), 16};
    const TTextMask& mask = text.Render(font, Utf8ToCp932(m.Text));
    // Rounded up so that an odd last column or row still has a cell: a mask 15 wide gives w = 8.
    const int w = (mask.Width + 1) / 2, h = (mask.Height + 1) / 2;
    std::vector<float> cov(size_t(w) * h, 0);
    // Each cell collects a 2 by 2 block of mask pixels at a quarter each, so a full block reaches
    // 1.
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x)
            if (mask.Pixels[size_t(y) * mask.Width + x]) cov[size_t(y / 2) * w + x / 2] += 0.25f;
    // The point given is the middle of the name's baseline area.
    const int ox = int(m.Points[0].X * kScale) - w / 2, oy = int(m.Points[0].Y * kScale) - h / 2;
    // Starts one pixel outside the name on every side, because the halo takes the strongest
    // coverage among a pixel's neighbours. It is finished before the letters, which would
    // otherwise be darkened by it.
    for (int y = -1; y <= h; ++y)
        for (int x = -1; x <= w; ++x) {
            float halo = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h) halo = std::max(halo, cov[size_t(sy) * w + sx]);
                }
            Blend(p, ox + x, oy + y, Rgb(18, 16, 12), std::min(1.0f, halo * 1.6f) * 0.8f);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Blend(p, ox + x, oy + y, Rgb(240, 232, 200), std::min(1.0f, cov[size_t(y) * w + x] * 1.5f));
}

// The region as a field map: flat tints, hatching, contour lines, roads, rivers and a grid.
TRgba BaseMap(const TMapSource& map, const TGround& ground)
{
    // The order of painting matters from here on: tints, then shading and contours, rivers, roads,
    // and the grid on top.
    TRgba p(kBriefWidth, kBriefHeight);
    std::vector<float> height(300 * 300);
    // TileMap is stored column by column, while the 10 by 10 cells within a chip go row by row.
    // Pixel (137, 42) is chip (13, 4), cell 27.
    auto chipAt = [&](int cx, int cy) -> const TChipPicture& { return ground.Pictures[ground.TileMap[size_t(cx * kMapSize + cy)]]; };
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            const TChipPicture& c = chipAt(x / 10, y / 10);
            const int s = c.Surface10[size_t((y % 10) * 10 + x % 10)];
            height[size_t(y) * 300 + x] = c.Height10[size_t((y % 10) * 10 + x % 10)];
            TColor col;
            switch (s) {
            // Sea hatching: every fourth row has dashes of 4 pixels with gaps of 3, shifted by one
            // pixel from one hatched row to the next.
            case sSea: col = (y % 4 == 0 && (x + y / 4) % 7 < 4) ? Rgb(52, 86, 120) : Rgb(34, 62, 98); break;
            case sSand: col = Rgb(170, 150, 102); break;
            case sVillage: col = Rgb(128, 112, 80); break;
            case sAirfield: col = Rgb(124, 122, 78); break;
            case sScrub: col = ((x * 7 + y * 3) % 11 == 0) ? Rgb(58, 74, 40) : Rgb(86, 100, 58); break;
            case sPaddy: col = ((x + y) % 4 == 0) ? Rgb(78, 104, 72) : Rgb(100, 120, 78); break;
            case sJungle: col = ((x % 4 == 1 && y % 4 == 1) || (x % 4 == 3 && y % 4 == 3)) ? Rgb(30, 50, 28) : Rgb(50, 74, 42); break;
            default: col = Rgb(94, 108, 64); break;
            }
            p.At(x, y) = col;
            p.Alpha(x, y) = 1;
        }
    // Smooth the heights a little and draw contours.
    std::vector<float> hs = height;
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass reads from a copy, so pixels already averaged do not feed into their
        // neighbours. The outermost ring lacks neighbours and keeps its raw heights.
        std::vector<float> t = hs;
        for (int y = 1; y < 299; ++y)
            for (int x = 1; x < 299; ++x) {
                float sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) sum += t[size_t(y + dy) * 300 + x + dx];
                hs[size_t(y) * 300 + x] = sum / 9;
            }
    }
    for (int y = 1; y < 299; ++y)
        for (int x = 1; x < 299; ++x) {
            const float h = hs[size_t(y) * 300 + x];
            const float gx = hs[size_t(y) * 300 + x + 1] - hs[size_t(y) * 300 + x - 1];
            const float gy = hs[size_t(y + 1) * 300 + x] - hs[size_t(y - 1) * 300 + x];
            // Ground rising to the right or downwards gets darker and falling ground lighter: gx +
            // gy = 0.04 gives a factor of 0.9. The clamp keeps steep slopes from losing their
            // tint.
            p.At(x, y) = p.At(x, y) * std::clamp(1 - 2.5f * (gx + gy), 0.7f, 1.3f);
            // Contours lie at every third of a height unit; f is the position between two of them.
            const float level = h * 3, f = level - std::floor(level);
            // The slope of level per pixel: gx and gy span two pixels and level is 3 * h, hence
            // 1.5. Dividing by it turns the gap in level into a distance in pixels, so lines stay
            // about equally thick on gentle and steep ground. The small term prevents division by
            // zero.
            const float g = std::hypot(gx, gy) * 1.5f + 1e-4f;
            // Without the height limit, flat ground at height 0 would sit exactly on a level and
            // be painted solid.
            if (h > 0.12f && std::min(f, 1 - f) / g < 0.6f) p.At(x, y) = Mix(p.At(x, y), Rgb(150, 96, 54), 0.8f);
        }
    // Rivers, roads and the runway, through the chips' edge midpoints.
    auto feature = [&](int cx, int cy, uint8_t mask, float width, TColor c) {
        const V2 mid{cx * 10 + 5.0f, cy * 10 + 5.0f};
        int count = 0;
        for (int d = 0; d < 4; ++d) count += (mask >> d) & 1;
        // Bits 0 to 3 of a mask stand for up, right, down and left, in picture coordinates with y
        // growing downwards.
        static const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
        // Two neighbouring edges make a bend, drawn as a quarter circle. Masks 5 (up and down) and
        // 10 (right and left) are straight and use the spokes below, as do ends and junctions.
        if (count == 2 && mask != 5 && mask != 10) {
            int a = -1, b = -1;
            for (int d = 0; d < 4; ++d)
                if ((mask >> d) & 1) (a < 0 ? a : b) = d;
            const V2 pa{mid.X + dx[a] * 5.0f, mid.Y + dy[a] * 5.0f}, pb{mid.X + dx[b] * 5.0f, mid.Y + dy[b] * 5.0f};
            // The chip corner shared by both edges is the arc's centre, 5 pixels from each edge
            // midpoint, so the arc meets the next chip at the middle of the edge.
            const V2 corner{mid.X + (dx[a] + dx[b]) * 5.0f, mid.Y + (dy[a] + dy[b]) * 5.0f};
            std::vector<V2> arc;
            const float a0 = std::atan2(pa.Y - corner.Y, pa.X - corner.X);
            // The two angles may lie on either side of the wrap at pi, so a1 is moved to take the
            // short way. For mask 6, a0 is -pi/2 and a1 is pi, which becomes -pi: a quarter turn,
            // not three quarters.
            float a1 = std::atan2(pb.Y - corner.Y, pb.X - corner.X);
            while (a1 - a0 > kPi) a1 -= 2 * kPi;
            while (a0 - a1 > kPi) a1 += 2 * kPi;
            for (int k = 0; k <= 8; ++k) {
                const float t = Lerp(a0, a1, k / 8.0f);
                arc.push_back({corner.X + 5 * std::cos(t), corner.Y + 5 * std::sin(t)});
            }
            Stroke(p, arc, width, c);
            return;
        }
        for (int d = 0; d < 4; ++d)
            if ((mask >> d) & 1) Stroke(p, {mid, {mid.X + dx[d] * 5.0f, mid.Y + dy[d] * 5.0f}}, width, c);
    };
    for (int cy = 0; cy < kMapSize; ++cy)
        for (int cx = 0; cx < kMapSize; ++cx) {
            const TChipKey k = KeyOf(map, cx, cy);
            if (k.River && k.Own != '~') feature(cx, cy, k.River, 2.6f, Rgb(84, 140, 196));
        }
    // A second pass over the chips, so that roads lie over all rivers, including those of later
    // chips.
    for (int cy = 0; cy < kMapSize; ++cy)
        for (int cx = 0; cx < kMapSize; ++cx) {
            const TChipKey k = KeyOf(map, cx, cy);
            if (k.Road) {
                feature(cx, cy, k.Road, 3.2f, Rgb(30, 20, 14));
                feature(cx, cy, k.Road, 1.8f, Rgb(214, 92, 52));
            }
            if (k.Own == '-') {
                // Where the bit for left (8) or right (2) is set, the strip runs to the chip's
                // edge to join its neighbour; otherwise it stops 1.5 pixels short.
                const float x0 = (k.Runway & 8) ? cx * 10.0f : cx * 10 + 1.5f, x1 = (k.Runway & 2) ? cx * 10 + 10.0f : cx * 10 + 8.5f;
                Stroke(p, {{x0, cy * 10 + 5.0f}, {x1, cy * 10 + 5.0f}}, 4.0f, Rgb(30, 24, 18));
                Stroke(p, {{x0, cy * 10 + 5.0f}, {x1, cy * 10 + 5.0f}}, 2.4f, Rgb(216, 196, 150));
            }
            if (k.Own == 'v') {
                // Three dots of 2 by 2 pixels, placed from the chip's coordinates and the dot's
                // number.
                for (int j = 0; j < 3; ++j) {
                    const float hx = cx * 10 + 2.5f + 5 * Hash01(uint32_t(cx), uint32_t(cy), uint32_t(j)),
                                hy = cy * 10 + 2.5f + 5 * Hash01(uint32_t(cy), uint32_t(cx), uint32_t(j) + 9);
                    for (int y = int(hy) - 1; y <= int(hy); ++y)
                        for (int x = int(hx) - 1; x <= int(hx); ++x) Blend(p, x, y, Rgb(20, 16, 12), 1);
                }
            }
        }
    // A grid square every three chips (900 map pixels), and the frame.
    for (int y = 0; y < kBriefHeight; ++y)
        for (int x = 0; x < kBriefWidth; ++x) {
            // Rows from 300 down lie below the map and get a flat colour.
            if (y >= 300) {
                p.At(x, y) = Rgb(26, 24, 18);
                continue;
            }
            // Painting only pixels where x + y is even makes the grid dotted, so the ground shows
            // through.
            if ((x % 30 == 0 || y % 30 == 0) && ((x + y) % 2 == 0)) p.At(x, y) = Mix(p.At(x, y), Rgb(16, 16, 12), 0.55f);
            if (x == 0 || y == 0 || x == kBriefWidth - 1 || y == 299) p.At(x, y) = Rgb(20, 18, 14);
        }
    // North arrow.
    Stroke(p, {{288, 24}, {288, 8}}, 3.2f, Rgb(20, 18, 14));
    Stroke(p, {{288, 24}, {288, 10}}, 1.4f, Rgb(236, 228, 196));
    Stroke(p, {{284, 14}, {288, 8}, {292, 14}}, 1.4f, Rgb(236, 228, 196));
    return p;
}

TArchiveImage ToImage(const std::string& name, const TRgba& p, const TQuantizer& q)
{
    TArchiveImage img = MakeImage(name, p.W, p.H, 0, 0, false, 0);
    for (int y = 0; y < p.H; ++y)
        for (int x = 0; x < p.W; ++x) img.Pixels[size_t(y) * p.W + x] = q.Index(p.At(x, y));
    return img;
}

}  // namespace

// Appends all pictures with Japanese names first, then all the English twins. The marks are read
// before anything is appended, so a bad marks file leaves out unchanged.
void AddBriefingImages(std::vector<TArchiveImage>& out, const TMapSource& map, const TGround& ground,
                       const std::string& briefingsPath, const TQuantizer& q)
{
    const std::vector<TPicture> pictures = ReadBriefings(briefingsPath);
    const TRgba plain = BaseMap(map, ground);
    TTextRenderer text;
    // Each picture twice: with the Japanese place names, and with the English ones of the game's
    // catalogue under the name + "_en" (which English play shows).
    for (const bool english : {false, true}) {
        auto named = [&](const TMark& m) {
            if (!english) return m;
            TMark shown = m;
            // The table is keyed by CP932 text, while marks hold UTF-8, hence the conversion both
            // ways. A name without an entry keeps its Japanese text.
            const auto it = EnglishTable().find(Utf8ToCp932(m.Text));
            if (it != EnglishTable().end()) shown.Text = Cp932ToUtf8(it->second);
            return shown;
        };
        TRgba base = plain;
        for (const TPicture& pic : pictures)
            if (pic.Name == "movrak1")
                for (const TMark& m : pic.Marks)
                    if (m.Kind == "name") DrawName(base, text, named(m));
        for (const TPicture& pic : pictures) {
            TRgba p = base;
            for (const TMark& m : pic.Marks) {
                // The names of movrak1 are already in the base; drawing them again would blend the
                // halo twice and thicken the letters.
                if (m.Kind == "name" && pic.Name != "movrak1") DrawName(p, text, named(m));
                if (m.Kind == "arrow" || m.Kind == "circle" || m.Kind == "goal") DrawMark(p, m);
            }
            out.push_back(ToImage(english ? pic.Name + kEnglishTwin : pic.Name, p, q));
        }
    }
}

}  // namespace assets
