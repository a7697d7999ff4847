// movrak-assets: writes the game's pictures (img.dat, mapimg.dat), the ground map of the built-in
// missions (tilemap.bin) and the nine waves (Waves.cpp), all made from the sources in data/.
//
//   movrak-assets --data DATA_DIR --game GAME_DIR --gen GEN_DIR
//   movrak-assets --write-palette FILE      (writes the default palette, for data/palette)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "Briefing.h"
#include "Common.h"
#include "Effects.h"
#include "Icon.h"
#include "Sound.h"
#include "Terrain.h"
#include "platform/Types.h"
#include "Units.h"

using namespace assets;

namespace {

// The steady clock does not jump when the system time is set, so the printed times stay
// meaningful.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Replaces an existing file. The stream is closed before it is tested because buffered bytes may
// reach the disk only then; an earlier failure to open or write is still recorded in the stream
// and is caught by the same test.
void WriteBytes(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    f.close();
    if (!f) throw EGameError(path + ": cannot write");
}

int Run(int argc, char** argv)
{
    std::string data, game, gen;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Acts as soon as it is met, so arguments after it are not looked at and no data directory
        // is needed.
        if (a == "--write-palette" && i + 1 < argc) {
            WritePaletteFile(argv[i + 1], BuildDefaultPalette());
            return 0;
        }
        if (a == "--data" && i + 1 < argc) data = argv[++i];
        else if (a == "--game" && i + 1 < argc) game = argv[++i];
        else if (a == "--gen" && i + 1 < argc) gen = argv[++i];
        else {
            std::fprintf(stderr, "usage: movrak-assets --data DATA_DIR --game GAME_DIR --gen GEN_DIR\n"
                                 "       movrak-assets --write-palette FILE\n");
            return 2;
        }
    }
    if (data.empty() || game.empty() || gen.empty()) return Run(1, argv);
    const auto start = std::chrono::steady_clock::now();

    const TPaletteFile palette = ReadPaletteFile(data + "/palette");
    // One quantizer serves all the pictures, and both archives get the palette it was built from,
    // so their colour indices mean the same colours.
    const TQuantizer q(palette);
    const TMapSource map = TMapSource::Load(data + "/map/region.txt");

    TImageArchive img;
    img.Palette = palette.Palette;
    auto phase = start;
    // Prints the time since the previous lap and starts the next one. The total at the end is
    // measured from start, which lap leaves alone.
    auto lap = [&](const char* what) {
        std::printf("  %-10s %.2f s\n", what, Seconds(phase));
        phase = std::chrono::steady_clock::now();
    };
    AddUnitImages(img.Images, q);
    AddEffectImages(img.Images, q);
    lap("sprites");
    // The ground is built once and handed to the map image, the briefing pictures and the tile map
    // file. They have to come from the same build, because the tile map refers to chips by number.
    const TGround ground = BuildGround(map, q);
    img.Images.push_back(MakeMapImage(ground, q));
    img.Images.push_back(MakeWideMap(map, ground, q));
    lap("ground");
    WriteImageArchive(game + "/img.dat", img);
    lap("img.dat");

    TImageArchive brief;
    brief.Palette = palette.Palette;
    AddBriefingImages(brief.Images, map, ground, data + "/map/briefings.txt", q);
    WriteImageArchive(game + "/mapimg.dat", brief);
    lap("briefings");

    // Written as bare bytes without a header, which is how the map command of movrak-img reads it
    // back.
    WriteBytes(gen + "/tilemap.bin", ground.TileMap.data(), ground.TileMap.size());
    WriteWavesSource(gen + "/Waves.cpp", SynthesizeWaves());
    lap("waves");
    WriteIcon(gen + "/movrak.png");
    WriteWindowsIcon(gen + "/movrak.ico");
    lap("icon");

    std::printf("movrak-assets: %zu pictures, %zu ground chips, %zu briefing pictures, 9 waves in %.2f s\n", img.Images.size(),
                ground.Chips.size(), brief.Images.size(), Seconds(start));
    return 0;
}

}  // namespace

// Exceptions from any step end here with exit code 1. Files finished before the failure stay on
// disk, so the output directories may then hold a mix of new and old.
int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "movrak-assets: %s\n", e.what());
        return 1;
    }
}
