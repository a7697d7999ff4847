// Shared pieces of the asset generator: full-colour pictures, noise, the palette and its colour mapping.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ImageArchive.h"

namespace assets {

constexpr float kPi = 3.14159265358979f;

struct TColor {
    float R = 0, G = 0, B = 0;   // 0..1
    TColor() = default;
    constexpr TColor(float r, float g, float b) : R(r), G(g), B(b) {}
    TColor operator+(const TColor& o) const { return {R + o.R, G + o.G, B + o.B}; }
    TColor operator-(const TColor& o) const { return {R - o.R, G - o.G, B - o.B}; }
    TColor operator*(float k) const { return {R * k, G * k, B * k}; }
    TColor operator*(const TColor& o) const { return {R * o.R, G * o.G, B * o.B}; }
    float Luma() const { return 0.3f * R + 0.59f * G + 0.11f * B; }
};

// From 0..255 components.
constexpr TColor Rgb(int r, int g, int b) { return TColor(r / 255.0f, g / 255.0f, b / 255.0f); }
inline TColor Mix(const TColor& a, const TColor& b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Smooth(float e0, float e1, float x)
{
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A full-colour picture with coverage (alpha), rendered before it is mapped to the palette.
struct TRgba {
    int W = 0, H = 0;
    std::vector<TColor> C;
    std::vector<float> A;
    TRgba() = default;
    TRgba(int w, int h) : W(w), H(h), C(size_t(w) * h), A(size_t(w) * h, 0.0f) {}
    TColor& At(int x, int y) { return C[size_t(y) * W + x]; }
    float& Alpha(int x, int y) { return A[size_t(y) * W + x]; }
    const TColor& At(int x, int y) const { return C[size_t(y) * W + x]; }
    float Alpha(int x, int y) const { return A[size_t(y) * W + x]; }
};

// Integer hash and gradient noise. The periodic form repeats every `period` lattice cells, so a
// texture sampled in map coordinates joins seamlessly wherever the same period lands.
uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
float Hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
float Noise(float x, float y, uint32_t seed, int period = 0);                  // about -1..1
float Fbm(float x, float y, uint32_t seed, int octaves, int period = 0);       // about -1..1

// The palette: index 0 black, the exact UI colours, ramps, and one transparent index.
struct TPaletteFile {
    TPalette Palette;
    uint8_t TransparentIndex = 255;
};
TPaletteFile BuildDefaultPalette();
void WritePaletteFile(const std::string& path, const TPaletteFile& palette);
TPaletteFile ReadPaletteFile(const std::string& path);

// Maps full colours to palette indices: nearest by a weighted distance, through a lookup table.
// Entries that pictures must not use (the transparent one and the pure UI colours) are left out.
class TQuantizer {
public:
    explicit TQuantizer(const TPaletteFile& palette);
    uint8_t Index(const TColor& c) const;
    // Ordered (Bayer 4x4) dithering: mixes the neighbouring ramp entries of a smooth gradient.
    uint8_t Dithered(const TColor& c, int x, int y, float strength = 1.0f) const;
    uint8_t Transparent() const { return TransparentIndex; }
    TColor ColorOf(uint8_t index) const;
    const TPalette& Palette() const { return Pal; }

private:
    TPalette Pal;
    uint8_t TransparentIndex;
    std::vector<uint8_t> Table;   // 64 x 64 x 64
};

// Runs body(i) for i in 0..count-1 on a few threads; results must not depend on the order.
void ParallelFor(int count, const std::function<void(int)>& body);

// Picture helpers.
TArchiveImage MakeImage(const std::string& name, int width, int height, int patternWidth, int patternHeight,
                        bool transparent, uint8_t transparentIndex);
// Copies a rendered pattern (alpha >= 0.5 opaque) into pattern `index` of a sprite image.
void PutPattern(TArchiveImage& image, int index, const TRgba& pattern, const TQuantizer& q, bool dither = false);

}  // namespace assets
