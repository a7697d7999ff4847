// Pictures of shots, bombs, blasts and smoke.
#pragma once

#include <vector>

#include "Common.h"

namespace assets {

void AddEffectImages(std::vector<TArchiveImage>& out, const TQuantizer& q);

}  // namespace assets
