// The nine waves: synthesis and the generated source that embeds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct TWave {
    std::string Name;
    int Limit = 0;
    int DurationMs = 0;
    std::vector<uint8_t> Riff;   // a complete RIFF WAVE file, 22050 Hz, 16-bit PCM, mono
};

std::vector<TWave> SynthesizeWaves();
void WriteWavesSource(const std::string& path, const std::vector<TWave>& waves);

}  // namespace assets
