// The generated pictures and waves: every name the game asks for, with the sizes and frame counts
// the rules and the gun tables rely on, ground chips that join, and clean RIFF waves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/ImageArchive.h"
#include "platform/WaveData.h"

namespace {

const std::string kGameDir = MOVRAK_GAME_DIR;

const TImageArchive& Img()
{
    static const TImageArchive a = ReadImageArchive(kGameDir + "/img.dat");
    return a;
}

const TImageArchive& MapImg()
{
    static const TImageArchive a = ReadImageArchive(kGameDir + "/mapimg.dat");
    return a;
}

const TArchiveImage* Find(const TImageArchive& a, const std::string& name)
{
    for (const TArchiveImage& i : a.Images)
        if (i.Name == name) return &i;
    return nullptr;
}

int Patterns(const TArchiveImage& i)
{
    if (i.PatternWidth <= 0) return 1;
    return (i.Width / i.PatternWidth) * (i.Height / i.PatternHeight);
}

uint8_t PixelOf(const TArchiveImage& i, int pattern, int x, int y)
{
    const int across = i.Width / i.PatternWidth;
    return i.Pixels[size_t((pattern / across) * i.PatternHeight + y) * i.Width + (pattern % across) * i.PatternWidth + x];
}

bool Opaque(const TArchiveImage& i, int pattern, int x, int y) { return PixelOf(i, pattern, x, y) != i.TransparentColor; }

TEST(Assets, EveryPictureWithItsFramesAndPatternSize)
{
    struct Case { const char* Name; int Frames; int PatternW; int PatternH; };
    // Frame counts: turning units one frame per 5 degrees; guns as the set-up rules give them.
    for (const Case c : {Case{"hayabusa", 72, 80, 80}, {"spitfire", 72, 84, 84}, {"hurricane", 72, 78, 78}, {"P40", 72, 78, 78},
                         {"F6F", 72, 86, 86}, {"C47", 72, 150, 150}, {"burenimu", 72, 120, 120}, {"M3_dai", 72, 72, 72},
                         {"M3_hou", 72, 32, 32}, {"Track", 72, 48, 48}, {"tractor", 72, 48, 48}, {"AAGun", 8, 40, 40},
                         {"155mm", 32, 64, 64}, {"tent", 1, 72, 40}, {"Fletcher", 1, 300, 56}, {"50cal", 1, 6, 6},
                         {"bomb", 1, 10, 10}, {"cross", 1, 16, 16}, {"Explosion", 8, 64, 64}, {"explosion_s", 8, 24, 24},
                         {"Smoke", 4, 20, 20}, {"rocket_smoke", 4, 14, 14}, {"MAP", -1, 300, 300}, {"widemap", 1, 150, 150}}) {
        SCOPED_TRACE(c.Name);
        const TArchiveImage* i = Find(Img(), c.Name);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->PatternWidth, c.PatternW);
        EXPECT_EQ(i->PatternHeight, c.PatternH);
        if (c.Frames > 0) EXPECT_EQ(Patterns(*i), c.Frames);
    }
}

TEST(Assets, TurretSitsCentredOnTheHull)
{
    const TArchiveImage* hull = Find(Img(), "M3_dai");
    const TArchiveImage* turret = Find(Img(), "M3_hou");
    ASSERT_TRUE(hull && turret);
    // Drawn at the hull's top-left + (20, 20): centred when the hull is 40 wider.
    EXPECT_EQ(hull->PatternWidth, turret->PatternWidth + 40);
    EXPECT_EQ(Patterns(*hull), Patterns(*turret));
}

TEST(Assets, GunMuzzlesLieOnTheAircraft)
{
    // Facing right (frame 0), in image pixels: each muzzle is on the picture or within a pixel of it.
    struct Case { const char* Name; int X, Y; };
    for (const Case c : {Case{"hayabusa", 54, 37}, {"hayabusa", 54, 42}, {"hayabusa", 53, 37}, {"hayabusa", 53, 42},
                         {"spitfire", 55, 20}, {"spitfire", 54, 64}, {"hurricane", 54, 20}, {"hurricane", 54, 57},
                         {"P40", 54, 20}, {"P40", 54, 57}, {"F6F", 53, 27}, {"F6F", 53, 24}, {"F6F", 52, 21},
                         {"F6F", 53, 59}, {"F6F", 53, 62}, {"F6F", 52, 65}}) {
        const TArchiveImage* i = Find(Img(), c.Name);
        ASSERT_NE(i, nullptr);
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) near = near || Opaque(*i, 0, c.X + dx, c.Y + dy);
        EXPECT_TRUE(near) << c.Name << " " << c.X << "," << c.Y;
    }
    // The player's guns are at the nose: nothing of the aircraft lies more than a few pixels ahead.
    const TArchiveImage* h = Find(Img(), "hayabusa");
    for (int x = 62; x < 80; ++x)
        for (int y = 0; y < 80; ++y) EXPECT_FALSE(Opaque(*h, 0, x, y)) << x << "," << y;
}

TEST(Assets, EveryDestroyableUnitHasItsDebris)
{
    for (const char* unit : {"hayabusa", "spitfire", "hurricane", "P40", "F6F", "C47", "burenimu", "M3_dai", "Track", "tractor",
                             "AAGun", "155mm", "tent"}) {
        SCOPED_TRACE(unit);
        const TArchiveImage* u = Find(Img(), unit);
        const TArchiveImage* d = Find(Img(), std::string(unit) + "_JIB");
        ASSERT_TRUE(u && d);
        // The pieces lie where they sat in the unit's picture: the debris picture is one unit frame.
        EXPECT_EQ(d->Width, u->PatternWidth);
        EXPECT_EQ(d->Height, u->PatternHeight);
        EXPECT_GE(Patterns(*d), 12);
        EXPECT_LE(Patterns(*d), 20);
        EXPECT_TRUE(d->Transparent);
        int opaque = 0;
        for (uint8_t v : d->Pixels) opaque += v != d->TransparentColor;
        EXPECT_GT(opaque, 20);
    }
    // The destroyer's debris is derived by the game at start-up.
    EXPECT_EQ(Find(Img(), "Fletcher_JIB"), nullptr);
}

TEST(Assets, SpritesAreTransparentGroundIsNot)
{
    const uint8_t transparent = Find(Img(), "hayabusa")->TransparentColor;
    for (const TArchiveImage& i : Img().Images) {
        SCOPED_TRACE(i.Name);
        const bool ground = i.Name == "MAP" || i.Name == "widemap";
        EXPECT_EQ(i.Transparent, !ground);
        if (i.Transparent) EXPECT_EQ(i.TransparentColor, transparent);
        if (ground)
            for (uint8_t v : i.Pixels) ASSERT_NE(v, transparent);   // not a single see-through pixel
    }
}

TEST(Assets, HitFlashHasAtLeastTheBlastsFrames)
{
    // A flash takes the blast's frame count, so it must hold as many patterns.
    const TArchiveImage* blast = Find(Img(), "Explosion");
    const TArchiveImage* flash = Find(Img(), "explosion_s");
    ASSERT_TRUE(blast && flash);
    EXPECT_GE(Patterns(*blast), 8);
    EXPECT_GE(Patterns(*flash), Patterns(*blast));
}

TEST(Assets, PaletteHasTheExactColoursAndIsShared)
{
    const TPalette& p = Img().Palette;
    EXPECT_EQ(p.Entries[0], (TPaletteEntry{0, 0, 0, 0}));
    for (const TPaletteEntry c : {TPaletteEntry{255, 255, 255, 0}, {0, 255, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {255, 255, 0, 0}}) {
        bool found = false;
        for (const TPaletteEntry& e : p.Entries) found = found || e == c;
        EXPECT_TRUE(found) << int(c.R) << "," << int(c.G) << "," << int(c.B);
    }
    EXPECT_EQ(MapImg().Palette, p);
}

TEST(Assets, BriefingPicturesFitThePanel)
{
    for (const char* name : {"movrak1", "brief_tair", "brief_tgnd", "brief_1", "brief_2", "brief_3", "brief_4", "brief_5"}) {
        const TArchiveImage* i = Find(MapImg(), name);
        ASSERT_NE(i, nullptr) << name;
        EXPECT_LE(i->Width, 300);
        EXPECT_LE(i->Height, 305);
        EXPECT_FALSE(i->Transparent);
    }
    // Each mission's picture carries its own marks.
    EXPECT_NE(Find(MapImg(), "brief_1")->Pixels, Find(MapImg(), "movrak1")->Pixels);
    EXPECT_NE(Find(MapImg(), "brief_1")->Pixels, Find(MapImg(), "brief_2")->Pixels);
}

std::vector<uint8_t> TileMap()
{
    std::ifstream f(kGameDir + "/../gen/tilemap.bin", std::ios::binary);
    std::vector<uint8_t> t(900);
    f.read(reinterpret_cast<char*>(t.data()), 900);
    EXPECT_EQ(f.gcount(), 900);
    return t;
}

TEST(Assets, TileMapNamesChipsOfMap)
{
    const TArchiveImage* map = Find(Img(), "MAP");
    ASSERT_NE(map, nullptr);
    EXPECT_LT(Patterns(*map), 256);
    for (uint8_t n : TileMap()) EXPECT_LT(int(n), Patterns(*map));
}

// Neighbouring chips meet without a seam: across every chip border of the map, the colour steps
// no more than it does between neighbouring columns inside the chips; and where a road leaves a
// chip, it enters the next one at the same rows.
TEST(Assets, MapChipsJoin)
{
    const TArchiveImage& map = *Find(Img(), "MAP");
    const TPalette& pal = Img().Palette;
    const std::vector<uint8_t> tiles = TileMap();
    auto pixel = [&](int chip, int x, int y) -> const TPaletteEntry& {
        const int across = map.Width / 300;
        return pal.Entries[map.Pixels[size_t((chip / across) * 300 + y) * map.Width + (chip % across) * 300 + x]];
    };
    auto diff = [](const TPaletteEntry& a, const TPaletteEntry& b) {
        return std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B);
    };
    auto road = [](const TPaletteEntry& e) { return e.R > 140 && e.R > e.G + 45 && e.B < e.G; };
    double across = 0, inside = 0;
    int roadEdges = 0;
    for (int x = 0; x + 1 < 30; ++x)
        for (int y = 0; y < 30; ++y) {
            const int a = tiles[size_t(x * 30 + y)], b = tiles[size_t((x + 1) * 30 + y)];
            int roadA = 0, roadBoth = 0;
            for (int v = 0; v < 300; ++v) {
                across += diff(pixel(a, 299, v), pixel(b, 0, v));
                inside += diff(pixel(a, 298, v), pixel(a, 299, v));
                const bool ra = road(pixel(a, 299, v)), rb = road(pixel(b, 0, v)) || road(pixel(b, 1, v));
                roadA += ra;
                roadBoth += ra && rb;
            }
            if (roadA >= 8) {
                ++roadEdges;
                EXPECT_GE(roadBoth * 10, roadA * 8) << "road from chip " << x << "," << y;
            }
        }
    EXPECT_GT(roadEdges, 5);   // the west roads cross many chip borders
    EXPECT_LT(across, inside * 1.6) << "seams between chips";
}

// ----- waves -----------------------------------------------------------------------------------

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

TEST(Assets, NineWavesWithTheirLimits)
{
    const std::map<std::string, int> want = {{"baku", 1}, {"Explosion", 2}, {"30cal", 2}, {"50cal", 2}, {"kan", 2},
                                             {"bazooka", 1}, {"bomb_drop", 0}, {"destroyed", 0}, {"tank_hou", 2}};
    ASSERT_EQ(kWaveCount, 9);
    for (int i = 0; i < kWaveCount; ++i) {
        const TWaveData& w = kWaves[i];
        SCOPED_TRACE(w.Name);
        ASSERT_TRUE(want.count(w.Name));
        EXPECT_EQ(w.Limit, want.at(w.Name));
        ASSERT_GE(w.Size, 44u);
        EXPECT_EQ(std::memcmp(w.Riff, "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(w.Riff + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(U32(w.Riff + 4), w.Size - 8);
        EXPECT_EQ(w.Riff[20] | (w.Riff[21] << 8), 1);    // PCM
        EXPECT_EQ(w.Riff[22] | (w.Riff[23] << 8), 1);    // mono
        const uint32_t rate = U32(w.Riff + 24);
        EXPECT_TRUE(rate == 22050 || rate == 44100);
        EXPECT_EQ(w.Riff[34] | (w.Riff[35] << 8), 16);
        EXPECT_EQ(std::memcmp(w.Riff + 36, "data", 4), 0);
        const uint32_t bytes = U32(w.Riff + 40);
        ASSERT_EQ(bytes + 44, w.Size);
        const size_t n = bytes / 2;
        EXPECT_NEAR(double(w.DurationMs), n * 1000.0 / rate, 1.0);
        auto sample = [&](size_t k) { return int16_t(w.Riff[44 + 2 * k] | (w.Riff[45 + 2 * k] << 8)); };
        // No click at either end; something audible in between.
        EXPECT_LT(std::abs(sample(0)), 200);
        EXPECT_LT(std::abs(sample(n - 1)), 200);
        int peak = 0;
        for (size_t k = 0; k < n; ++k) peak = std::max(peak, std::abs(int(sample(k))));
        EXPECT_GT(peak, 8000);
        if (std::string(w.Name) == "30cal" || std::string(w.Name) == "50cal") EXPECT_LT(w.DurationMs, 120);
    }
}

}  // namespace
