// The present path shared by every back end: the 8-bit picture through its palette into 32-bit pixels.
#pragma once

#include <cstdint>

#include "Surface.h"

// Writes page's pixels as 0xAARRGGBB (alpha 255) into out, rows pitchPixels apart.
// out must hold page.Height() rows of at least page.Width() pixels.
void ConvertToArgb(const TSurface& page, const TPalette& palette, uint32_t* out, int pitchPixels);
