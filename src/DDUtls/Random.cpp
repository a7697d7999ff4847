// The game's one shared generator, the classic Borland linear congruential rule, so a seed
// gives the same mission every run.
#include <chrono>
#include <utility>

#include "DDUtls/DDUtls.h"

namespace {

struct TRandomState {
    uint32_t Seed = 0;
    std::function<uint32_t()> Tick;
};

TRandomState& State()
{
    static TRandomState state;
    return state;
}

} // namespace

int32_t Random(int32_t n)
{
    TRandomState& s = State();
    s.Seed = s.Seed * 134775813u + 1u;   // mod 2^32 by unsigned wrap
    if (n <= 0) return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(s.Seed) * static_cast<uint64_t>(n)) >> 32);
}

void Randomize()
{
    TRandomState& s = State();
    if (s.Tick) {
        s.Seed = s.Tick();
        return;
    }
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    s.Seed = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetRandomizeClock(std::function<uint32_t()> tick) { State().Tick = std::move(tick); }

void SetRandSeed(uint32_t seed) { State().Seed = seed; }

uint32_t RandSeed() { return State().Seed; }
