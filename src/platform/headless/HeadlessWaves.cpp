/*
 * Simulates wave playback without sound: Play logs an entry in Plays, which CountOf searches,
 * while Copies holds each wave's start ticks so that its limit can be applied.
 */
#include "Headless.h"

#include <algorithm>

#include "platform/Text.h"
#include "platform/WaveData.h"

void THeadlessWaves::Play(std::string_view name)
{
    const int index = FindWaveIndex(name);
    if (index < 0) RaiseMissingWave(name);
    if (Copies.size() < static_cast<size_t>(kWaveCount)) Copies.resize(static_cast<size_t>(kWaveCount));

    const TWaveData& wave = kWaves[index];
    const uint32_t now = Clock.GetTickCount();
    std::vector<uint32_t>& copies = Copies[static_cast<size_t>(index)];
    // Copies that have played to their end are gone.
    const uint32_t length = static_cast<uint32_t>(std::max(0, wave.DurationMs));
    // Unsigned subtraction keeps the age right when the tick count wraps; a length of 0 drops
    // every copy.
    copies.erase(std::remove_if(copies.begin(), copies.end(), [&](uint32_t start) { return now - start >= length; }),
                 copies.end());

    bool restarted = false;
    // With Limit 2 and starts 100 and 150 still running, a play at 180 leaves 150 and 180; a Limit
    // of 0 or less sets no cap.
    if (wave.Limit > 0 && copies.size() >= static_cast<size_t>(wave.Limit)) {
        // The copies are kept in order of their start: the first one is the oldest.
        copies.erase(copies.begin());
        restarted = true;
    }
    copies.push_back(now);
    Plays.push_back(TSoundPlay{wave.Name, now, restarted});
}

int THeadlessWaves::CountOf(const std::string& name) const
{
    return static_cast<int>(std::count_if(Plays.begin(), Plays.end(),
                                          [&](const TSoundPlay& p) { return SameTextIgnoreCase(p.Name, name); }));
}
