// movrak-img: looks into our image archives.
//
//   movrak-img list FILE.dat              one line per image: name, picture width and height, pattern
//                                         width and height, pattern count, transparent (0/1), transparent index
//   movrak-img sheet FILE.dat OUT.png     every image with its name and its pattern grid
//   movrak-img map OUT.png [IMG.dat] [--tilemap FILE]
//                                         the whole 30 x 30 ground map at 1/10 scale; IMG.dat defaults to
//                                         the one in this program's folder, the tile map to ../gen/tilemap.bin
//                                         beside it, or else to the map of 1.mis there
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/ImageArchive.h"
#include "Level/MissionRecord.h"
#include "Png.h"
#include "platform/Text.h"
#include "platform/TextRenderer.h"
#include "platform/Types.h"

namespace {

namespace fs = std::filesystem;

// Pixels are stored row by row from the top, three bytes each with no padding, the layout that
// WritePng receives at the end of Sheet and Map.
struct TCanvas {
    int W, H;
    std::vector<uint8_t> Rgb;
    TCanvas(int w, int h, uint8_t fill) : W(w), H(h), Rgb(size_t(w) * h * 3, fill) {}
    void Set(int x, int y, const TPaletteEntry& e) { Set(x, y, e.R, e.G, e.B); }
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        // Clipping here lets the labels and grid lines run past the canvas without a check at each
        // caller. The vector itself has no bounds check, so a pixel outside would otherwise write
        // into another row or beyond the buffer.
        if (x < 0 || y < 0 || x >= W || y >= H) return;
        uint8_t* p = &Rgb[(size_t(y) * W + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    }
};

// A picture without a pattern size counts as one pattern, which also keeps zero out of the
// divisions. Partial patterns at the right and bottom are not counted: 100 x 64 with 32 x 32
// patterns gives 3 * 2 = 6.
int PatternCount(const TArchiveImage& img)
{
    if (img.PatternWidth <= 0 || img.PatternHeight <= 0) return 1;
    return (img.Width / img.PatternWidth) * (img.Height / img.PatternHeight);
}

int List(const std::string& path)
{
    const TImageArchive a = ReadImageArchive(path);
    for (const TArchiveImage& img : a.Images)
        std::printf("%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", img.Name.c_str(), img.Width, img.Height, img.PatternWidth, img.PatternHeight,
                    PatternCount(img), img.Transparent ? 1 : 0, int(img.TransparentColor));
    return 0;
}

// x and y are the top left corner of the rendered mask. Nonzero mask pixels are drawn in one dark
// grey and the rest are left alone, so the background shows through.
void Text(TCanvas& c, TTextRenderer& text, int x, int y, const std::string& s)
{
    static const TFontSpec font{Sjis(u8"ＭＳ Ｐゴシック"), 10};
    const TTextMask& m = text.Render(font, Utf8ToCp932(s));
    for (int j = 0; j < m.Height; ++j)
        for (int i = 0; i < m.Width; ++i)
            if (m.Pixels[size_t(j) * m.Width + i]) c.Set(x + i, y + j, 20, 20, 20);
}

// Works in two passes: the first places the pictures in rows from left to right, the second draws
// them. The canvas can only be made in between, because its height is known once the last row is
// filled.
int Sheet(const std::string& path, const std::string& out)
{
    const TImageArchive a = ReadImageArchive(path);
    TTextRenderer text;
    constexpr int kWidth = 1600, kPad = 8, kLabel = 16;
    struct TPlace { const TArchiveImage* Img; float Scale; int X, Y, W, H; };
    std::vector<TPlace> places;
    int x = kPad, y = kPad, rowH = 0;
    for (const TArchiveImage& img : a.Images) {
        // Small pictures are enlarged so that single pixels can be seen: 32 wide is drawn at 4x,
        // 128 x 128 at 2x, 640 x 480 at 1x. The two limits below then hold the result to 1584 wide
        // and 3000 high, so a 40 x 2000 picture drops from 4x to 1.5x.
        float s = img.Width <= 40 ? 4.0f : (img.Width <= 200 && img.Height <= 200 ? 2.0f : 1.0f);
        s = std::min(s, float(kWidth - 2 * kPad) / float(img.Width));
        s = std::min(s, 3000.0f / float(img.Height));
        const int w = std::max(1, int(img.Width * s)), h = std::max(1, int(img.Height * s));
        // The minimum box width gives the label room beside a narrow picture. Only the spacing
        // uses it; the picture keeps its own width w.
        const int boxW = std::max(w, 150);
        // A picture of the full 1584 pixels starting at x = 8 ends at 1592, which is exactly the
        // limit, so it still fits and does not wrap again.
        if (x + boxW > kWidth - kPad) {
            x = kPad;
            y += rowH + kPad;
            rowH = 0;
        }
        // The place keeps a pointer into a.Images, which is valid because the archive is const and
        // outlives the list. Y is moved down by the label height, so the label goes in the strip
        // above the picture.
        places.push_back({&img, s, x, y + kLabel, w, h});
        x += boxW + kPad;
        rowH = std::max(rowH, h + kLabel);
    }
    TCanvas c(kWidth, y + rowH + kPad, 236);
    for (const TPlace& p : places) {
        const TArchiveImage& img = *p.Img;
        char label[160];
        std::snprintf(label, sizeof label, "%s  %dx%d  /%dx%d  x%d%s", img.Name.c_str(), img.Width, img.Height, img.PatternWidth,
                      img.PatternHeight, PatternCount(img), img.Transparent ? "  T" : "");
        Text(c, text, p.X, p.Y - kLabel + 1, label);
        for (int j = 0; j < p.H; ++j)
            for (int i = 0; i < p.W; ++i) {
                // Box-average when shrinking, nearest when enlarging.
                const int x0 = int(i / p.Scale), y0 = int(j / p.Scale);
                // Each output pixel covers the source range x0 to x1, at least one pixel wide. At
                // scale 0.5, i = 3 averages columns 6 and 7; at scale 4, i = 0 to 3 all read
                // column 0.
                const int x1 = std::max(x0 + 1, int((i + 1) / p.Scale)), y1 = std::max(y0 + 1, int((j + 1) / p.Scale));
                int r = 0, g = 0, b = 0, n = 0, clear = 0;
                // The range is cut at the picture's edge because rounding in the division by the
                // scale could carry it one pixel too far.
                for (int yy = y0; yy < std::min(y1, img.Height); ++yy)
                    for (int xx = x0; xx < std::min(x1, img.Width); ++xx) {
                        const uint8_t v = img.Pixels[size_t(yy) * img.Width + xx];
                        // Transparent pixels are counted but kept out of the average, so their
                        // palette colour does not bleed into the edges of a shrunken sprite.
                        if (img.Transparent && v == img.TransparentColor) { ++clear; continue; }
                        const TPaletteEntry& e = a.Palette.Entries[v];
                        r += e.R, g += e.G, b += e.B, ++n;
                    }
                // The majority decides, and a tie goes to the picture: with 2 clear and 2 solid
                // pixels the colour of the solid ones is drawn. The test for n == 0 also protects
                // the divisions below.
                if (n == 0 || clear > n) {
                    const uint8_t checker = ((i / 4 + j / 4) % 2) ? 200 : 176;
                    c.Set(p.X + i, p.Y + j, checker, checker, checker + 10);
                } else {
                    c.Set(p.X + i, p.Y + j, uint8_t(r / n), uint8_t(g / n), uint8_t(b / n));
                }
            }
        // The pattern grid.
        if (img.PatternWidth > 0 && img.PatternHeight > 0) {
            // The loop includes the last index so that the grid is closed at the far side, where
            // the line falls in the padding just past the picture.
            for (int px = 0; px <= img.Width / img.PatternWidth; ++px)
                for (int j = 0; j < p.H; ++j) c.Set(p.X + int(px * img.PatternWidth * p.Scale), p.Y + j, 220, 40, 200);
            for (int py = 0; py <= img.Height / img.PatternHeight; ++py)
                for (int i = 0; i < p.W; ++i) c.Set(p.X + i, p.Y + int(py * img.PatternHeight * p.Scale), 220, 40, 200);
        }
    }
    assets::WritePng(out, c.W, c.H, c.Rgb);
    return 0;
}

// The sources are tried in a fixed order: the given file, the generated tile map, then the first
// mission. A file named by the user has no fallback, so a wrong path is reported instead of
// quietly showing another map.
std::vector<uint8_t> ReadTileMap(const fs::path& imgPath, const std::string& given)
{
    std::vector<uint8_t> tiles(900);
    // Succeeds only when 900 bytes, 30 x 30 tiles, could be read; anything after them is ignored.
    // A short file may leave some bytes in tiles, but the next source that succeeds overwrites the
    // whole array.
    auto readRaw = [&](const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return f && f.read(reinterpret_cast<char*>(tiles.data()), 900) && f.gcount() == 900;
    };
    if (!given.empty()) {
        if (!readRaw(given)) throw EGameError(given + ": cannot read 900 bytes of tile map");
        return tiles;
    }
    const fs::path dir = imgPath.parent_path();
    if (readRaw(dir / ".." / "gen" / "tilemap.bin")) return tiles;
    auto record = std::make_unique<MissionRecord>();
    std::ifstream f(dir / "1.mis", std::ios::binary);
    // The file is read straight over the struct, so MissionRecord must keep the exact memory
    // layout of the mission file. A file shorter than the struct is refused.
    if (f && f.read(reinterpret_cast<char*>(record.get()), sizeof(MissionRecord))) {
        std::copy(record->TileMap, record->TileMap + 900, tiles.begin());
        return tiles;
    }
    throw EGameError("no tile map: pass --tilemap FILE (tilemap.bin or 1.mis beside img.dat are looked for)");
}

int Map(const std::string& out, std::string imgPath, const std::string& tileMap, const char* self)
{
    if (imgPath.empty()) imgPath = (fs::absolute(fs::path(self)).parent_path() / "img.dat").string();
    const TImageArchive a = ReadImageArchive(imgPath);
    const TArchiveImage* map = nullptr;
    // The search does not stop at the first hit, so with several images of that name the last one
    // is used.
    for (const TArchiveImage& img : a.Images)
        if (img.Name == "MAP") map = &img;
    if (!map || map->PatternWidth <= 0) throw EGameError(imgPath + ": no MAP image with chips");
    const std::vector<uint8_t> tiles = ReadTileMap(imgPath, tileMap);
    // Each output pixel stands for 10 x 10 source pixels. A chip width of 40 would give small = 4
    // and a canvas of 120 x 120.
    const int chip = map->PatternWidth, small = chip / 10, across = map->Width / chip, count = PatternCount(*map);
    TCanvas c(30 * small, 30 * small, 0);
    for (int cx = 0; cx < 30; ++cx)
        for (int cy = 0; cy < 30; ++cy) {
            // The tile map is stored column by column: index 31 is the tile at cx = 1, cy = 1, and
            // index 30 is the top of the second column.
            const int n = tiles[size_t(cx * 30 + cy)];
            // Checked before the chip is looked up, since a larger number would read beyond the
            // image's pixels.
            if (n >= count) throw EGameError("tile map names chip " + std::to_string(n) + " of " + std::to_string(count));
            // Chips are numbered along the rows of the image. With 8 across, chip 19 is in column
            // 3 of row 2, both counted from zero.
            const int ox = (n % across) * chip, oy = (n / across) * map->PatternHeight;
            for (int j = 0; j < small; ++j)
                for (int i = 0; i < small; ++i) {
                    int r = 0, g = 0, b = 0;
                    for (int yy = 0; yy < 10; ++yy)
                        for (int xx = 0; xx < 10; ++xx) {
                            const TPaletteEntry& e = a.Palette.Entries[map->Pixels[size_t(oy + j * 10 + yy) * map->Width + ox + i * 10 + xx]];
                            r += e.R, g += e.G, b += e.B;
                        }
                    c.Set(cx * small + i, cy * small + j, uint8_t(r / 100), uint8_t(g / 100), uint8_t(b / 100));
                }
        }
    assets::WritePng(out, c.W, c.H, c.Rgb);
    return 0;
}

// Returns 2, so that a script can tell a wrong command line from a failed run, for which main
// returns 1.
int Usage()
{
    std::fprintf(stderr, "usage: movrak-img list FILE.dat\n"
                         "       movrak-img sheet FILE.dat OUT.png\n"
                         "       movrak-img map OUT.png [IMG.dat] [--tilemap FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 2 && args[0] == "list") return List(args[1]);
        if (args.size() == 3 && args[0] == "sheet") return Sheet(args[1], args[2]);
        if (args.size() >= 2 && args[0] == "map") {
            std::string img, tileMap;
            // The option may stand before or after the image path. A second plain argument leads
            // to the usage text, while a repeated --tilemap replaces the earlier one.
            for (size_t i = 2; i < args.size(); ++i) {
                if (args[i] == "--tilemap" && i + 1 < args.size()) tileMap = args[++i];
                else if (img.empty()) img = args[i];
                else return Usage();
            }
            return Map(args[1], img, tileMap, argv[0]);
        }
        return Usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "movrak-img: %s\n", Cp932ToUtf8(e.what()).c_str());
        return 1;
    }
}
