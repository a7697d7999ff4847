// The program's icon for the desktop: the Hayabusa climbing out over a evening sky, on a badge.
#pragma once

#include <string>

namespace assets {

constexpr int kIconSize = 256;

// Writes the icon as a kIconSize x kIconSize PNG with transparency.
void WriteIcon(const std::string& path);
// Writes it as a Windows icon file: 32-bit images with alpha at 16, 24, 32, 48, 64 and 128 pixels.
void WriteWindowsIcon(const std::string& path);

}  // namespace assets
