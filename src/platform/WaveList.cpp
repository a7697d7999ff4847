/*
 * Scans kWaves in order for a name, ignoring case, and builds the error for a missing one.
 */
#include "WaveList.h"

#include "Text.h"
#include "Types.h"
#include "WaveData.h"

int FindWaveIndex(std::string_view name)
{
    for (int i = 0; i < kWaveCount; ++i)
        if (SameTextIgnoreCase(kWaves[i].Name, name)) return i;
    return -1;
}

void RaiseMissingWave(std::string_view name)
{
    throw EGameError(MessageOf(u8"Wave '%1' が見つかりません", {std::string(name)}));
}
