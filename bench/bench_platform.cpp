// Speed of the platform layer's per-frame paths: presenting the 8-bit page, and a busy sprite frame.
// Each benchmark also reports the heap allocations per frame (goal: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/ImageList.h"
#include "platform/PresentPath.h"
#include "platform/SpriteEngine.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}

void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TPalette MakePalette()
{
    TPalette palette;
    for (int i = 0; i < 256; ++i)
        palette.Entries[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                                   static_cast<uint8_t>(i * 7), 0};
    return palette;
}

void BM_PresentConvert640x480(benchmark::State& state)
{
    TSurface page(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) page.Line(y)[x] = static_cast<uint8_t>(x * 3 + y * 5);
    TPalette palette = MakePalette();
    std::vector<uint32_t> texture(640 * 480);
    uint64_t before = gAllocations.load();
    for (auto _ : state) {
        ConvertToArgb(page, palette, texture.data(), 640);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PresentConvert640x480)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// An aircraft-like sprite: animates and drifts, wrapping inside its lane.
class TBenchSprite : public TImageSprite {
public:
    using TImageSprite::TImageSprite;
    double Left = 0, Span = 0;
protected:
    void DoMove(int32_t moveCount) override
    {
        TImageSprite::DoMove(moveCount);
        X += 0.05 * moveCount;
        if (X > Left + Span) X = Left;
    }
};

void BM_SpriteFrame500(benchmark::State& state)
{
    TImageList images;
    // Sixteen 80x80 headings in a 4x4 sheet; a disc on a transparent ground (about 55 % ink).
    TPictureItem& plane = images.Add();
    plane.Name = "plane";
    plane.Picture.SetSize(320, 320);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x) {
            int dx = x % 80 - 40, dy = y % 80 - 40;
            plane.Picture.Line(y)[x] = dx * dx + dy * dy < 33 * 33 ? static_cast<uint8_t>(100 + (x ^ y) % 50) : 255;
        }
    plane.PatternWidth = 80;
    plane.PatternHeight = 80;
    plane.Transparent = true;
    plane.TransparentColor = 255;
    // Terrain: four opaque 300x300 chips.
    TPictureItem& chips = images.Add();
    chips.Name = "chips";
    chips.Picture.SetSize(600, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) chips.Picture.Line(y)[x] = static_cast<uint8_t>(20 + (x / 7 + y / 5) % 30);
    chips.PatternWidth = 300;
    chips.PatternHeight = 300;

    TSurface screen(640, 480);
    TSpriteEngine engine;
    engine.SetSurface(&screen);
    engine.SetImages(&images);
    auto* ground = new TBackgroundSprite(&engine);
    ground->Image = &chips;
    ground->SetZ(-100);
    ground->SetMapSize(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) ground->SetChip(x, y, (x * 7 + y * 3) % 4);
    engine.X = -1234;
    engine.Y = -2345;
    for (int i = 0; i < 500; ++i) {
        auto* s = new TBenchSprite(&engine);
        s->SetImage(&plane);
        s->AnimCount = s->PatternCountForAnim();
        s->AnimLooped = true;
        s->AnimSpeed = 0.01;
        s->AnimPos = i % 16;
        s->SetZ(i % 5);
        s->Collisioned = false;
        bool onScreen = i % 2 == 0;
        // On screen: inside the 640x480 view at the scroll offset; off screen: far beyond it.
        s->Left = onScreen ? 1234 - 40 + (i * 37) % 600 : 9000 + (i * 37) % 600;
        s->Span = 100;
        s->X = s->Left + (i * 13) % 100;
        s->Y = 2345 - 40 + (i * 53) % 480;
    }
    // Warm up once so the draw order and caches exist.
    engine.Move(16);
    engine.Dead();
    engine.Draw();
    uint64_t before = gAllocations.load();
    for (auto _ : state) {
        engine.Move(16);
        engine.Dead();
        engine.Draw();
        benchmark::DoNotOptimize(screen.Data().data());
        benchmark::ClobberMemory();
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SpriteFrame500)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

namespace {

// Loading the game's picture archive as start-up does: every picture decoded and checked.
void BM_LoadImageArchive(benchmark::State& state)
{
    const std::string path = std::string(MOVRAK_GAME_DIR) + "/img.dat";
    size_t pictures = 0;
    for (auto _ : state) {
        TImageList list;
        list.LoadFromFile(path);
        pictures = static_cast<size_t>(list.Count());
        benchmark::DoNotOptimize(list);
    }
    state.counters["pictures"] = static_cast<double>(pictures);
}
BENCHMARK(BM_LoadImageArchive)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
