#include "Icon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Png.h"
#include "Units.h"

namespace assets {

namespace {

constexpr float kCorner = 40;        // radius of the badge's rounded corners
constexpr float kZoom = 2.7f;        // the 80-pixel aircraft drawn 216 pixels wide
constexpr float kHeading = -40;      // nose to the upper right
constexpr float kShadowOffset = 10;  // the aircraft's shadow on the sky, to the lower right

// Coverage of the rounded square at the pixel's centre (one pixel of soft edge).
float BadgeCoverage(int x, int y)
{
    const float cx = x + 0.5f, cy = y + 0.5f, size = float(kIconSize);
    const float dx = std::max({kCorner - cx, cx - (size - kCorner), 0.0f});
    const float dy = std::max({kCorner - cy, cy - (size - kCorner), 0.0f});
    const float outside = std::sqrt(dx * dx + dy * dy) - kCorner;
    return Clamp01(0.5f - outside);
}

// Evening sky: deep blue above, warm near the horizon, a band of jungle below.
TColor Sky(int y)
{
    const float t = float(y) / kIconSize;
    if (t > 0.82f) return Mix(Rgb(46, 84, 40), Rgb(28, 52, 26), (t - 0.82f) / 0.18f);
    if (t > 0.55f) return Mix(Rgb(116, 150, 190), Rgb(236, 196, 140), (t - 0.55f) / 0.27f);
    return Mix(Rgb(34, 64, 128), Rgb(116, 150, 190), t / 0.55f);
}

}  // namespace

void WriteIcon(const std::string& path)
{
    TRenderOptions options;
    options.Zoom = kZoom;
    const auto model = HayabusaModel();
    model->Finish();
    const TRgba plane = model->Render(kHeading, options);
    const int left = (kIconSize - plane.W) / 2, top = (kIconSize - plane.H) / 2 - 6;
    auto planeAlpha = [&](int x, int y) {
        const int px = x - left, py = y - top;
        return px >= 0 && py >= 0 && px < plane.W && py < plane.H ? plane.Alpha(px, py) : 0.0f;
    };
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(kIconSize) * kIconSize * 4);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            TColor c = Sky(y);
            const float shadow = planeAlpha(x - int(kShadowOffset), y - int(kShadowOffset));
            c = Mix(c, c * 0.55f, shadow * 0.6f);
            const float a = planeAlpha(x, y);
            if (a > 0) c = Mix(c, plane.At(x - left, y - top), a);
            // A light rim, as on the badges of the time.
            const float rim = BadgeCoverage(x, y) - std::min(BadgeCoverage(x - 3, y - 3), BadgeCoverage(x + 3, y + 3));
            c = Mix(c, Rgb(240, 236, 220), Clamp01(rim) * 0.7f);
            for (float v : {c.R, c.G, c.B}) rgba.push_back(uint8_t(std::lround(Clamp01(v) * 255)));
            rgba.push_back(uint8_t(std::lround(BadgeCoverage(x, y) * 255)));
        }
    WritePng(path, kIconSize, kIconSize, rgba, true);
}

}  // namespace assets
