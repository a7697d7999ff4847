// The image archive format: what is written is read back, and damaged files are refused clearly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/ImageArchive.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, removed at its end.
fs::path TempFile(const std::string& name)
{
    static const TTempDir dir("movrak_archive");
    return dir.Path() / name;
}

TImageArchive Sample()
{
    TImageArchive a;
    for (int i = 0; i < 256; ++i) a.Palette.Entries[size_t(i)] = TPaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
    TArchiveImage sprite;
    sprite.Name = "hayabusa";
    sprite.Width = 8;
    sprite.Height = 4;
    sprite.PatternWidth = 4;
    sprite.PatternHeight = 4;
    sprite.Transparent = true;
    sprite.TransparentColor = 255;
    for (int k = 0; k < 32; ++k) sprite.Pixels.push_back(uint8_t(k % 3 == 0 ? 255 : k));
    TArchiveImage ground;
    ground.Name = "MAP";
    ground.Width = 300;
    ground.Height = 200;
    for (int k = 0; k < 300 * 200; ++k) ground.Pixels.push_back(uint8_t((k / 7) % 40));
    a.Images = {sprite, ground};
    return a;
}

std::vector<char> Bytes(const fs::path& p)
{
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
    WriteBytes(p, {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1});
    ExpectRefused(p);
}

TEST(ImageArchive, DamagedPixelsAndHeadersAreRefused)
{
    const fs::path full = TempFile("good.dat");
    WriteImageArchive(full.string(), Sample());
    const std::vector<char> good = Bytes(full);
    struct Case { size_t At; char Value; const char* What; };
    for (const Case c : {Case{4, 9, "version"}, Case{8, 100, "image count"}, Case{12, 1, "file size"},
                         Case{good.size() - 3, '\x55', "compressed pixels"}, Case{1040 + 1 + 8 + 4 * 2, 9, "pattern width"}}) {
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
    twice.Images[1].Name = "hayabusa";
    EXPECT_THROW(WriteImageArchive(p.string(), twice), EGameError);
    TImageArchive tooBig = Sample();
    tooBig.Images[0].PatternWidth = 9;
    EXPECT_THROW(WriteImageArchive(p.string(), tooBig), EGameError);
    TImageArchive short_ = Sample();
    short_.Images[0].Pixels.pop_back();
    EXPECT_THROW(WriteImageArchive(p.string(), short_), EGameError);
    EXPECT_THROW(WriteImageArchive((TempFile("no_dir") / "x" / "y.dat").string(), Sample()), EGameError);
}

}  // namespace
