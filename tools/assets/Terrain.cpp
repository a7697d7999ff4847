// Ground chips. Every texture repeats every 300 pixels, so sampling it at a chip's own pixel is the
// same as sampling it in map coordinates: chips of one surface join without a seam. Where surfaces
// meet, the one of higher priority spreads over the edge of the lower chip, so the border of two
// chips is always inside one surface; roads and rivers cross chip edges at the edge's midpoint,
// at right angles, so the pieces chosen from the neighbours always meet.
#include "Terrain.h"

#include <cstring>
#include <fstream>
#include <map>

#include "Model.h"
#include "platform/Types.h"

namespace assets {

namespace {

// Directions 0 to 3 are edges, 4 to 7 corners. Bit d of the Road, River and Runway masks stands
// for direction d, so N, E, S, W are 1, 2, 4, 8, and loops that stop at d < 4 rely on the edges
// coming first.
constexpr int kDirX[8] = {0, 1, 0, -1, 1, 1, -1, -1};   // N, E, S, W, NE, SE, SW, NW
constexpr int kDirY[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
// The two edges beside corner d, at index d - 4: the first entry, NE, lies between N (0) and E
// (1). The order must follow the corners of kDirX and kDirY.
constexpr int kCornerEdges[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
// Pixels of surface worked out beyond each chip edge. RenderChip looks up to 8 pixels across an
// edge for the jungle's shade, so this must not be less.
constexpr int kMargin = 10;
constexpr int kWide = kChip + 2 * kMargin;

// The characters Load accepts. A new one also needs a case in SurfaceOf and ElevationOf, or it
// becomes grass at level 0.
const char* const kLegend = ".:,JThHvA-s~=rbF";

// How far each surface spreads into a lower neighbour, and how ragged its edge is.
constexpr float kSpread[kSurfaceCount] = {0, 200, 0, 200, 250, 260, 240, 270};
constexpr float kRagged[kSurfaceCount] = {0, 1.6f, 0, 1.0f, 2.0f, 2.0f, 1.4f, 2.1f};

// How far a surface spreads also depends on what it covers: villages and the airfield keep most
// of their chip, the sea gives way to long, ragged shores.
float SpreadInto(int surface, int own)
{
    // The chip being covered decides before the table does. Without noise the border falls at half
    // the returned distance, so 35 pixels into a village and 55 into an airfield.
    if (own == sVillage) return 70;
    if (own == sAirfield) return 110;
    return kSpread[surface];
}

float PeriodicNoise(float u, float v, float scale, uint32_t seed, int octaves)
{
    // The last argument is the number of noise cells across a chip, 300 / 20 = 15 for scale 20.
    // The scale has to divide kChip: only then does a step of one chip equal the noise's period.
    return Fbm(u / scale, v / scale, seed, octaves, int(std::lround(kChip / scale)));
}

// Repeating noise is sampled a great many times: each kind is worked out once for one chip.
struct TNoiseTile {
    // Scale, Seed and Octaves identify the kind. Periodic compares them exactly, so a caller must
    // pass the very numbers given to PrepareNoise to hit the tile.
    float Scale;
    uint32_t Seed;
    int Octaves;
    std::vector<float> V;
};

std::vector<TNoiseTile>& NoiseTiles()
{
    // One table shared by the render threads. PrepareNoise alone changes it and the rest only
    // read, so it needs no lock as long as PrepareNoise does not run beside a render.
    static std::vector<TNoiseTile> tiles;
    return tiles;
}

// Each entry is scale, seed, octaves. The seed travels as a float, which is exact for the small
// whole numbers used here. A new call replaces the earlier tiles.
void PrepareNoise(const std::vector<std::array<float, 3>>& kinds)
{
    std::vector<TNoiseTile>& tiles = NoiseTiles();
    tiles.clear();
    for (const auto& k : kinds) tiles.push_back({k[0], uint32_t(k[1]), int(k[2]), std::vector<float>(size_t(kChip) * kChip)});
    // A job is one row of one tile: job 301 is row 1 of tile 1. All tiles are in the vector before
    // the start, so no reference moves. The rows are filled through PeriodicNoise, because
    // Periodic would find the half-filled tiles.
    ParallelFor(int(tiles.size()) * kChip, [&](int job) {
        TNoiseTile& t = tiles[size_t(job / kChip)];
        const int v = job % kChip;
        for (int u = 0; u < kChip; ++u) t.V[size_t(v) * kChip + u] = PeriodicNoise(float(u), float(v), t.Scale, t.Seed, t.Octaves);
    });
}

float Periodic(float u, float v, float scale, uint32_t seed, int octaves)
{
    // A kind that was not prepared still works, but is computed anew at each call. A tile gives
    // one value for a whole pixel, while the fallback also uses the fraction of u and v.
    for (const TNoiseTile& t : NoiseTiles())
        if (t.Seed == seed && t.Scale == scale && t.Octaves == octaves) {
            // The remainder of a negative number is negative, so kChip is added before the second
            // %: u = -0.5 floors to -1 and becomes 299. Points in a chip's margin need this.
            const int x = ((int(std::floor(u)) % kChip) + kChip) % kChip, y = ((int(std::floor(v)) % kChip) + kChip) % kChip;
            return t.V[size_t(y) * kChip + x];
        }
    return PeriodicNoise(u, v, scale, seed, octaves);
}

}  // namespace

// Gives the ground under the symbol. The enum values double as priorities: KeyOf and SurfaceAt
// compare them with >, so the order of ESurface decides which surface spreads over which.
ESurface SurfaceOf(char c)
{
    switch (c) {
    case '~': return sSea;
    case 's': return sSand;
    case 'v': return sVillage;
    case 'A': case '-': return sAirfield;
    case ':': return sScrub;
    case ',': return sPaddy;
    case 'J': case 'T': return sJungle;
    default: return sGrass;   // . h H = r b F
    }
}

// T is both jungle in SurfaceOf and level 1 here, so it stands for wooded hills.
int ElevationOf(char c) { return c == 'H' ? 2 : ((c == 'h' || c == 'T') ? 1 : 0); }
bool RoadLike(char c) { return c == '=' || c == 'b' || c == 'F'; }
bool RiverLike(char c) { return c == 'r' || c == 'b' || c == 'F'; }

char TMapSource::At(int x, int y) const
{
    // The map wraps round: x = -1 reads column 29, so a chip on the border takes its neighbours
    // from the opposite side.
    x = ((x % kMapSize) + kMapSize) % kMapSize;
    y = ((y % kMapSize) + kMapSize) % kMapSize;
    return Rows[size_t(y)][size_t(x)];
}

// Blank lines and lines that begin with # are skipped but still counted in lineNo, so messages
// name the real line of the file. Every failed check throws, so a returned map has 30 rows of 30
// characters.
TMapSource TMapSource::Load(const std::string& path)
{
    std::ifstream f(path);
    if (!f) throw EGameError(path + ": cannot open the map source");
    TMapSource map;
    std::string line;
    int row = 0, lineNo = 0;
    while (std::getline(f, line)) {
        ++lineNo;
        // A CR left over from a CRLF line end would make the row 31 characters long and have it
        // refused.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (row >= kMapSize) throw EGameError(path + ":" + std::to_string(lineNo) + ": more than 30 map rows");
        if (line.size() != size_t(kMapSize)) throw EGameError(path + ":" + std::to_string(lineNo) + ": a map row has 30 characters");
        for (char c : line)
            if (!std::strchr(kLegend, c)) throw EGameError(path + ":" + std::to_string(lineNo) + ": '" + std::string(1, c) + "' is not in the legend");
        map.Rows[size_t(row++)] = line;
    }
    if (row != kMapSize) throw EGameError(path + ": the map needs 30 rows");
    return map;
}

// Reduces a map cell to what its picture depends on. BuildGround draws equal keys once, so
// whatever RenderChip is to take from the map has to enter the key here. Variant is left for
// BuildGround to choose.
TChipKey KeyOf(const TMapSource& map, int x, int y)
{
    TChipKey k;
    const char c = map.At(x, y);
    k.Own = c;
    const int sOwn = SurfaceOf(c), eOwn = ElevationOf(c);
    int s[8], e[8];
    char n[8];
    for (int d = 0; d < 8; ++d) {
        n[d] = map.At(x + kDirX[d], y + kDirY[d]);
        s[d] = SurfaceOf(n[d]);
        e[d] = ElevationOf(n[d]);
    }
    for (int d = 0; d < 4; ++d) {
        // -1 means that nothing spreads in from there. Equal and lower neighbours are dropped, so
        // two chips never both spread over their common border. Elevation can use 0 for none,
        // since only levels above the chip's own are kept.
        k.Surface[size_t(d)] = int8_t(s[d] > sOwn ? s[d] : -1);
        k.Elevation[size_t(d)] = int8_t(e[d] > eOwn ? e[d] : 0);
    }
    // A corner neighbour matters only where neither edge beside it already reaches as far.
    for (int d = 4; d < 8; ++d) {
        // With jungle to the N and to the NE, the N edge already brings jungle to that corner, so
        // NE stays -1. This also merges cells that would otherwise have different keys.
        const int a = kCornerEdges[d - 4][0], b = kCornerEdges[d - 4][1];
        k.Surface[size_t(d)] = int8_t(s[d] > std::max({sOwn, s[a], s[b]}) ? s[d] : -1);
        k.Elevation[size_t(d)] = int8_t(e[d] > std::max({eOwn, e[a], e[b]}) ? e[d] : 0);
    }
    const bool hub = c == 'v' || c == 'A';
    for (int d = 0; d < 4; ++d) {
        // Joins are symmetric: a road sets its bit towards a village or airfield and that chip
        // sets one back, so both draw to the same edge midpoint. The next line does the same for
        // rivers and the sea.
        if ((RoadLike(c) && (RoadLike(n[d]) || n[d] == 'v' || n[d] == 'A')) || (hub && RoadLike(n[d]))) k.Road |= uint8_t(1 << d);
        if ((RiverLike(c) && (RiverLike(n[d]) || n[d] == '~')) || (c == '~' && RiverLike(n[d]))) k.River |= uint8_t(1 << d);
        if (c == '-' && n[d] == '-') k.Runway |= uint8_t(1 << d);
    }
    // Roads and rivers that run straight to the map's edge go on beyond it.
    auto beyond = [&](uint8_t& mask) {
        // On the top row a join to the S (4) without one to the N (1) gains the N: mask 4 becomes
        // 5, a line right through the chip. A single join would end at the chip's centre.
        if (y == 0 && (mask & 4) && !(mask & 1)) mask |= 1;
        if (y == kMapSize - 1 && (mask & 1) && !(mask & 4)) mask |= 4;
        if (x == 0 && (mask & 2) && !(mask & 8)) mask |= 8;
        if (x == kMapSize - 1 && (mask & 8) && !(mask & 2)) mask |= 2;
    };
    // Only chips that are road or river themselves are extended; a line that enters a village, an
    // airfield or the sea may end there.
    if (RoadLike(c)) beyond(k.Road);
    if (RiverLike(c)) beyond(k.River);
    return k;
}

namespace {

// ----- repeating textures ----------------------------------------------------------------------

struct TTextures {
    // Filled once by MakeTextures and only read afterwards, so chips rendered in parallel can
    // share it.
    std::array<std::vector<TColor>, kSurfaceCount> Tile;
    std::vector<float> Crown;       // jungle: canopy height 0..1 (0 in the gaps)
    std::vector<float> Bush;        // scrub: bush height 0..1
    // An index into PlotRand that is the same for all pixels of a plot, which lets SurfaceAt move
    // a border by whole plots.
    std::vector<int> Plot;          // paddy: plot number
    std::vector<float> PlotRand;    // per plot 0..1
    std::vector<TColor> DeepSea;
};

inline size_t Wrap(int u, int v)
{
    u = ((u % kChip) + kChip) % kChip;
    v = ((v % kChip) + kChip) % kChip;
    return size_t(v) * kChip + size_t(u);
}

// Round crowns on a jittered grid that divides the chip; the highest crown at a point wins.
struct TCrowns {
    struct TCrown { float X, Y, R; TColor C; };
    std::vector<TCrown> List;
    int Cell = 20;
    int Cells = kChip / 20;
    // Indices into List for each grid cell, row by row; a cell holds one crown or none. It spares
    // CrownAt a search of the whole list.
    std::vector<std::vector<int>> ByCell;
};

// share is the part of the cells that gets a crown: 0.55 leaves about 45 in 100 empty. The cell
// size must divide kChip, as 25 gives 12 cells, or the pattern would not close at the chip's edge.
// colors must not be empty.
TCrowns MakeCrowns(int cell, float rMin, float rMax, float share, uint32_t seed, const std::vector<TColor>& colors)
{
    TCrowns c;
    c.Cell = cell;
    c.Cells = kChip / cell;
    c.ByCell.resize(size_t(c.Cells * c.Cells));
    for (int j = 0; j < c.Cells; ++j)
        for (int i = 0; i < c.Cells; ++i) {
            if (Hash01(uint32_t(i), uint32_t(j), seed) > share) continue;
            TCrowns::TCrown t;
            // The centre stays inside its own cell, which ByCell relies on: with cells of 20 it
            // lies 3 to 17 pixels from the left side.
            t.X = (i + 0.15f + 0.7f * Hash01(uint32_t(i), uint32_t(j), seed + 1)) * cell;
            t.Y = (j + 0.15f + 0.7f * Hash01(uint32_t(i), uint32_t(j), seed + 2)) * cell;
            t.R = Lerp(rMin, rMax, Hash01(uint32_t(i), uint32_t(j), seed + 3));
            const TColor base = colors[Hash(uint32_t(i), uint32_t(j), seed + 4) % colors.size()];
            t.C = base * (0.9f + 0.2f * Hash01(uint32_t(i), uint32_t(j), seed + 5));
            c.ByCell[size_t(j * c.Cells + i)].push_back(int(c.List.size()));
            c.List.push_back(t);
        }
    return c;
}

// Height of the canopy at (u, v) (a dome per crown) and the crown's colour and slope.
float CrownAt(const TCrowns& c, float u, float v, TColor& color, float& gx, float& gy)
{
    // A result of 0 means a gap between crowns. color, gx and gy are then left as they were, so
    // callers test the height before they use them.
    float best = 0;
    const int ci = int(std::floor(u / c.Cell)), cj = int(std::floor(v / c.Cell));
    // Allows for radii up to 20 pixels plus one cell, which makes 2 cells for a grid of 20 and for
    // one of 75. The crowns made here have radii of at most 17.
    const int reach = 1 + int(std::ceil(20.0f / c.Cell));
    for (int dj = -reach; dj <= reach; ++dj)
        for (int di = -reach; di <= reach; ++di) {
            // i and j are the stored cell, ci + di and cj + dj the wanted one; they differ by
            // whole repeats. With 12 cells of 25, cell -1 finds cell 11 and ox becomes -300.
            const int i = ((ci + di) % c.Cells + c.Cells) % c.Cells, j = ((cj + dj) % c.Cells + c.Cells) % c.Cells;
            // The crown's position in this repeat of the chip.
            const float ox = float((ci + di) - i) * c.Cell, oy = float((cj + dj) - j) * c.Cell;
            for (int k : c.ByCell[size_t(j * c.Cells + i)]) {
                const TCrowns::TCrown& t = c.List[size_t(k)];
                const float dx = u - (t.X + ox), dy = v - (t.Y + oy);
                // q is 1 at the centre and 0 at the rim. The height is R at the centre but still
                // about 0.4 R at the rim, so a crown ends in a step: R = 10 gives 10 and 4.
                const float q = 1 - (dx * dx + dy * dy) / (t.R * t.R);
                if (q <= 0) continue;
                const float h = std::sqrt(q) * t.R * 0.6f + t.R * 0.4f;
                if (h > best) {
                    best = h;
                    color = t.C;
                    // The 0.3 keeps the slope finite near the rim, where sqrt(q) goes to 0.
                    gx = -dx / (t.R * std::sqrt(q) + 0.3f);
                    gy = -dy / (t.R * std::sqrt(q) + 0.3f);
                }
            }
        }
    return best;
}

// The order matters: scrub is made from the finished grass tile. Each job of a parallel pass
// writes its own row, and a pass must be complete before the next one reads it.
TTextures MakeTextures()
{
    TTextures t;
    const size_t n = size_t(kChip) * kChip;
    for (auto& tile : t.Tile) tile.assign(n, TColor());
    t.Crown.assign(n, 0);
    t.Bush.assign(n, 0);
    t.Plot.assign(n, 0);
    t.DeepSea.assign(n, TColor());
    // Light direction, close to unit length: 0.36 + 0.36 + 0.28 = 1. RenderChip has the same
    // numbers for its hills, so change both together.
    const float Lx = -0.6f, Ly = -0.6f, Lz = 0.53f;

    // Grass.
    ParallelFor(kChip, [&](int v) {
        for (int u = 0; u < kChip; ++u) {
            const float big = Periodic(float(u), float(v), 100, 11, 3);
            const float mid = Periodic(float(u), float(v), 20, 12, 2);
            const float fine = Hash01(uint32_t(u), uint32_t(v), 13) - 0.5f;
            TColor c = Mix(Rgb(84, 118, 46), Rgb(118, 140, 60), Clamp01(0.5f + big * 1.3f));
            c = Mix(c, Rgb(70, 100, 40), Clamp01(mid * 1.5f));
            c = c * (1 + 0.10f * fine);
            t.Tile[sGrass][size_t(v) * kChip + u] = c;
            // Airfield ground: cut grass, drier, with worn patches.
            const float worn = Periodic(float(u), float(v), 60, 14, 3);
            TColor a = Mix(Rgb(132, 142, 72), Rgb(150, 148, 84), Clamp01(0.5f + big));
            a = Mix(a, Rgb(160, 124, 84), Smooth(0.15f, 0.35f, worn));
            t.Tile[sAirfield][size_t(v) * kChip + u] = a * (1 + 0.06f * fine);
            // Village yards: beaten earth.
            TColor y = Mix(Rgb(150, 112, 74), Rgb(174, 138, 96), Clamp01(0.5f + mid));
            y = Mix(y, Rgb(112, 120, 58), Smooth(0.2f, 0.45f, big));
            t.Tile[sVillage][size_t(v) * kChip + u] = y * (1 + 0.08f * fine);
            // Sand with wind ripples.
            const float ripple = std::sin((u * 0.8f + v * 0.45f) * 2 * kPi / 9.0f + 4 * mid);
            TColor s = Mix(Rgb(196, 172, 118), Rgb(222, 204, 152), Clamp01(0.5f + big));
            t.Tile[sSand][size_t(v) * kChip + u] = s * (1 + 0.04f * ripple + 0.05f * fine);
            // Sea: deep water with wave crests.
            const float wave = Periodic(float(u), float(v), 12, 15, 2);
            const float swell = Periodic(float(u), float(v), 50, 16, 2);
            TColor w = Mix(Rgb(20, 62, 98), Rgb(26, 80, 114), Clamp01(0.5f + swell));
            w = Mix(w, Rgb(70, 124, 150), Smooth(0.3f, 0.55f, wave) * 0.6f);
            t.DeepSea[size_t(v) * kChip + u] = w;
            t.Tile[sSea][size_t(v) * kChip + u] = w;
        }
    });

    // Scrub: grass, drier, with bushes and the odd tree.
    {
        const TCrowns bushes = MakeCrowns(25, 4, 9, 0.55f, 21, {Rgb(50, 78, 34), Rgb(62, 88, 38), Rgb(44, 70, 36)});
        const TCrowns trees = MakeCrowns(75, 10, 15, 0.5f, 22, {Rgb(40, 74, 34), Rgb(52, 84, 36)});
        ParallelFor(kChip, [&](int v) {
            for (int u = 0; u < kChip; ++u) {
                TColor base = t.Tile[sGrass][size_t(v) * kChip + u] * TColor(1.05f, 1.0f, 0.9f);
                TColor c;
                float gx = 0, gy = 0;
                float h = CrownAt(trees, float(u), float(v), c, gx, gy);
                // A bush is looked up only where no tree stands, so trees hide the bushes below
                // them.
                if (h <= 0) h = CrownAt(bushes, float(u), float(v), c, gx, gy);
                if (h > 0) {
                    // At the top of a crown gx and gy are 0, so nz is 1, d equals Lz and the
                    // colour is unchanged; only slopes make it lighter or darker, within the
                    // clamp.
                    const float nz = 1 / std::sqrt(gx * gx + gy * gy + 1);
                    const float d = (gx * Lx + gy * Ly) * nz + nz * Lz;
                    base = c * std::clamp(1 + 1.3f * (d - Lz), 0.5f, 1.4f);
                    t.Bush[size_t(v) * kChip + u] = std::min(1.0f, h / 8);
                } else {
                    // Shadow of a bush or tree towards the lower right.
                    TColor dummy;
                    float a = 0, b = 0;
                    // Looks up and left, 5 pixels for trees and 3 for bushes: a crown found there
                    // puts this pixel in its shadow, and trees cast the longer one.
                    if (CrownAt(trees, u - 5.0f, v - 5.0f, dummy, a, b) > 0 || CrownAt(bushes, u - 3.0f, v - 3.0f, dummy, a, b) > 0)
                        base = base * 0.62f;
                }
                t.Tile[sScrub][size_t(v) * kChip + u] = base;
            }
        });
    }

    // Jungle: a closed canopy of round crowns.
    {
        const TCrowns crowns = MakeCrowns(20, 10, 17, 0.92f, 31,
                                          {Rgb(30, 66, 32), Rgb(38, 78, 36), Rgb(26, 58, 30), Rgb(46, 84, 38), Rgb(34, 72, 42)});
        std::vector<float> height(n, 0);
        std::vector<TColor> col(n);
        std::vector<float> gxs(n), gys(n);
        // The heights of the whole tile come first, because the shading pass compares pixels of
        // different rows.
        ParallelFor(kChip, [&](int v) {
            for (int u = 0; u < kChip; ++u) {
                const size_t i = size_t(v) * kChip + u;
                height[i] = CrownAt(crowns, float(u), float(v), col[i], gxs[i], gys[i]);
            }
        });
        ParallelFor(kChip, [&](int v) {
            for (int u = 0; u < kChip; ++u) {
                const size_t i = size_t(v) * kChip + u;
                TColor c;
                if (height[i] <= 0) {
                    c = Rgb(14, 30, 16);
                } else {
                    const float nz = 1 / std::sqrt(gxs[i] * gxs[i] + gys[i] * gys[i] + 1);
                    const float d = (gxs[i] * Lx + gys[i] * Ly) * nz + nz * Lz;
                    const float leaf = Periodic(float(u), float(v), 4, 33, 1);
                    c = col[i] * std::clamp(1 + 1.4f * (d - Lz), 0.45f, 1.5f) * (1 + 0.12f * leaf);
                    // Shade cast by higher crowns towards the light.
                    for (int k = 1; k <= 7; ++k) {
                        const size_t j = Wrap(u - k, v - k);
                        // The light sinks 0.85 per diagonal pixel: three steps away, a crown must
                        // be more than 2.55 higher to shade this one. Wrap lets crowns across the
                        // tile's edge cast shade too, so the repeat shows no seam.
                        if (height[j] > height[i] + k * 0.85f) {
                            c = c * 0.6f;
                            break;
                        }
                    }
                }
                t.Tile[sJungle][i] = c;
                t.Crown[i] = Clamp01(height[i] / 14);
            }
        });
    }

    // Paddy fields: plots in a grid that divides the chip, bunds between them.
    {
        // Both sizes divide 300, which gives 5 x 6 cells that close at the chip's edge.
        constexpr int cw = 60, ch = 50;
        std::vector<TColor> plotColor;
        const TColor kinds[] = {Rgb(92, 138, 120), Rgb(104, 150, 62), Rgb(128, 158, 64), Rgb(160, 164, 76), Rgb(118, 150, 58)};
        for (int v = 0; v < kChip; ++v)
            for (int u = 0; u < kChip; ++u) {
                const int ci = u / cw, cj = v / ch;
                const bool split = Hash01(uint32_t(ci), uint32_t(cj), 41) > 0.45f;
                const bool splitAcross = Hash01(uint32_t(ci), uint32_t(cj), 42) > 0.5f;
                const float at = 0.35f + 0.3f * Hash01(uint32_t(ci), uint32_t(cj), 43);
                int half = 0;
                if (split) half = splitAcross ? (u - ci * cw > at * cw) : (v - cj * ch > at * ch);
                // Each cell owns two numbers, split or not: u = 130, v = 60 lies in cell (2, 1)
                // and gets (1 * 5 + 2) * 2 = 14, or 15 in the second half. An unsplit cell uses
                // the even one.
                const int plot = (cj * (kChip / cw) + ci) * 2 + half;
                t.Plot[size_t(v) * kChip + u] = plot;
                const int lu = u - ci * cw, lv = v - cj * ch;
                // Only the left and top sides get a bund, since the next cell supplies the other
                // two, also across the chip's edge.
                bool bund = lu < 2 || lv < 2;
                if (split) bund = bund || (splitAcross ? std::abs(lu - at * cw) < 1.0f : std::abs(lv - at * ch) < 1.0f);
                const TColor kind = kinds[Hash(uint32_t(plot), 44) % 5];
                const bool rows = Hash01(uint32_t(plot), 45) > 0.35f;
                // A wave of 3 pixels fits 100 times into the chip, so the planted rows run on
                // across chip edges.
                const float stripe = rows ? 0.06f * std::sin((splitAcross ? v : u) * 2 * kPi / 3.0f) : 0.0f;
                const float sheen = Periodic(float(u), float(v), 25, 46, 2);
                TColor c = kind * (1 + stripe + 0.07f * sheen);
                if (bund) c = Mix(Rgb(150, 132, 90), Rgb(98, 124, 56), 0.4f + 0.3f * Hash01(uint32_t(u), uint32_t(v), 47));
                t.Tile[sPaddy][size_t(v) * kChip + u] = c;
            }
        // 5 * 6 * 2 = 60 entries, one for each possible plot number; the size must follow the
        // numbering above.
        t.PlotRand.resize(size_t((kChip / cw) * (kChip / ch) * 2));
        for (size_t p = 0; p < t.PlotRand.size(); ++p) t.PlotRand[p] = Hash01(uint32_t(p), 48);
    }
    return t;
}

// ----- one chip --------------------------------------------------------------------------------

float RectDistance(int dir, float u, float v)
{
    // Distance to the neighbour's square, 0 inside it. At (290, 150) the E neighbour is 10 away;
    // at (297, 4) the NE one is 3 across and 4 up, so 5.
    const float x0 = float(kDirX[dir] * kChip), y0 = float(kDirY[dir] * kChip);
    const float dx = std::max({x0 - u, 0.0f, u - (x0 + kChip)});
    const float dy = std::max({y0 - v, 0.0f, v - (y0 + kChip)});
    return std::sqrt(dx * dx + dy * dy);
}

// Answers which surface and what height lie at a point of one chip; RenderChip asks it pixel by
// pixel. It keeps references, so the key and the textures must outlive it.
struct TChipRenderer {
    const TChipKey& Key;
    const TTextures& Tex;
    int OwnSurface;
    int OwnElevation;

    // Both 0 mean the first shape, with unshifted noise; RenderChip sets them for the other
    // variants.
    float ShiftX = 0, ShiftY = 0;   // where this chip's own shapes are taken from the repeating noise

    // Repeating noise at the chip's edges (so that neighbours agree), the chip's own inside.
    // `facing` is the edge a spreading neighbour lies beyond (0..3), or -1: that edge is always
    // inside the neighbour's surface, so only the others must agree with the chips beside them.
    float Ragged(float u, float v, float scale, uint32_t seed, int octaves, int facing = -1) const
    {
        const float base = Periodic(u, v, scale, seed, octaves);
        if (ShiftX == 0 && ShiftY == 0) return base;
        const float toEdge[4] = {v, kChip - u, kChip - v, u};   // N, E, S, W
        float edge = 1e9f;
        for (int e = 0; e < 4; ++e)
            if (e != facing) edge = std::min(edge, toEdge[e]);
        // Up to 25 pixels from an edge only the shared noise counts, beyond 100 only the shifted
        // noise, with a blend between. Otherwise a variant's border would not meet that of the
        // chip beside it.
        const float w = Smooth(25, 100, edge);
        if (w <= 0) return base;
        return Lerp(base, Periodic(u + ShiftX, v + ShiftY, scale, seed, octaves), w);
    }

    // The surface at a pixel, and how far inside a spreading neighbour's edge it lies.
    int SurfaceAt(float u, float v, float& cover, float& landCover) const
    {
        // cover stays 2 where the chip's own surface shows and otherwise takes the winner's value.
        // landCover is the strongest spread even where it loses; RenderChip makes shallows and
        // surf from it.
        landCover = 0;
        cover = 2;
        int result = OwnSurface;
        // Runs from the highest priority down. The first surface over the threshold keeps the
        // pixel; the loop goes on only to complete landCover.
        for (int s = kSurfaceCount - 1; s > OwnSurface; --s) {
            float best = -1;
            for (int d = 0; d < 8; ++d) {
                if (Key.Surface[size_t(d)] != s) continue;
                const float dist = RectDistance(d, u, v);
                // Cover is 1 at the common border and 0 at the spread distance: with 200 and no
                // noise it passes 0.5 at 100 pixels. The noise fades in over the first 40 pixels,
                // so at the border itself the neighbour still wins and no seam shows.
                const float c = 1 - dist / SpreadInto(s, OwnSurface) +
                                kRagged[s] * Ragged(u, v, 150, 500 + uint32_t(s), 3, d < 4 ? d : -1) * std::min(1.0f, dist / 40);
                best = std::max(best, c);
            }
            if (best < 0) continue;
            landCover = std::max(landCover, best);
            // Bends the border to the texture, so that it follows crowns and bushes, and paddies
            // gain or lose whole plots. cover is stored without this, so a winner's cover can lie
            // below 0.5.
            float mod = 0;
            const size_t i = Wrap(int(std::floor(u)), int(std::floor(v)));
            if (s == sJungle) mod = 0.35f * (Tex.Crown[i] - 0.5f);
            if (s == sPaddy) mod = 0.3f * (Tex.PlotRand[size_t(Tex.Plot[i])] - 0.5f);
            if (s == sScrub) mod = 0.2f * (Tex.Bush[i] - 0.2f);
            if (best + mod > 0.5f && result == OwnSurface) {
                result = s;
                cover = best;
            }
        }
        return result;
    }

    float ElevationAt(float u, float v) const
    {
        // The highest claim wins. Before noise, a neighbour's level counts in full at its border
        // and has sunk to the chip's own level 250 pixels away.
        float e = float(OwnElevation);
        for (int d = 0; d < 8; ++d) {
            const int en = Key.Elevation[size_t(d)];
            if (en <= OwnElevation) continue;
            const float t = (RectDistance(d, u, v) + 90 * Ragged(u, v, 100, 601, 2, d < 4 ? d : -1)) / 250;
            e = std::max(e, OwnElevation + (en - OwnElevation) * (1 - Smooth(0, 1, t)));
        }
        // Lumpy hills with several tops, flat where there is no hill at all.
        const float lumps = Ragged(u, v, 60, 600, 3);
        // The lumps are multiplied by 0 at level 0, so plain ground stays flat, and max keeps
        // hollows from sinking below it.
        return std::max(0.0f, e + Smooth(0, 1, e) * 0.55f * lumps);
    }
};

// Centre lines of roads and rivers from the joins: edge midpoints, straight or curved through the chip.
std::vector<std::vector<V2>> FeatureLines(uint8_t mask, float wiggle)
{
    // Edge midpoints in the order of the mask bits. The literals 150 and 300 in this function
    // assume a chip of 300 pixels.
    const V2 mid[4] = {{150, 0}, {300, 150}, {150, 300}, {0, 150}};
    std::vector<std::vector<V2>> lines;
    int count = 0;
    for (int d = 0; d < 4; ++d) count += (mask >> d) & 1;
    if (count == 0) return lines;
    // 5 is N + S and 10 is E + W, the two straight runs.
    if (count == 2 && (mask == 5 || mask == 10)) {
        std::vector<V2> l;
        for (int k = 0; k <= 48; ++k) {
            const float t = k / 48.0f;
            // Both sines are 0 at each end, so the offset and its slope vanish there, and the line
            // meets the edge's midpoint at a right angle whatever the wiggle.
            const float off = wiggle * std::sin(kPi * t) * std::sin(2 * kPi * t);
            if (mask == 5) l.push_back({150 + off, 300 * t});
            else l.push_back({300 * t, 150 + off});
        }
        lines.push_back(l);
        return lines;
    }
    if (count == 2) {
        // A quarter circle about the corner the two edges share.
        int a = -1, b = -1;
        for (int d = 0; d < 4; ++d)
            if ((mask >> d) & 1) (a < 0 ? a : b) = d;
        if (a == 0 && b == 3) std::swap(a, b);
        // A midpoint has 150 along its own edge, so the corner takes the other coordinate of each:
        // N (150, 0) and E (300, 150) give (300, 0).
        const V2 corner{(mid[a].X == 150 ? mid[b].X : mid[a].X), (mid[a].Y == 150 ? mid[b].Y : mid[a].Y)};
        std::vector<V2> l;
        const float a0 = std::atan2(mid[a].Y - corner.Y, mid[a].X - corner.X);
        // The angles can lie on both sides of the jump in atan2: E and S about (300, 300) give -90
        // and 180 degrees. The loops bring a1 to -180, so the arc turns the 90 degrees inside the
        // chip and not 270.
        float a1 = std::atan2(mid[b].Y - corner.Y, mid[b].X - corner.X);
        while (a1 - a0 > kPi) a1 -= 2 * kPi;
        while (a0 - a1 > kPi) a1 += 2 * kPi;
        for (int k = 0; k <= 40; ++k) {
            const float ang = Lerp(a0, a1, k / 40.0f);
            l.push_back({corner.X + 150 * std::cos(ang), corner.Y + 150 * std::sin(ang)});
        }
        lines.push_back(l);
        return lines;
    }
    // One, three or four joins become straight spokes to the centre, so a single join ends in the
    // middle of the chip.
    for (int d = 0; d < 4; ++d)
        if ((mask >> d) & 1) {
            std::vector<V2> l;
            for (int k = 0; k <= 20; ++k) l.push_back({Lerp(mid[d].X, 150, k / 20.0f), Lerp(mid[d].Y, 150, k / 20.0f)});
            lines.push_back(l);
        }
    return lines;
}

// Distance of every pixel to the nearest centre line (stamped segment by segment).
std::vector<float> DistanceField(const std::vector<std::vector<V2>>& lines, float reach)
{
    // 1e9 stands for far away. Distances up to reach are worked out; pixels farther off may keep
    // this value, as does the whole field when there are no lines.
    std::vector<float> d(size_t(kChip) * kChip, 1e9f);
    for (const auto& l : lines)
        for (size_t k = 0; k + 1 < l.size(); ++k) {
            const V2 a = l[k], b = l[k + 1];
            const int x0 = std::max(0, int(std::min(a.X, b.X) - reach)), x1 = std::min(kChip - 1, int(std::max(a.X, b.X) + reach));
            const int y0 = std::max(0, int(std::min(a.Y, b.Y) - reach)), y1 = std::min(kChip - 1, int(std::max(a.Y, b.Y) + reach));
            // The lower bound on len2 avoids a division by zero when two points coincide.
            const float dx = b.X - a.X, dy = b.Y - a.Y, len2 = std::max(1e-6f, dx * dx + dy * dy);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = x + 0.5f, py = y + 0.5f;
                    // The nearest point along the segment, held to 0..1 so that past an end the
                    // distance is taken to the end point.
                    const float t = Clamp01(((px - a.X) * dx + (py - a.Y) * dy) / len2);
                    const float ex = a.X + t * dx - px, ey = a.Y + t * dy - py;
                    float& cur = d[size_t(y) * kChip + x];
                    cur = std::min(cur, std::sqrt(ex * ex + ey * ey));
                }
        }
    return d;
}

// Covers the whole key with its variant, so a chip gets the same random details in each run while
// variants differ. The + 2 below turns the -1 of an empty surface into 1 before the cast.
uint32_t KeySeed(const TChipKey& k)
{
    uint32_t h = Hash(uint32_t(k.Own), k.Road, k.River, uint32_t(k.Runway) | (uint32_t(k.Variant) << 8));
    for (int d = 0; d < 8; ++d) h = Hash(h, uint32_t(k.Surface[size_t(d)] + 2), uint32_t(k.Elevation[size_t(d)]));
    return h;
}

// A small building with a two-slope roof, shadow and outline, drawn into the chip.
void Hut(std::vector<TColor>& img, float cx, float cy, float len, float wid, bool alongX, TColor roof)
{
    const float hx = alongX ? len / 2 : wid / 2, hy = alongX ? wid / 2 : len / 2;
    // The passes paint over each other: a shadow 5 pixels to the lower right, an outline 1 pixel
    // wider than the roof, then the roof. Pixels outside the chip are skipped, so a hut is cut off
    // at the edge.
    for (int pass = 0; pass < 3; ++pass) {
        const float off = pass == 0 ? 5.0f : 0.0f, grow = pass == 1 ? 1.0f : 0.0f;
        for (int y = int(cy - hy - grow - 1); y <= int(cy + hy + grow + off + 1); ++y)
            for (int x = int(cx - hx - grow - 1); x <= int(cx + hx + grow + off + 1); ++x) {
                if (x < 0 || y < 0 || x >= kChip || y >= kChip) continue;
                const float px = x + 0.5f - cx - off, py = y + 0.5f - cy - off;
                if (std::abs(px) > hx + grow || std::abs(py) > hy + grow) continue;
                TColor& c = img[size_t(y) * kChip + x];
                if (pass == 0) c = c * 0.6f;
                else if (pass == 1) c = Rgb(30, 22, 14);
                else {
                    const float across = alongX ? py / hy : px / hx;   // -1 .. 1 over the ridge
                    const float lit = across < 0 ? 1.12f : 0.78f;
                    const float straw = 0.06f * std::sin((alongX ? px : py) * 2.4f) + 0.05f * (Hash01(uint32_t(x), uint32_t(y), 77) - 0.5f);
                    c = roof * (lit + straw) * (std::abs(across) < 0.12f ? 0.85f : 1.0f);
                }
            }
    }
}

void Palm(std::vector<TColor>& img, float cx, float cy, float r, uint32_t seed)
{
    // The shadow, 6 pixels down and right, comes first so that the leaves cover it.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = int(cy - r - 1); y <= int(cy + r + 6); ++y)
            for (int x = int(cx - r - 1); x <= int(cx + r + 6); ++x) {
                if (x < 0 || y < 0 || x >= kChip || y >= kChip) continue;
                const float off = pass == 0 ? 6.0f : 0.0f;
                const float dx = x + 0.5f - cx - off, dy = y + 0.5f - cy - off;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float a = std::atan2(dy, dx) + Hash01(seed) * 6;
                // This has 7 peaks in a full turn, hence 7 fronds. Twice the factor 3.5 must be a
                // whole number, or the star would break where atan2 jumps from 180 to -180
                // degrees.
                const float frond = std::pow(std::abs(std::cos(a * 3.5f)), 0.6f);
                if (d > r * (0.35f + 0.65f * frond)) continue;
                TColor& c = img[size_t(y) * kChip + x];
                if (pass == 0) c = c * 0.62f;
                else c = Mix(Rgb(46, 86, 36), Rgb(90, 130, 50), Clamp01(0.6f - (dx + dy) / (2.5f * r))) * (0.9f + 0.2f * frond);
            }
}

// Paints in layers, each over the last: ground with shade and hills, river, road, runway, then
// buildings and palms. The result is reduced to palette indices and 10 x 10 summaries. It changes
// no shared data, so BuildGround can run it for many chips at once.
TChipPicture RenderChip(const TChipKey& key, const TTextures& tex, const TQuantizer& q)
{
    TChipRenderer r{key, tex, SurfaceOf(key.Own), ElevationOf(key.Own)};
    if (key.Variant) {
        const uint32_t h = KeySeed(key);
        // 40 to 259: never 0, which Ragged takes as no shift, and never near 300, where the noise
        // would repeat itself.
        r.ShiftX = float(40 + h % 220);
        r.ShiftY = float(40 + (h >> 8) % 220);
    }
    // Surfaces with a margin, so shadows and bunds can look across the chip's edge.
    std::vector<int8_t> surf(size_t(kWide) * kWide);
    std::vector<float> cover(surf.size()), land(surf.size());
    for (int j = 0; j < kWide; ++j)
        for (int i = 0; i < kWide; ++i) {
            const size_t k = size_t(j) * kWide + i;
            surf[k] = int8_t(r.SurfaceAt(i - kMargin + 0.5f, j - kMargin + 0.5f, cover[k], land[k]));
        }
    // Takes chip pixels from -kMargin to kChip + kMargin - 1; E below takes -1 to kChip. Neither
    // tests its arguments, so a longer look across the edge needs a wider margin.
    auto S = [&](int u, int v) { return surf[size_t(v + kMargin) * kWide + (u + kMargin)]; };
    std::vector<float> elev(size_t(kChip + 2) * (kChip + 2), 0.0f);
    bool hilly = r.OwnElevation > 0;
    for (int d = 0; d < 8; ++d) hilly = hilly || key.Elevation[size_t(d)] > 0;
    // Flat chips keep their zeros and skip the costly elevation work; the hill shading then passes
    // over them.
    if (hilly)
        for (int j = 0; j < kChip + 2; ++j)
            for (int i = 0; i < kChip + 2; ++i) elev[size_t(j) * (kChip + 2) + i] = r.ElevationAt(i - 0.5f, j - 0.5f);
    auto E = [&](int u, int v) { return elev[size_t(v + 1) * (kChip + 2) + (u + 1)]; };

    std::vector<TColor> img(size_t(kChip) * kChip);
    const float Lx = -0.6f, Ly = -0.6f, Lz = 0.53f;
    for (int v = 0; v < kChip; ++v)
        for (int u = 0; u < kChip; ++u) {
            const size_t ti = size_t(v) * kChip + u;
            const size_t wi = size_t(v + kMargin) * kWide + (u + kMargin);
            const int s = surf[wi];
            TColor c = tex.Tile[size_t(s)][ti];
            if (s == sSea) {
                // For a sea pixel, land is the cover of a shore that did not win here. It grows
                // towards the coast, so the water turns lighter from 0.05 on and foams above 0.43.
                const float shallow = Smooth(0.05f, 0.5f, land[wi]);
                c = Mix(c, Rgb(58, 138, 140) * (1 + 0.1f * Periodic(float(u), float(v), 15, 71, 2)), shallow * 0.85f);
                if (land[wi] > 0.43f) c = Mix(c, Rgb(200, 220, 214), 0.55f);   // surf on the shore
            } else if (r.OwnSurface == sSea && cover[wi] < 0.6f) {
                // Land that has spread into a sea chip begins with sand up to cover 0.6, darker
                // below 0.53. Only the colour changes: s keeps the real surface for the tests that
                // follow.
                c = tex.Tile[sSand][ti] * (cover[wi] < 0.53f ? 0.9f : 1.0f);   // beach
            }
            // The look is 2 pixels far, which makes the bund 2 pixels wide, and it passes the
            // chip's edge through the margin.
            if (s == sPaddy) {
                // A bund where the fields end.
                for (int d = 0; d < 4; ++d)
                    if (S(u + 2 * kDirX[d], v + 2 * kDirY[d]) != sPaddy) {
                        c = Mix(Rgb(150, 132, 90), Rgb(98, 124, 56), 0.4f);
                        break;
                    }
            }
            if (s != sJungle && s != sSea) {
                // Shade cast by the jungle's edge.
                for (int k = 2; k <= 8; ++k)
                    if (S(u - k, v - k) == sJungle) {
                        c = c * 0.6f;
                        break;
                    }
            }
            if (s == sJungle && (S(u + 1, v + 1) != sJungle || S(u - 1, v - 1) != sJungle)) c = c * 0.55f;   // crisp canopy edge
            // Hills: light from the upper left, and faint contour lines.
            const float e = E(u, v);
            // The pixels to the right and below are tested too, so the foot of a hill is shaded
            // even where e itself is still 0.
            if (e > 0.01f || E(u + 1, v) > 0.01f || E(u, v + 1) > 0.01f) {
                constexpr float kHeight = 55;
                // Slope from the pixels on both sides, with one level taken as 55 pixels high.
                // Level ground gives d = Lz and keeps its colour.
                const float gx = (E(u + 1, v) - E(u - 1, v)) * 0.5f * kHeight, gy = (E(u, v + 1) - E(u, v - 1)) * 0.5f * kHeight;
                const float nz = 1 / std::sqrt(gx * gx + gy * gy + 1);
                const float d = (-gx * Lx - gy * Ly) * nz + nz * Lz;
                c = c * std::clamp(1 + 1.5f * (d - Lz), 0.55f, 1.45f);
                // Four contour lines per level. The distance to a line divided by its change per
                // pixel gives pixels, so lines are equally thin on steep and gentle slopes: 0.04
                // at a grad of 0.08 is half a pixel, and is drawn. The 1e-4 avoids a division by
                // zero.
                const float level = e * 4, frac = level - std::floor(level);
                const float grad = std::sqrt(gx * gx + gy * gy) / kHeight * 4 + 1e-4f;
                if (e > 0.15f && std::min(frac, 1 - frac) / grad < 0.55f && s != sSea) c = c * 0.82f;
            }
            img[ti] = c;
        }

    // Rivers.
    const float riverHalf = 27;
    std::vector<float> riverD;
    if (key.River) {
        // The reach of 35 covers the farthest distance tested below, 33. The field is kept because
        // the road step needs it for bridges and fords.
        riverD = DistanceField(FeatureLines(key.River, 16), riverHalf + 8);
        for (size_t i = 0; i < img.size(); ++i) {
            const float d = riverD[i];
            if (d > riverHalf + 6) continue;
            const int u = int(i % kChip), v = int(i / kChip);
            const size_t wi = size_t(v + kMargin) * kWide + (u + kMargin);
            if (r.OwnSurface == sSea && surf[wi] == sSea) continue;   // the mouth opens into the sea
            const float n = Periodic(float(u), float(v), 30, 81, 2);
            TColor c = img[i];
            if (d > riverHalf) {
                c = Mix(c, Rgb(124, 110, 74), 0.7f * (1 - Smooth(riverHalf, riverHalf + 6, d)));   // muddy bank
            } else {
                const float depth = 1 - d / riverHalf;
                c = Mix(Rgb(118, 120, 78), Rgb(66, 86, 70), Smooth(0.0f, 0.6f, depth));
                c = c * (1 + 0.06f * std::sin((u + v) * 0.7f + 6 * n));
                if (n > 0.28f && depth < 0.55f) c = Rgb(184, 166, 120) * (0.95f + 0.1f * n);   // sandbank
                if (d > riverHalf - 1.5f) c = c * 0.7f;
            }
            img[i] = c;
        }
    }
    // Roads (and the bridge or ford where one crosses the river).
    if (key.Road) {
        const float roadHalf = 9;
        const std::vector<float> dist = DistanceField(FeatureLines(key.Road, 10), roadHalf + 6);
        const bool bridge = key.Own == 'b', ford = key.Own == 'F';
        for (size_t i = 0; i < img.size(); ++i) {
            const float d = dist[i];
            if (d > roadHalf + 5) continue;
            const int u = int(i % kChip), v = int(i / kChip);
            // riverD is empty in a chip without a river, so that is tested first. The extra 3
            // pixels carry the deck or ford onto the bank.
            const bool inRiver = !riverD.empty() && riverD[i] < riverHalf + 3;
            const float n = Periodic(float(u), float(v), 10, 91, 2);
            TColor road = Mix(Rgb(170, 92, 56), Rgb(190, 110, 68), Clamp01(0.5f + n));
            if (std::abs(d - 4) < 1.2f) road = road * 0.84f;   // wheel ruts
            TColor c = img[i];
            if (bridge && inRiver) {
                if (d <= 12) {
                    // With E or W set the road runs along x and the planks lie across it, so every
                    // fourth column is darkened; otherwise it is every fourth row.
                    const bool alongX = (key.Road & 10) != 0;
                    const int along = alongX ? u : v;
                    c = Rgb(128, 98, 64) * ((along % 4 == 0) ? 0.75f : 1.0f);
                    if (d > 10.5f) c = Rgb(60, 44, 30);
                } else if (d <= 16 && riverD[i] < riverHalf) {
                    c = c * 0.65f;   // the deck's shadow on the water
                }
            } else if (ford && inRiver) {
                if (d <= roadHalf) c = Mix(c, Rgb(150, 120, 84), 0.5f) * (1 + 0.08f * std::sin(d * 1.7f));
            } else if (d <= roadHalf) {
                c = road;
            } else {
                c = Mix(road * 1.05f, c, Smooth(roadHalf, roadHalf + 5, d));   // dusty verge
            }
            img[i] = c;
        }
    }
    // Runway: a long strip of rolled laterite.
    if (key.Own == '-') {
        // A side joined to more runway gets a limit outside the chip, so dx stays negative there
        // and no end is drawn. An open side stops 40 pixels short, and up to 4 pixels beyond that
        // are blended into the ground.
        const float x0 = (key.Runway & 8) ? -1 : 40, x1 = (key.Runway & 2) ? 301 : 260;
        for (int v = 0; v < kChip; ++v)
            for (int u = 0; u < kChip; ++u) {
                const float dy = std::abs(v + 0.5f - 150);
                const float dx = std::max(x0 - (u + 0.5f), (u + 0.5f) - x1);
                if (dy > 46 || dx > 4) continue;
                TColor& c = img[size_t(v) * kChip + u];
                const float n = Periodic(float(u), float(v), 20, 95, 2);
                TColor strip = Mix(Rgb(176, 124, 82), Rgb(196, 146, 100), Clamp01(0.5f + n));
                if (std::abs(dy - 14) < 1.5f || std::abs(dy - 26) < 1.0f) strip = strip * 0.9f;   // tyre tracks
                if (dy < 1.5f && (u / 12) % 2 == 0) strip = Rgb(226, 214, 180);                    // centre marks
                if (dy > 42) strip = Mix(strip, c, 0.5f);
                c = (dx > 0) ? Mix(strip, c, 0.6f) : strip;
            }
    }
    const uint32_t seed = KeySeed(key);
    std::vector<float> roadAt;
    // Built again because the field used for painting reaches only 15 pixels. The mask and the
    // wiggle of 10 must be the same as there, or the buildings would keep clear of a line that is
    // not the drawn one.
    if (key.Road) roadAt = DistanceField(FeatureLines(key.Road, 10), 40);
    auto clearOfRoad = [&](float x, float y, float need) {
        if (roadAt.empty()) return true;
        const int xi = std::clamp(int(x), 0, kChip - 1), yi = std::clamp(int(y), 0, kChip - 1);
        return roadAt[size_t(yi) * kChip + xi] > need;
    };
    // Villages: thatched huts about a yard, with palms.
    if (key.Own == 'v') {
        // The first 9 huts stand on a ring 70 to 86 pixels from the centre, the other 4 at 32 to
        // 40. A hut too near the road is left out, not moved.
        for (int k = 0; k < 13; ++k) {
            const float a = (k < 9 ? k * 2 * kPi / 9 : (k - 9) * 2 * kPi / 4 + 0.4f) + Hash01(seed, uint32_t(k)) * 0.6f;
            const float rad = k < 9 ? 70 + 16 * Hash01(seed, uint32_t(k), 2) : 32 + 8 * Hash01(seed, uint32_t(k), 2);
            const float x = 150 + rad * std::cos(a), y = 150 + rad * std::sin(a);
            if (!clearOfRoad(x, y, 26)) continue;
            const bool alongX = Hash01(seed, uint32_t(k), 3) > 0.5f;
            const TColor roof = Mix(Rgb(170, 136, 70), Rgb(196, 164, 96), Hash01(seed, uint32_t(k), 4));
            Hut(img, x, y, 30 + 8 * Hash01(seed, uint32_t(k), 5), 19, alongX, roof);
        }
        // Palms follow the huts, so leaves may hang over a roof. Adding k to the seed turns each
        // palm differently.
        for (int k = 0; k < 10; ++k) {
            const float a = Hash01(seed, uint32_t(k), 11) * 2 * kPi;
            const float rad = 95 + 35 * Hash01(seed, uint32_t(k), 12);
            const float x = 150 + rad * std::cos(a), y = 150 + rad * std::sin(a);
            if (clearOfRoad(x, y, 16)) Palm(img, x, y, 9 + 3 * Hash01(seed, uint32_t(k), 13), seed + uint32_t(k));
        }
    }
    // Airfield ground: earth revetments for the aircraft and a long barrack.
    if (key.Own == 'A') {
        for (int k = 0; k < 2; ++k) {
            // x is 80 to 100 or 220 to 240, so the 40 pixels on each side lie inside the chip and
            // the loops below need no bounds test.
            const float x = 80 + 140 * k + 20 * Hash01(seed, uint32_t(k), 21), y = 150;
            if (!clearOfRoad(x, y, 45)) continue;
            for (int v = int(y - 40); v <= int(y + 40); ++v)
                for (int u = int(x - 40); u <= int(x + 40); ++u) {
                    const float dx = std::abs(u + 0.5f - x), dy = std::abs(v + 0.5f - y);
                    const bool wall = (dx > 28 && dx < 38 && dy < 36) || (dy > 28 && dy < 38 && dx < 38);
                    if (!wall) continue;
                    TColor& c = img[size_t(v) * kChip + u];
                    const bool lit = (u + 0.5f - x) < 0 || (v + 0.5f - y) < 0;
                    c = Rgb(140, 112, 72) * (lit ? 1.12f : 0.8f);
                }
        }
        if (clearOfRoad(150, 60, 30)) Hut(img, 150, 50, 70, 20, true, Rgb(120, 110, 80));
    }

    TChipPicture pic;
    pic.Indices.resize(img.size());
    for (int v = 0; v < kChip; ++v)
        for (int u = 0; u < kChip; ++u) pic.Indices[size_t(v) * kChip + u] = q.Dithered(img[size_t(v) * kChip + u], u, v, 0.9f);
    pic.Small10.resize(100);
    pic.Surface10.resize(100);
    pic.Height10.resize(100);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            // Each cell sums 30 x 30 = 900 pixels, in full colour and not from the palette
            // indices.
            TColor sum;
            int counts[kSurfaceCount] = {};
            for (int v = j * 30; v < j * 30 + 30; ++v)
                for (int u = i * 30; u < i * 30 + 30; ++u) {
                    sum = sum + img[size_t(v) * kChip + u];
                    ++counts[S(u, v)];
                }
            pic.Small10[size_t(j * 10 + i)] = sum * (1.0f / 900);
            // The commonest surface; in a tie max_element returns the first, so the lower one.
            // Roads and rivers do not count, as they only change img.
            pic.Surface10[size_t(j * 10 + i)] = int8_t(std::max_element(counts, counts + kSurfaceCount) - counts);
            pic.Height10[size_t(j * 10 + i)] = E(i * 30 + 15, j * 30 + 15);
        }
    return pic;
}

}  // namespace

// Gives each distinct key one number and one picture, and fills TileMap with the numbers. The
// cells are visited in a fixed order and variants come from a hash of the place, so the same map
// gives the same numbering.
TGround BuildGround(const TMapSource& map, const TQuantizer& q)
{
    TGround g;
    std::map<TChipKey, int> number;
    TChipKey plain;
    plain.Own = '.';
    plain.Surface.fill(-1);
    // The plain chip is number 0 even if the map does not contain it.
    number[plain] = 0;
    g.Chips.push_back(plain);
    // Chips whose shape recurs four times or more get a second (and third) shape, chosen by place.
    std::map<TChipKey, int> seen;
    for (int x = 0; x < kMapSize; ++x)
        for (int y = 0; y < kMapSize; ++y) ++seen[KeyOf(map, x, y)];
    // Variants shift only the noise of borders and hills, so chips with neither get none and use
    // up no further numbers.
    auto shaped = [](const TChipKey& k) {
        bool any = ElevationOf(k.Own) > 0;
        for (int d = 0; d < 8; ++d) any = any || k.Surface[size_t(d)] >= 0 || k.Elevation[size_t(d)] > 0;
        return any;
    };
    for (int x = 0; x < kMapSize; ++x)
        for (int y = 0; y < kMapSize; ++y) {
            TChipKey k = KeyOf(map, x, y);
            // Read before Variant is set, because seen was filled with the keys as KeyOf returns
            // them.
            const int count = seen[k];
            // 4 to 7 occurrences share shapes 0 and 1, 8 or more share 0 to 2. Each shape in use
            // counts as a chip of its own.
            if (count >= 4 && shaped(k)) k.Variant = uint8_t(Hash(uint32_t(x), uint32_t(y), 99) % (count >= 8 ? 3u : 2u));
            auto it = number.find(k);
            if (it == number.end()) {
                // TileMap stores a number in one byte; at most 255 chips give the numbers 0 to
                // 254.
                if (g.Chips.size() >= 255) throw EGameError("map: more than 255 distinct ground chips");
                it = number.emplace(k, int(g.Chips.size())).first;
                g.Chips.push_back(k);
            }
            // TileMap runs down the columns, x first, unlike the rows of TMapSource. MakeWideMap
            // reads it the same way.
            g.TileMap[size_t(x * kMapSize + y)] = uint8_t(it->second);
        }
    // Scale, seed and octaves of the noise used while rendering. They repeat the literals of those
    // calls; if one side alone is changed, Periodic falls back to computing that noise at each
    // sample.
    std::vector<std::array<float, 3>> kinds = {{100, 601, 2}, {60, 600, 3}, {30, 81, 2}, {10, 91, 2}, {20, 95, 2}, {15, 71, 2}};
    for (int s = 0; s < kSurfaceCount; ++s) kinds.push_back({150, float(500 + s), 3});
    // Has to come before the textures and chips, which read the noise table from parallel jobs.
    PrepareNoise(kinds);
    const TTextures tex = MakeTextures();
    // Sized before the parallel loop, so each job fills its own element and nothing moves.
    g.Pictures.resize(g.Chips.size());
    ParallelFor(int(g.Chips.size()), [&](int i) { g.Pictures[size_t(i)] = RenderChip(g.Chips[size_t(i)], tex, q); });
    return g;
}

TArchiveImage MakeMapImage(const TGround& ground, const TQuantizer& q)
{
    // Patterns across then down; the row length divides the chip count, so every pattern is a chip.
    const int count = int(ground.Chips.size());
    // Ends as the largest divisor up to 16: 96 chips give 16 x 6, while 97, a prime, gives a
    // single column.
    int across = 1;
    for (int a = 1; a <= 16; ++a)
        if (count % a == 0) across = a;
    const int down = count / across;
    TArchiveImage img = MakeImage("MAP", across * kChip, down * kChip, kChip, kChip, false, 0);
    for (int slot = 0; slot < count; ++slot) {
        const TChipPicture& pic = ground.Pictures[size_t(slot)];
        const int ox = (slot % across) * kChip, oy = (slot / across) * kChip;
        for (int v = 0; v < kChip; ++v)
            std::copy_n(pic.Indices.begin() + size_t(v) * kChip, kChip, img.Pixels.begin() + size_t(oy + v) * img.Width + ox);
    }
    (void)q;
    return img;
}

TArchiveImage MakeWideMap(const TMapSource& map, const TGround& ground, const TQuantizer& q)
{
    // 1 pixel = 60 map pixels: 5 x 5 pixels per chip, averaged from the chip pictures.
    TRgba p(150, 150);
    // The ground is laid for the whole map first, since it would otherwise paint over the lines.
    for (int cy = 0; cy < kMapSize; ++cy)
        for (int cx = 0; cx < kMapSize; ++cx) {
            const TChipPicture& pic = ground.Pictures[ground.TileMap[size_t(cx * kMapSize + cy)]];
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 5; ++i) {
                    // 2 x 2 of the 10 x 10 averages.
                    TColor c;
                    // The pixel i = 2, j = 0 adds columns 4 and 5 of rows 0 and 1.
                    for (int b = 0; b < 2; ++b)
                        for (int a = 0; a < 2; ++a) c = c + pic.Small10[size_t((j * 2 + b) * 10 + i * 2 + a)];
                    // 0.25 makes the mean of the four, and 0.85 darkens the map a little.
                    p.At(cx * 5 + i, cy * 5 + j) = c * 0.25f * 0.85f;
                    p.Alpha(cx * 5 + i, cy * 5 + j) = 1;
                }
        }
    // Roads and rivers are too thin to survive the averaging: draw them as lines through the chips.
    auto line = [&](int cx, int cy, uint8_t mask, TColor c) {
        // The middle of the chip's 5 x 5 block; two steps in a direction reach the block's border,
        // where the neighbour's line goes on.
        const int mx = cx * 5 + 2, my = cy * 5 + 2;
        p.At(mx, my) = c;
        for (int d = 0; d < 4; ++d)
            if ((mask >> d) & 1)
                for (int k = 1; k <= 2; ++k) {
                    const int x = mx + kDirX[d] * k, y = my + kDirY[d] * k;
                    if (x >= 0 && y >= 0 && x < 150 && y < 150) p.At(x, y) = c;
                }
    };
    for (int cy = 0; cy < kMapSize; ++cy)
        for (int cx = 0; cx < kMapSize; ++cx) {
            const TChipKey k = KeyOf(map, cx, cy);
            // Rivers come before roads, so the road lies on top at a crossing. A sea chip is left
            // out even when a river joins it.
            if (k.River && k.Own != '~') line(cx, cy, k.River, Rgb(70, 110, 130));
            if (k.Road) line(cx, cy, k.Road, Rgb(196, 104, 60));
            // 10 is E + W, so a runway chip shows as a full bar even with no other runway beside
            // it.
            if (k.Own == '-') line(cx, cy, k.Runway | 10, Rgb(200, 160, 110));
        }
    TArchiveImage img = MakeImage("widemap", 150, 150, 150, 150, false, 0);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x) img.Pixels[size_t(y) * 150 + x] = q.Index(p.At(x, y));
    return img;
}

}  // namespace assets
