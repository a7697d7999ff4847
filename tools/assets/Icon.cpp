/*
 * Composes a badge with the aircraft on an evening sky and writes it as a PNG or as a Windows icon
 * with six sizes. IconPixels makes the one large RGBA picture that both writers start from. For
 * the Windows icon, Shrunk scales that picture down and IconEntry packs each size. The entries are
 * finished before the directory is written, because the directory states their lengths and
 * offsets.
 */
#include "Icon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "Png.h"
#include "Units.h"
#include "platform/Types.h"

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
    // dx and dy are positive only within kCorner of a side, so the rounding acts where both are.
    // Halfway along the left side pixel 0 gives 39.5 - 40 = -0.5 and full coverage. Positions
    // outside the picture give 0, which the rim in IconPixels relies on.
    const float dx = std::max({kCorner - cx, cx - (size - kCorner), 0.0f});
    const float dy = std::max({kCorner - cy, cy - (size - kCorner), 0.0f});
    const float outside = std::sqrt(dx * dx + dy * dy) - kCorner;
    return Clamp01(0.5f - outside);
}

// Evening sky: deep blue above, warm near the horizon, a band of jungle below.
TColor Sky(int y)
{
    const float t = float(y) / kIconSize;
    // The tests run from the bottom band up, so each may assume the ones before it failed. The two
    // sky bands share a colour at 0.55 and join smoothly; the jump at 0.82 forms the horizon.
    if (t > 0.82f) return Mix(Rgb(46, 84, 40), Rgb(28, 52, 26), (t - 0.82f) / 0.18f);
    if (t > 0.55f) return Mix(Rgb(116, 150, 190), Rgb(236, 196, 140), (t - 0.55f) / 0.27f);
    return Mix(Rgb(34, 64, 128), Rgb(116, 150, 190), t / 0.55f);
}

std::vector<uint8_t> IconPixels()
{
    TRenderOptions options;
    options.Zoom = kZoom;
    const auto model = HayabusaModel();
    model->Finish();
    const TRgba plane = model->Render(kHeading, options);
    const int left = (kIconSize - plane.W) / 2, top = (kIconSize - plane.H) / 2 - 6;
    // Returns 0 outside the rendered aircraft, so shifted shadow lookups need no bounds check of
    // their own.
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
            // A full shadow leaves 73 percent of the sky's brightness: 1 - 0.6 * 0.45. It is laid
            // down before the aircraft, which then covers its own shadow.
            c = Mix(c, c * 0.55f, shadow * 0.6f);
            const float a = planeAlpha(x, y);
            // A positive alpha also proves that the position lies inside plane, which At does not
            // check.
            if (a > 0) c = Mix(c, plane.At(x - left, y - top), a);
            // A light rim, as on the badges of the time.
            const float rim = BadgeCoverage(x, y) - std::min(BadgeCoverage(x - 3, y - 3), BadgeCoverage(x + 3, y + 3));
            // rim is high where a pixel is inside the badge but one 3 pixels away along the
            // diagonal is not, which gives a narrow band at the edge.
            c = Mix(c, Rgb(240, 236, 220), Clamp01(rim) * 0.7f);
            for (float v : {c.R, c.G, c.B}) rgba.push_back(uint8_t(std::lround(Clamp01(v) * 255)));
            rgba.push_back(uint8_t(std::lround(BadgeCoverage(x, y) * 255)));
        }
    return rgba;
}

// One size of the icon: area-weighted averages of the big picture (colours weighted by alpha).
std::vector<uint8_t> Shrunk(const std::vector<uint8_t>& rgba, int size)
{
    std::vector<uint8_t> out(size_t(size) * size * 4);
    const double step = double(kIconSize) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sum[3] = {0, 0, 0}, alpha = 0, area = 0;
            const double x0 = x * step, x1 = (x + 1) * step, y0 = y * step, y1 = (y + 1) * step;
            for (int sy = int(y0); sy < std::min(kIconSize, int(std::ceil(y1))); ++sy)
                for (int sx = int(x0); sx < std::min(kIconSize, int(std::ceil(x1))); ++sx) {
                    // The weight is the overlap of source pixel and target pixel. With a step of
                    // 2.5, target column 1 spans 2.5 to 5 and takes half of source column 2 and
                    // all of 3 and 4.
                    const double w = (std::min(x1, sx + 1.0) - std::max(x0, double(sx))) *
                                     (std::min(y1, sy + 1.0) - std::max(y0, double(sy)));
                    if (w <= 0) continue;
                    const uint8_t* p = &rgba[(size_t(sy) * kIconSize + sx) * 4];
                    const double a = w * p[3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += a * p[c];
                    alpha += a;
                    area += w;
                }
            uint8_t* d = &out[(size_t(y) * size + x) * 4];
            // Dividing by the summed alpha keeps clear pixels from tinting the edges; a fully
            // clear target has no colour to average and becomes black.
            for (int c = 0; c < 3; ++c) d[c] = alpha > 0 ? uint8_t(std::lround(std::clamp(sum[c] / alpha, 0.0, 255.0))) : 0;
            d[3] = uint8_t(std::lround(std::clamp(255.0 * alpha / area, 0.0, 255.0)));
        }
    return out;
}

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Low half first, and Put16 writes its low byte first, so 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// An icon image as icon files hold it: a BITMAPINFOHEADER with the height doubled, BGRA rows
// bottom-up, then the 1-bit mask of the clear pixels.
std::vector<uint8_t> IconEntry(const std::vector<uint8_t>& rgba, int size)
{
    std::vector<uint8_t> out;
    Put32(out, 40);
    Put32(out, uint32_t(size));
    Put32(out, uint32_t(size) * 2);
    Put16(out, 1);
    Put16(out, 32);
    // These six zero fields complete the header: 16 bytes above plus 24 here make the 40 it
    // declares.
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    // Mask rows are padded to whole 32-bit words: 24 pixels take 4 bytes, 48 take 8.
    const size_t maskRow = size_t((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskRow, 0);
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < size; ++x)
            if (rgba[(size_t(y) * size + x) * 4 + 3] == 0) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

void WriteIcon(const std::string& path)
{
    WritePng(path, kIconSize, kIconSize, IconPixels(), true);
}

void WriteWindowsIcon(const std::string& path)
{
    static constexpr int kSizes[] = {16, 24, 32, 48, 64, 128};
    const std::vector<uint8_t> big = IconPixels();
    std::vector<std::vector<uint8_t>> entries;
    for (int size : kSizes) entries.push_back(IconEntry(Shrunk(big, size), size));
    std::vector<uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);   // an icon, not a cursor
    Put16(file, uint16_t(entries.size()));
    // Image data begins after the 6-byte header and a 16-byte record per size, at 102 for six
    // sizes. The 16-pixel entry takes 40 + 1024 + 64 = 1128 bytes, so the next one starts at 1230.
    uint32_t offset = 6 + 16 * uint32_t(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // Width and height have one byte each; the zeros are the colour count, unused at 32 bits,
        // and a reserved byte.
        file.insert(file.end(), {uint8_t(kSizes[i]), uint8_t(kSizes[i]), 0, 0});
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, uint32_t(entries[i].size()));
        Put32(file, offset);
        offset += uint32_t(entries[i].size());
    }
    // The images must follow in the order of the directory, since the offsets were added up that
    // way.
    for (const auto& entry : entries) file.insert(file.end(), entry.begin(), entry.end());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size())))
        throw EGameError(path + ": cannot write");
}

}  // namespace assets
