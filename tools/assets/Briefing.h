// The briefing pictures of mapimg.dat: the military map of the region ("movrak1") and one picture
// per built-in mission with that mission's marks (data/map/briefings.txt).
#pragma once

#include <vector>

#include "Common.h"
#include "Terrain.h"

namespace assets {

constexpr int kBriefWidth = 300;
constexpr int kBriefHeight = 305;

void AddBriefingImages(std::vector<TArchiveImage>& out, const TMapSource& map, const TGround& ground,
                       const std::string& briefingsPath, const TQuantizer& q);

}  // namespace assets
