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
    static const std::string kAfter = Sjis(u8"' が見つかりません");
    throw EGameError("Wave '" + std::string(name) + kAfter);
}
