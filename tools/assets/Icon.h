// The program's icon for the desktop: the Hayabusa climbing out over a evening sky, on a badge.
#pragma once

#include <string>

namespace assets {

constexpr int kIconSize = 256;

// Writes the icon as a kIconSize x kIconSize PNG with transparency.
void WriteIcon(const std::string& path);

}  // namespace assets
