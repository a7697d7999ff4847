// The unit pictures (aircraft, vehicles, guns, tent, destroyer) and their debris companions.
#pragma once

#include <memory>
#include <vector>

#include "Common.h"
#include "Model.h"

namespace assets {

// Frames per heading sector of every turning unit (frame k turned clockwise by k * 360 / kHeadingFrames).
constexpr int kHeadingFrames = 72;

void AddUnitImages(std::vector<TArchiveImage>& out, const TQuantizer& q);

// The player's aircraft, the Ki-43 "Hayabusa" (the program's icon shows it too).
std::unique_ptr<TModel> HayabusaModel();

// The debris companion of a unit: its frame-0 picture cut into a grid of scorched pieces.
TArchiveImage MakeDebrisImage(const std::string& name, const TRgba& picture, const TQuantizer& q, uint32_t seed);

}  // namespace assets
