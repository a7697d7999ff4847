/*
 * Provides the repeatable randomness, the shared 256-entry palette and the colour-to-index mapping
 * that pictures are built with. Ramps is walked twice, by BuildDefaultPalette to fill the entries
 * and by WritePaletteFile to label them, so the two stay in step. A TQuantizer fills its whole
 * lookup table while it is constructed and is only read afterwards, so threads can share one.
 * MakeImage has to come before PutPattern, which relies on the pixel buffer and cell size it sets.
 */
#include "Common.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Types.h"

namespace assets {

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // The state already depends on the earlier arguments when the next one is folded in, so
    // argument order matters. Unsigned overflow wraps by definition, which keeps results identical
    // from run to run.
    uint32_t h = 0x9e3779b9u ^ a;
    for (uint32_t v : {b, c, d}) {
        h ^= v + 0x7f4a7c15u + (h << 6) + (h >> 2);
        h *= 0x85ebca6bu;
        h ^= h >> 13;
    }
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// Dropping 8 bits leaves 24, which a float holds exactly, so the result reaches at most
// 16777215/16777216 and cannot round up to 1.
float Hash01(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return float(Hash(a, b, c, d) >> 8) / 16777216.0f; }

namespace {

float Grad(int ix, int iy, uint32_t seed, float dx, float dy)
{
    const float angle = Hash01(uint32_t(ix), uint32_t(iy), seed) * 2 * kPi;
    return std::cos(angle) * dx + std::sin(angle) * dy;
}

int Wrap(int v, int period)
{
    if (period <= 0) return v;
    // The remainder keeps the sign of v: with period 8, -1 stays -1 and needs the added period to
    // become 7.
    v %= period;
    return v < 0 ? v + period : v;
}

}  // namespace

float Noise(float x, float y, uint32_t seed, int period)
{
    // Floor, not truncation, keeps cells equally wide below zero: x = -0.25 falls in cell -1 with
    // dx = 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float dx = x - fx, dy = y - fy;
    // This fade curve has zero first and second derivatives at 0 and 1, so neighbouring cells join
    // without visible creases.
    const float u = dx * dx * dx * (dx * (dx * 6 - 15) + 10);
    const float v = dy * dy * dy * (dy * (dy * 6 - 15) + 10);
    // The far corner is wrapped after the step: with period 8, cell 7 takes its right-hand
    // gradients from column 0, which closes the seam.
    const int x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period);
    const int y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
    const float n00 = Grad(x0, y0, seed, dx, dy);
    const float n10 = Grad(x1, y0, seed, dx - 1, dy);
    const float n01 = Grad(x0, y1, seed, dx, dy - 1);
    const float n11 = Grad(x1, y1, seed, dx - 1, dy - 1);
    return 1.41f * Lerp(Lerp(n00, n10, u), Lerp(n01, n11, u), v);
}

float Fbm(float x, float y, uint32_t seed, int octaves, int period)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(x, y, seed + uint32_t(o) * 101u, period);
        norm += amp;
        x *= 2;
        y *= 2;
        if (period > 0) period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

// ---------------------------------------------------------------------------------------------
// Palette

namespace {

struct TRamp {
    const char* Name;
    int Count;
    std::vector<TColor> Stops;   // dark to light, evenly spaced
};

TColor RampColor(const TRamp& ramp, int i)
{
    if (ramp.Count == 1) return ramp.Stops.front();
    // t is the position among the stops. Entry 10 of the 20 greys gives 10 / 19 * 2 = 1.05, so it
    // lies 5 percent of the way from the second stop to the third, a grey of about 134.
    const float t = float(i) / float(ramp.Count - 1) * float(ramp.Stops.size() - 1);
    // The last entry lands exactly on the last stop; capping k keeps k + 1 inside the list and
    // lets a mix of 1 return that stop.
    const int k = std::min(int(t), int(ramp.Stops.size()) - 2);
    return Mix(ramp.Stops[size_t(k)], ramp.Stops[size_t(k) + 1], t - float(k));
}

// The counts add up to 249. With the six fixed entries before them they fill indices 0 to 254 and
// leave 255 for the transparent one, so a ramp can grow only if another shrinks. The order here is
// the index order, and moving a ramp renumbers the entries after it.
std::vector<TRamp> Ramps()
{
    return {
        {"greys", 20, {Rgb(12, 12, 12), Rgb(128, 128, 128), Rgb(245, 245, 245)}},
        {"grass", 18, {Rgb(34, 54, 20), Rgb(96, 130, 52), Rgb(180, 194, 108)}},
        {"forest", 14, {Rgb(8, 24, 12), Rgb(34, 74, 36), Rgb(92, 130, 68)}},
        {"earth (laterite)", 14, {Rgb(56, 24, 12), Rgb(150, 72, 40), Rgb(216, 152, 108)}},
        {"sand", 10, {Rgb(120, 100, 64), Rgb(196, 172, 120), Rgb(240, 228, 192)}},
        {"river water", 10, {Rgb(34, 44, 34), Rgb(84, 100, 72), Rgb(152, 162, 122)}},
        {"sea", 14, {Rgb(8, 26, 50), Rgb(24, 80, 112), Rgb(112, 182, 192)}},
        {"olive drab", 12, {Rgb(24, 26, 12), Rgb(84, 86, 46), Rgb(172, 170, 112)}},
        {"khaki", 8, {Rgb(70, 58, 36), Rgb(150, 130, 88), Rgb(216, 202, 152)}},
        {"dark earth", 8, {Rgb(42, 30, 18), Rgb(112, 88, 58), Rgb(188, 162, 122)}},
        {"aircraft green", 10, {Rgb(16, 24, 14), Rgb(56, 72, 44), Rgb(132, 152, 102)}},
        {"blue", 12, {Rgb(10, 16, 40), Rgb(36, 56, 104), Rgb(152, 188, 226)}},
        {"fire", 16, {Rgb(60, 8, 4), Rgb(180, 40, 10), Rgb(240, 130, 20), Rgb(255, 222, 92), Rgb(255, 250, 214)}},
        {"smoke", 8, {Rgb(30, 26, 22), Rgb(88, 80, 70), Rgb(172, 162, 150)}},
        {"crimson", 6, {Rgb(80, 6, 10), Rgb(192, 22, 32), Rgb(242, 96, 92)}},
        {"thatch", 8, {Rgb(80, 60, 30), Rgb(170, 136, 70), Rgb(232, 210, 142)}},
        {"wood", 6, {Rgb(40, 26, 16), Rgb(100, 70, 42), Rgb(162, 126, 86)}},
        {"navy grey", 8, {Rgb(30, 36, 44), Rgb(92, 102, 112), Rgb(182, 190, 198)}},
        {"glass", 8, {Rgb(20, 34, 50), Rgb(80, 120, 150), Rgb(202, 230, 242)}},
        {"dry grass", 14, {Rgb(66, 76, 28), Rgb(140, 150, 60), Rgb(212, 212, 122)}},
        {"scrub", 10, {Rgb(48, 46, 26), Rgb(110, 102, 60), Rgb(182, 172, 122)}},
        {"shallow water", 8, {Rgb(30, 88, 98), Rgb(70, 150, 150), Rgb(172, 222, 212)}},
        {"outline darks", 7, {Rgb(14, 12, 10), Rgb(26, 22, 18)}},
    };
}

}  // namespace

TPaletteFile BuildDefaultPalette()
{
    TPaletteFile out;
    auto set = [&](int i, TColor c) {
        out.Palette.Entries[size_t(i)] = TPaletteEntry{uint8_t(std::lround(Clamp01(c.R) * 255)),
                                                        uint8_t(std::lround(Clamp01(c.G) * 255)),
                                                        uint8_t(std::lround(Clamp01(c.B) * 255)), 0};
    };
    set(0, Rgb(0, 0, 0));
    set(1, Rgb(255, 255, 255));
    set(2, Rgb(0, 255, 255));
    set(3, Rgb(255, 0, 0));
    set(4, Rgb(0, 255, 0));
    set(5, Rgb(255, 255, 0));
    int next = 6;
    for (const TRamp& ramp : Ramps())
        for (int i = 0; i < ramp.Count; ++i) set(next++, RampColor(ramp, i));
    set(next, Rgb(255, 0, 255));
    out.TransparentIndex = uint8_t(next);
    return out;
}

void WritePaletteFile(const std::string& path, const TPaletteFile& palette)
{
    std::ofstream f(path);
    if (!f) throw EGameError(path + ": cannot write");
    f << "# The one 256-colour palette of every picture (img.dat and mapimg.dat).\n"
         "# One entry per line in index order: R G B (0..255). '#' starts a comment.\n"
         "# Regenerate with: movrak-assets --write-palette data/palette\n"
         "# 0 black; 1 white, 2 aqua, 3 red, 4 lime, 5 yellow (exact, for the HUD); then ramps dark to light.\n";
    f << "transparent " << int(palette.TransparentIndex) << "\n";
    // The line lambda advances this shared index, so the loops below must emit entries strictly in
    // order. Numbers come from the palette passed in but ramp names from Ramps, so the notes fit
    // only a palette with the default layout.
    int index = 0;
    auto line = [&](const char* note) {
        const TPaletteEntry& e = palette.Palette.Entries[size_t(index)];
        f << int(e.R) << ' ' << int(e.G) << ' ' << int(e.B);
        if (note) f << "    # " << index << ' ' << note;
        f << '\n';
        ++index;
    };
    for (const char* n : {"black", "white", "aqua", "red", "lime", "yellow"}) line(n);
    for (const TRamp& ramp : Ramps())
        for (int i = 0; i < ramp.Count; ++i) line(i == 0 ? ramp.Name : nullptr);
    while (index < 256) line(index == palette.TransparentIndex ? "transparent" : nullptr);
}

TPaletteFile ReadPaletteFile(const std::string& path)
{
    std::ifstream f(path);
    if (!f) throw EGameError(path + ": cannot open the palette");
    TPaletteFile out;
    int count = 0;
    bool haveTransparent = false;
    std::string text;
    int lineNo = 0;
    while (std::getline(f, text)) {
        ++lineNo;
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream in(text);
        std::string first;
        if (!(in >> first)) continue;
        if (first == "transparent") {
            int t = -1;
            if (!(in >> t) || t < 0 || t > 255) throw EGameError(path + ":" + std::to_string(lineNo) + ": bad transparent index");
            out.TransparentIndex = uint8_t(t);
            haveTransparent = true;
            continue;
        }
        int r = 0, g = 0, b = 0;
        // Parsing restarts from the whole line because reading first has already consumed the red
        // value.
        std::istringstream entry(text);
        if (!(entry >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255 || count >= 256)
            throw EGameError(path + ":" + std::to_string(lineNo) + ": bad palette entry");
        out.Palette.Entries[size_t(count++)] = TPaletteEntry{uint8_t(r), uint8_t(g), uint8_t(b), 0};
    }
    // The default transparent index is itself a valid 255, so only the flag can reveal that the
    // line was absent.
    if (count != 256 || !haveTransparent) throw EGameError(path + ": a palette needs 256 entries and a transparent index");
    return out;
}

// ---------------------------------------------------------------------------------------------
// Colour mapping

namespace {

// Squared distance with weights that follow the mean red: about 2 for red and 3 for blue in
// colours without red, shifting to 3 and 2 at full red, with green fixed at 4. No root is taken,
// since only the order of distances counts.
int Distance(int r1, int g1, int b1, const TPaletteEntry& e)
{
    const int rm = (r1 + e.R) / 2;
    const int dr = r1 - e.R, dg = g1 - e.G, db = b1 - e.B;
    return ((512 + rm) * dr * dr >> 8) + 4 * dg * dg + ((767 - rm) * db * db >> 8);
}

}  // namespace

TQuantizer::TQuantizer(const TPaletteFile& palette)
    : Pal(palette.Palette), TransparentIndex(palette.TransparentIndex), Table(64 * 64 * 64)
{
    std::vector<int> usable;
    for (int i = 0; i < 256; ++i)
        if (i != TransparentIndex && i != 2 && i != 4) usable.push_back(i);   // aqua and lime are for the HUD only
    // Each r fills its own 4096-entry slice of Table, so the threads share no element. A cell is
    // judged by its middle: r = 10 covers reds 40 to 43 and is tested as 42.
    ParallelFor(64, [&](int r) {
        for (int g = 0; g < 64; ++g)
            for (int b = 0; b < 64; ++b) {
                const int cr = r * 4 + 2, cg = g * 4 + 2, cb = b * 4 + 2;
                int best = usable.front(), bestD = 1 << 30;
                for (int i : usable) {
                    const int d = Distance(cr, cg, cb, Pal.Entries[size_t(i)]);
                    // The strict comparison gives ties to the lower index.
                    if (d < bestD) bestD = d, best = i;
                }
                Table[size_t((r * 64 + g) * 64 + b)] = uint8_t(best);
            }
    });
}

uint8_t TQuantizer::Index(const TColor& c) const
{
    // Clamping comes after rounding, so colours pushed outside 0..1 by shading or dithering are
    // accepted. A red of 0.5 becomes 128 and then table row 32.
    const int r = std::clamp(int(c.R * 255.0f + 0.5f), 0, 255) >> 2;
    const int g = std::clamp(int(c.G * 255.0f + 0.5f), 0, 255) >> 2;
    const int b = std::clamp(int(c.B * 255.0f + 0.5f), 0, 255) >> 2;
    return Table[size_t((r * 64 + g) * 64 + b)];
}

uint8_t TQuantizer::Dithered(const TColor& c, int x, int y, float strength) const
{
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // t runs from -0.469 to +0.469 and averages zero over the 4x4 tile, so overall brightness is
    // kept. At strength 1 the shift is at most about 6.6 of 255 levels, the same for the three
    // channels.
    const float t = (float(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f - 0.5f;
    const float off = t * strength * (14.0f / 255.0f);
    return Index(TColor(c.R + off, c.G + off, c.B + off));
}

TColor TQuantizer::ColorOf(uint8_t index) const
{
    const TPaletteEntry& e = Pal.Entries[index];
    return Rgb(e.R, e.G, e.B);
}

// Threads draw the next index from one atomic counter, so a slow item does not hold up the others.
// The calling thread works too, and a count of 1 starts no thread. body must not throw: an
// exception leaving a pool thread ends the program.
void ParallelFor(int count, const std::function<void(int)>& body)
{
    // hardware_concurrency may return 0 when the number is unknown.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next++; i < count; i = next++) body(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::min(threads, count); ++t) pool.emplace_back(worker);
    worker();
    // The workers hold references to next and body, so they must finish before this function
    // returns.
    for (std::thread& t : pool) t.join();
}

TArchiveImage MakeImage(const std::string& name, int width, int height, int patternWidth, int patternHeight,
                        bool transparent, uint8_t transparentIndex)
{
    TArchiveImage image;
    image.Name = name;
    image.Width = width;
    image.Height = height;
    image.PatternWidth = patternWidth;
    image.PatternHeight = patternHeight;
    image.Transparent = transparent;
    image.TransparentColor = transparent ? transparentIndex : 0;
    // Cells or pixels that are not drawn later stay see-through, or index 0 in an opaque picture.
    image.Pixels.assign(size_t(width) * height, transparent ? transparentIndex : 0);
    return image;
}

void PutPattern(TArchiveImage& image, int index, const TRgba& pattern, const TQuantizer& q, bool dither)
{
    const int across = image.Width / image.PatternWidth;
    const int ox = (index % across) * image.PatternWidth, oy = (index / across) * image.PatternHeight;
    // Both limits apply: a pattern larger than its cell is cropped instead of spilling into the
    // next one, and a smaller one leaves the rest of the cell as it was.
    for (int y = 0; y < pattern.H && y < image.PatternHeight; ++y)
        for (int x = 0; x < pattern.W && x < image.PatternWidth; ++x) {
            // Pixels under half coverage overwrite what was there with the transparent index. An
            // opaque picture has no such index to use, so there alpha is ignored and the colour is
            // stored.
            uint8_t v = q.Transparent();
            if (pattern.Alpha(x, y) >= 0.5f || !image.Transparent)
                v = dither ? q.Dithered(pattern.At(x, y), x, y) : q.Index(pattern.At(x, y));
            image.Pixels[size_t(oy + y) * image.Width + ox + x] = v;
        }
}

}  // namespace assets
