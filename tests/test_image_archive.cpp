// The image archive format: what is written is read back, and damaged files are refused clearly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <zlib.h>

#include <cstring>

#include "platform/ImageArchive.h"
#include "platform/ImageList.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, removed at its end.
fs::path TempFile(const std::string& name)
{
    // The local static is built on the first call and lives until the program ends, so every test
    // shares this one folder. A test therefore picks file names no other test writes, or
    // overwrites a file it has finished with.
    static const TTempDir dir("movrak_archive");
    return dir.Path() / name;
}

// Two images that differ on purpose: a small sprite sheet with patterns and a transparent colour,
// and a larger ground that leaves those fields at their defaults. Other tests rely on the order,
// the name lengths and the sizes, since they compute byte offsets from them.
TImageArchive Sample()
{
    TImageArchive a;
    // The casts wrap at 256, so entry 37 gets 37 * 7 = 259, stored as 3. The three colour bytes
    // vary differently, so swapped channels would show up in the round trip.
    for (int i = 0; i < 256; ++i) a.Palette.Entries[size_t(i)] = TPaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
    TArchiveImage sprite;
    sprite.Name = "hayabusa";
    sprite.Width = 8;
    sprite.Height = 4;
    sprite.PatternWidth = 4;
    sprite.PatternHeight = 4;
    sprite.Transparent = true;
    sprite.TransparentColor = 255;
    // Every third pixel is the transparent colour 255; the others hold their own index. The 32
    // values fill 8 x 4 exactly, which the writer insists on.
    for (int k = 0; k < 32; ++k) sprite.Pixels.push_back(uint8_t(k % 3 == 0 ? 255 : k));
    TArchiveImage ground;
    ground.Name = "MAP";
    ground.Width = 300;
    ground.Height = 200;
    // Runs of seven equal pixels, with values from 0 to 39, compress well. The test that damages a
    // deflate stream needs that.
    for (int k = 0; k < 300 * 200; ++k) ground.Pixels.push_back(uint8_t((k / 7) % 40));
    a.Images = {sprite, ground};
    return a;
}

std::vector<char> Bytes(const fs::path& p)
{
    // Binary mode and the stream buffer iterator keep every byte, including white space and zeros.
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream f(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

void WriteBytes(const fs::path& p, const std::vector<char>& bytes)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// The error names the file.
void ExpectRefused(const fs::path& p)
{
    // Only EGameError counts as a refusal. An exception of another type passes through and fails
    // the calling test. FAIL returns from this helper alone, so a caller's loop still goes on to
    // its next case.
    try {
        ReadImageArchive(p.string());
        FAIL() << "read " << p;
    } catch (const EGameError& e) {
        EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
    }
}

TEST(ImageArchive, RoundTripKeepsEveryField)
{
    const fs::path p = TempFile("round.dat");
    const TImageArchive written = Sample();
    // The comparison goes through the file only: what is read back shares nothing with the value
    // written. The sizes are asserted first because the loop indexes both image lists.
    WriteImageArchive(p.string(), written);
    const TImageArchive read = ReadImageArchive(p.string());
    EXPECT_EQ(read.Palette, written.Palette);
    ASSERT_EQ(read.Images.size(), written.Images.size());
    for (size_t i = 0; i < read.Images.size(); ++i) {
        const TArchiveImage &a = read.Images[i], &b = written.Images[i];
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.Width, b.Width);
        EXPECT_EQ(a.Height, b.Height);
        EXPECT_EQ(a.PatternWidth, b.PatternWidth);
        EXPECT_EQ(a.PatternHeight, b.PatternHeight);
        EXPECT_EQ(a.Transparent, b.Transparent);
        EXPECT_EQ(a.TransparentColor, b.TransparentColor);
        EXPECT_EQ(a.Pixels, b.Pixels);
    }
}

TEST(ImageArchive, SameInputSameBytes)
{
    const fs::path a = TempFile("same_a.dat"), b = TempFile("same_b.dat");
    // Each write gets a freshly built sample, so the bytes must depend on the contents alone. A
    // time stamp, an address or uninitialised padding in the file would make the two differ.
    WriteImageArchive(a.string(), Sample());
    WriteImageArchive(b.string(), Sample());
    EXPECT_EQ(Bytes(a), Bytes(b));
}

TEST(ImageArchive, MissingFileIsRefused)
{
    ExpectRefused(TempFile("no_such_file.dat"));
}

TEST(ImageArchive, TruncatedFileIsRefusedAtEveryLength)
{
    const fs::path full = TempFile("full.dat");
    WriteImageArchive(full.string(), Sample());
    const std::vector<char> bytes = Bytes(full);
    // The lengths fall on and around the borders of the format: 15 and 16 around the header, 600
    // inside the palette, 1040 at its end, 1041 after the name's length byte. 1060 lies inside the
    // four sizes of the first image, which start at 1040 + 1 + 8 = 1049. The last length lacks a
    // single byte.
    for (size_t keep : {size_t(0), size_t(2), size_t(4), size_t(15), size_t(16), size_t(600), size_t(1040), size_t(1041),
                        size_t(1060), bytes.size() / 2, bytes.size() - 1}) {
        const fs::path cut = TempFile("cut.dat");
        WriteBytes(cut, std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep)));
        SCOPED_TRACE(keep);
        ExpectRefused(cut);
    }
}

TEST(ImageArchive, ForeignFileIsRefused)
{
    const fs::path p = TempFile("foreign.dat");
    // The opening bytes of a PNG picture. At 20 bytes the file is long enough to fill the 16-byte
    // header, so it is not refused for a header cut short.
    WriteBytes(p, {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1});
    ExpectRefused(p);
}

TEST(ImageArchive, DamagedPixelsAndHeadersAreRefused)
{
    const fs::path full = TempFile("good.dat");
    WriteImageArchive(full.string(), Sample());
    const std::vector<char> good = Bytes(full);
    struct Case { size_t At; char Value; const char* What; };
    // Each case changes one byte of a good file. The last offset skips the 1040 bytes of header
    // and palette, the length byte, the 8 letters of the name, and width and height at 4 bytes
    // each. It reaches the low byte of the pattern width, and 9 is more than the sheet's width of
    // 8.
    for (const Case c : {Case{4, 9, "version"}, Case{8, 100, "image count"}, Case{12, 1, "file size"},
                         Case{good.size() - 3, '\x55', "compressed pixels"}, Case{1040 + 1 + 8 + 4 * 2, 9, "pattern width"}}) {
        // A new copy for each case, so that only one fault is present and the trace names the one
        // that was missed.
        std::vector<char> bad = good;
        bad[c.At] = c.Value;
        const fs::path p = TempFile("bad.dat");
        WriteBytes(p, bad);
        SCOPED_TRACE(c.What);
        ExpectRefused(p);
    }
    // Bytes beyond the declared end are not quietly ignored either.
    std::vector<char> longer = good;
    longer.push_back(0);
    const fs::path p = TempFile("longer.dat");
    WriteBytes(p, longer);
    ExpectRefused(p);
}

TEST(ImageArchive, WriterRefusesInconsistentEntries)
{
    const fs::path p = TempFile("refused.dat");
    TImageArchive twice = Sample();
    // The second image takes the name of the first. Names must be unique within an archive.
    twice.Images[1].Name = "hayabusa";
    EXPECT_THROW(WriteImageArchive(p.string(), twice), EGameError);
    TImageArchive tooBig = Sample();
    // A pattern of 9 does not fit into a sheet 8 wide.
    tooBig.Images[0].PatternWidth = 9;
    EXPECT_THROW(WriteImageArchive(p.string(), tooBig), EGameError);
    TImageArchive short_ = Sample();
    // 31 pixels are left for a picture of 8 x 4 = 32.
    short_.Images[0].Pixels.pop_back();
    EXPECT_THROW(WriteImageArchive(p.string(), short_), EGameError);
    // The parent folders do not exist and the writer does not create them, so a failure to open
    // the file must raise the same error type as bad contents.
    EXPECT_THROW(WriteImageArchive((TempFile("no_dir") / "x" / "y.dat").string(), Sample()), EGameError);
}

// A ground sheet above the size stored whole: a tile per pattern, the right and bottom edge tiles smaller.
TArchiveImage LargeGround()
{
    // 2450 / 300 gives 8 whole tiles and one 50 wide; 1780 / 300 gives 5 whole tiles and one 280
    // high. That makes 9 x 6 = 54 tiles, the count the tests below walk through.
    TArchiveImage ground;
    ground.Name = "MAP";
    ground.Width = 2450;
    ground.Height = 1780;
    ground.PatternWidth = 300;
    ground.PatternHeight = 300;
    ground.Pixels.resize(size_t(ground.Width) * size_t(ground.Height));
    for (int y = 0; y < ground.Height; ++y)
        for (int x = 0; x < ground.Width; ++x) {
            // One ground texture under every chip, each chip marked in its corner: chips alike.
            const int cx = x % 300, cy = y % 300, chip = (y / 300) * 9 + x / 300;
            // The texture depends only on the position inside the chip and stays below 40. The
            // marks start at 40 and reach 40 + 53 = 93, so they never collide with it and each
            // chip stays distinguishable.
            const int texture = (cx * 7 + cy * 3 + (cx * cy) % 11) % 40;
            ground.Pixels[size_t(y) * size_t(ground.Width) + size_t(x)] =
                uint8_t(cx < 24 && cy < 24 ? 40 + chip : texture);
        }
    return ground;
}

// Where the layout byte of the first image sits (after the header, palette and its name).
size_t FirstLayoutAt(const TArchiveImage& first) { return 1040 + 1 + first.Name.size() + 16 + 2; }

TEST(ImageArchive, ALargeSheetIsStoredATileAtATimeAndReadsBackTheSame)
{
    const fs::path p = TempFile("tiled.dat");
    TImageArchive written;
    // The small sheet comes after the tiled one, so it reads back correctly only if the reader
    // ends exactly behind the last of the 54 tiles.
    written.Images = {LargeGround(), Sample().Images[0]};
    WriteImageArchive(p.string(), written);
    const std::vector<char> bytes = Bytes(p);
    EXPECT_EQ(bytes[FirstLayoutAt(written.Images[0])], 1) << "the sheet is tiled";
    // Chips alike are stored as the XOR with an earlier one (encoding 2, after the earlier one's number).
    int encodings[3] = {0, 0, 0};
    // The tiles begin two bytes after the layout byte. Each is an encoding byte, a CRC of 4 bytes,
    // a size of 4 bytes and then the data, so the size sits at offset 5 and the data at offset 9.
    for (size_t at = FirstLayoutAt(written.Images[0]) + 2, k = 0; k < 9 * 6; ++k) {
        // Asserted before the value is used as an index into the three counters. It also stops the
        // walk if an offset has gone wrong.
        ASSERT_LT(uint8_t(bytes[at]), 3);
        ++encodings[uint8_t(bytes[at])];
        uint32_t size = 0;
        // The fields are not aligned in the file, so they are copied out instead of being read
        // through a pointer.
        std::memcpy(&size, &bytes[at + 5], 4);
        if (bytes[at] == 2) {
            uint32_t reference = 0;
            std::memcpy(&reference, &bytes[at + 9], 4);
            // The number may only name a tile already passed, so tiles can be resolved in file
            // order without a cycle.
            EXPECT_LT(reference, k);
        }
        // The size covers all the data after the 9 leading bytes, including the reference number
        // of an XOR tile, so one step serves every encoding.
        at += 9 + size;
    }
    EXPECT_GT(encodings[1], 0);
    EXPECT_GT(encodings[2], 0);
    const TImageArchive read = ReadImageArchive(p.string());
    ASSERT_EQ(read.Images.size(), 2u);
    EXPECT_EQ(read.Images[0].Pixels, written.Images[0].Pixels);
    EXPECT_EQ(read.Images[1].Pixels, written.Images[1].Pixels);
    // The small sprite sheet stays one stream.
    const TImageArchive small = Sample();
    WriteImageArchive(p.string(), small);
    // The offset is computed again because the first name is now 8 letters long instead of 3.
    EXPECT_EQ(Bytes(p)[FirstLayoutAt(small.Images[0])], 0);
}

TEST(ImageArchive, OpeningKeepsThePixelsStoredUntilTheyAreDecoded)
{
    const fs::path p = TempFile("open.dat");
    TImageArchive written;
    written.Images = {LargeGround()};
    WriteImageArchive(p.string(), written);
    TImageArchive opened = OpenImageArchive(p.string());
    ASSERT_EQ(opened.Images.size(), 1u);
    const TArchiveImage& ground = opened.Images[0];
    // Opening leaves the pixel vector empty and hands out a Stored object instead;
    // ReadImageArchive, by contrast, fills the pixels at once.
    EXPECT_TRUE(ground.Pixels.empty());
    ASSERT_TRUE(ground.Stored);
    EXPECT_EQ(ground.Stored->TileWidth, 300);
    EXPECT_EQ(ground.Stored->TileHeight, 300);
    // 9 tiles across: tile 8 ends the first row (50 wide), tile 9 begins the second; each lands where its pitch says.
    std::vector<uint8_t> tile(size_t(300) * 300, 0xEE);
    // The last argument is the pitch, the distance in bytes between rows of the target. Tile 9 is
    // the first of the second row, so its pixel (x, y) is the sheet's pixel (x, 300 + y).
    ground.Stored->DecodeTile(9, tile.data(), 300);
    for (int y = 0; y < 300; y += 37)
        for (int x = 0; x < 300; x += 41)
            EXPECT_EQ(tile[size_t(y) * 300 + size_t(x)], written.Images[0].Pixels[size_t(300 + y) * 2450 + size_t(x)]);
    // The buffer has just the 50 x 300 bytes the edge tile needs. Its last pixel (49, 299) is the
    // sheet's (2449, 299), so a decoder that assumed full-width tiles would miss it.
    std::vector<uint8_t> edge(size_t(50) * 300, 0);
    ground.Stored->DecodeTile(8, edge.data(), 50);
    EXPECT_EQ(edge[size_t(299) * 50 + 49], written.Images[0].Pixels[size_t(299) * 2450 + 2449]);
}

// A stream whose checksum is right but whose bytes are no deflate stream: only decoding finds it.
TEST(ImageArchive, PixelsThatDoNotDecodeAreRefusedWhenDecoded)
{
    const fs::path good = TempFile("decode_good.dat");
    TImageArchive written;
    TArchiveImage noise = Sample().Images[1];   // 300 x 200, compresses well
    written.Images = {noise};
    WriteImageArchive(good.string(), written);
    std::vector<char> bytes = Bytes(good);
    // A sheet stored whole has its single stream at the same place and in the same form as the
    // first tile of a tiled one.
    const size_t stream = FirstLayoutAt(noise) + 2;   // encoding, CRC, size, bytes
    ASSERT_EQ(bytes[stream], 1) << "deflated";
    uint32_t size = 0;
    std::memcpy(&size, &bytes[stream + 5], 4);
    ASSERT_GT(size, 8u);
    // The two header bytes stay valid, so the failure comes from the deflate data itself. Its
    // first bits are then all ones, which announce a block type that deflate reserves and inflate
    // rejects.
    for (uint32_t i = 2; i < size; ++i) bytes[stream + 9 + i] = char(0xFF);   // past zlib's own header
    // Without a matching CRC the file would already be refused on opening, and the decoding error
    // would never be reached.
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(&bytes[stream + 9]), size));
    std::memcpy(&bytes[stream + 1], &crc, 4);
    const fs::path bad = TempFile("decode_bad.dat");
    WriteBytes(bad, bytes);

    // Opening must succeed here, as it checks the checksum but does not decode. ExpectRefused then
    // uses ReadImageArchive, which decodes and so has to fail.
    const TImageArchive opened = OpenImageArchive(bad.string());
    ExpectRefused(bad);
    // Drawn from, it raises once, naming the file; the picture is then blank.
    TSurface picture;
    picture.AdoptStored(noise.Width, noise.Height, opened.Images[0].Stored);
    try {
        picture.PixelAt(5, 5);
        ADD_FAILURE() << "decoded";
    } catch (const EGameError& e) {
        EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
    }
    // The first read threw and dropped the stored data. A second read must not try again, so a
    // damaged picture costs one error and not one for each frame drawn.
    EXPECT_EQ(picture.PixelAt(5, 5), 0);
    EXPECT_FALSE(picture.HoldsStored());
}

TEST(ImageArchive, DrawingFromATiledSheetDecodesOnlyItsTilesAndMatchesTheWholePicture)
{
    const fs::path p = TempFile("draw_tiled.dat");
    TImageArchive written;
    written.Images = {LargeGround()};
    WriteImageArchive(p.string(), written);
    const TArchiveImage& source = written.Images[0];
    TPictureItem stored, whole;
    // Both items cut their sheet into the same patterns; they differ only in where the pixels come
    // from.
    for (TPictureItem* item : {&stored, &whole}) {
        item->PatternWidth = source.PatternWidth;
        item->PatternHeight = source.PatternHeight;
    }
    // The opened archive is a temporary that is gone after this statement, so the surface itself
    // must keep the stored pixels alive.
    stored.Picture.AdoptStored(source.Width, source.Height, OpenImageArchive(p.string()).Images[0].Stored);
    whole.Picture.Adopt(source.Width, source.Height, std::vector<uint8_t>(source.Pixels));
    // Only whole patterns count: 8 across by 5 down. The narrow column and the low bottom row
    // belong to the 54 stored tiles but not to these 40.
    ASSERT_EQ(stored.PatternCount(), 40);
    // Every chip forwards and back: more than the decoded tiles kept, so some are decoded again.
    std::vector<int> order;
    for (int i = 0; i < 40; ++i) order.push_back(i);
    for (int i = 39; i >= 0; --i) order.push_back(i);
    TSurface a(320, 320), b(320, 320);
    for (int chip : order) {
        // At x = -17 the left 17 columns fall outside the surface, so clipping is compared as
        // well. Comparing all of the surface also catches pixels written outside the chip.
        a.Draw(-17, 11, stored, chip);
        b.Draw(-17, 11, whole, chip);
        ASSERT_EQ(a.Data(), b.Data()) << "chip " << chip;
    }
    a.StretchDraw(TRect{5, 5, 200, 90}, stored, 23);
    b.StretchDraw(TRect{5, 5, 200, 90}, whole, 23);
    EXPECT_EQ(a.Data(), b.Data());
    EXPECT_TRUE(stored.Picture.HoldsStored()) << "the whole sheet was decoded";
    // A copy decodes on its own; reading pixels decodes the whole picture.
    const TSurface copy = stored.Picture;
    EXPECT_TRUE(copy.HoldsStored());
    // Data() decodes the whole picture even on a const surface, so HoldsStored changes from true
    // to false across this line. The original stays undecoded, which shows that the two do not
    // share that state.
    EXPECT_EQ(copy.Data(), source.Pixels);
    EXPECT_FALSE(copy.HoldsStored());
    EXPECT_TRUE(stored.Picture.HoldsStored());
}

// A chip stored as the XOR with a later chip (or with itself) could loop or read what is not there.
TEST(ImageArchive, ATileReferringForwardIsRefused)
{
    const fs::path p = TempFile("forward.dat");
    TImageArchive written;
    written.Images = {LargeGround()};
    WriteImageArchive(p.string(), written);
    std::vector<char> bytes = Bytes(p);
    size_t at = FirstLayoutAt(written.Images[0]) + 2;
    for (uint32_t k = 0; k < 9 * 6; ++k) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 5], 4);
        // The first XOR tile is pointed at itself and given a matching CRC, so that the reference
        // is the only fault left. If no such tile existed, the file would stay good, open without
        // an error and fail the test below.
        if (bytes[at] == 2) {
            std::memcpy(&bytes[at + 9], &k, 4);   // itself
            const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(&bytes[at + 9]), size));
            std::memcpy(&bytes[at + 1], &crc, 4);
            break;
        }
        at += 9 + size;
    }
    const fs::path bad = TempFile("forward_bad.dat");
    WriteBytes(bad, bytes);
    try {
        // The refusal must come on opening, before a tile is decoded. The message is checked
        // because a refusal for some other reason would prove nothing about references.
        OpenImageArchive(bad.string());
        ADD_FAILURE() << "opened";
    } catch (const EGameError& e) {
        EXPECT_NE(std::string(e.what()).find("refers to a later one"), std::string::npos) << e.what();
    }
}

}  // namespace
