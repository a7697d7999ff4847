// Speed of the text renderer: a HUD line drawn for the first time (the score or a count changed),
// and one drawn again from the cache, as every other frame does.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Text.h"
#include "platform/TextRenderer.h"

namespace {

void BM_TextNewHudLine(benchmark::State& state)
{
    TTextRenderer text;
    const TFontSpec font{Sjis(u8"ＭＳ Ｐゴシック"), 12};
    const std::string prefix = Sjis(u8"爆弾: 14 ロケット: ");
    int n = 0;
    text.Render(font, prefix);   // the font is open before the timing starts
    for (auto _ : state) benchmark::DoNotOptimize(text.Render(font, prefix + std::to_string(n++)).Width);
}
BENCHMARK(BM_TextNewHudLine);

void BM_TextCachedHudLine(benchmark::State& state)
{
    TTextRenderer text;
    const TFontSpec font{Sjis(u8"ＭＳ Ｐゴシック"), 12};
    const std::string line = Sjis(u8"爆弾: 14 ロケット: 14");
    for (auto _ : state) benchmark::DoNotOptimize(text.Render(font, line).Width);
}
BENCHMARK(BM_TextCachedHudLine);

}  // namespace
