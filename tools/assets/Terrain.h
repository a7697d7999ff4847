// The region map: its text source, the ground chips of "MAP" chosen from each chip's neighbours,
// and the small renderings of the whole region ("widemap" and the briefing maps).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Common.h"

namespace assets {

constexpr int kMapSize = 30;      // chips across and down
constexpr int kChip = 300;        // pixels of one chip

// Surfaces in the order of their priority: a surface spreads over the edges of its lower neighbours.
enum ESurface : int8_t { sSea, sSand, sVillage, sAirfield, sGrass, sScrub, sPaddy, sJungle, kSurfaceCount };

struct TMapSource {
    std::array<std::string, kMapSize> Rows;   // Rows[y][x]
    char At(int x, int y) const;              // wraps around: the engine repeats the map beyond its edges
    static TMapSource Load(const std::string& path);
};

ESurface SurfaceOf(char c);
int ElevationOf(char c);
bool RoadLike(char c);
bool RiverLike(char c);

// Everything a chip's picture depends on.
struct TChipKey {
    char Own = '.';
    std::array<int8_t, 8> Surface{};     // surfaces of N, E, S, W, NE, SE, SW, NW that spread in (-1 none)
    std::array<int8_t, 8> Elevation{};   // their heights where higher than this chip's (0 none)
    uint8_t Road = 0, River = 0, Runway = 0;   // joins to N, E, S, W (bits 0..3)
    uint8_t Variant = 0;   // chips that recur often come in a few shapes, so their edges do not repeat
    auto operator<=>(const TChipKey&) const = default;
};

TChipKey KeyOf(const TMapSource& map, int x, int y);

struct TChipPicture {
    std::vector<uint8_t> Indices;      // 300 x 300
    std::vector<TColor> Small10;       // 10 x 10 averages (briefing map)
    std::vector<int8_t> Surface10;     // 10 x 10 dominant surface
    std::vector<float> Height10;       // 10 x 10 elevation
};

struct TGround {
    std::vector<TChipKey> Chips;              // chip number -> key
    std::array<uint8_t, kMapSize * kMapSize> TileMap{};   // x * 30 + y -> chip number
    std::vector<TChipPicture> Pictures;
};

// Picks the distinct chips (chip 0 is plain grass, the rest in the order they first appear in the
// mission-record order x * 30 + y) and renders them.
TGround BuildGround(const TMapSource& map, const TQuantizer& q);
TArchiveImage MakeMapImage(const TGround& ground, const TQuantizer& q);
TArchiveImage MakeWideMap(const TMapSource& map, const TGround& ground, const TQuantizer& q);

}  // namespace assets
