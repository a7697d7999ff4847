// The fuzz targets as plain programs: each input file (or every file in a folder) given on the
// command line is run once. The saved inputs (seeds and findings) run this way in every test run.
// With --mutations N [--seed S] each input also runs N times changed at a few random places (bytes,
// and 32-bit values at the ends of the range), for soak runs of a build without the fuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> inputs;
    long mutations = 0;
    unsigned long seed = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--mutations" && i + 1 < argc) {
            mutations = std::stol(argv[++i]);
            continue;
        }
        if (std::string(argv[i]) == "--seed" && i + 1 < argc) {
            seed = std::stoul(argv[++i]);
            continue;
        }
        const std::filesystem::path arg = argv[i];
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file() && entry.path().filename() != "README.md" &&
                    entry.path().filename().string()[0] != '.')
                    inputs.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(arg)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::printf("%s\n", path.string().c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::mt19937_64 random(seed);
    const int32_t kEnds[] = {INT32_MAX, INT32_MIN, 0, -1, INT32_MAX - 1, INT32_MIN + 1};
    for (long m = 0; m < mutations && !inputs.empty(); ++m) {
        const auto& path = inputs[random() % inputs.size()];
        std::ifstream in(path, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        if (bytes.size() < 4) continue;
        const int changes = 1 + static_cast<int>(random() % 16);
        for (int c = 0; c < changes; ++c) {
            const size_t at = random() % (bytes.size() - 3);
            if (random() % 2) {
                bytes[at] = static_cast<char>(random());
            } else {
                const int32_t v = kEnds[random() % std::size(kEnds)];
                std::memcpy(&bytes[at & ~size_t{3}], &v, sizeof v);
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs and %ld changed copies ran\n", inputs.size(), mutations);
    return inputs.empty() ? 1 : 0;
}
