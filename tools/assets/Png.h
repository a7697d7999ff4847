// Writes an 8-bit RGB picture as a PNG file (libpng).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// rgb holds width * height * 3 bytes (4 with alpha), rows top to bottom. Raises EGameError when it
// cannot write.
void WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, bool alpha = false);

}  // namespace assets
