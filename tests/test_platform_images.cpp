// The image list: lookup ignoring case, the missing-name error and loading an archive.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/ImageArchive.h"
#include "platform/ImageList.h"
#include "platform/Text.h"

namespace {

// Checks how pictures are found by name and how a whole list is replaced from an archive on disk.
// TryFind answers null for an unknown name while Find throws, and both give the address of the
// list's own item, not of a copy. The archive tests write their input into a folder that
// ArchiveFixture makes and removes around each test. Loading empties the list first, so a failed
// load leaves nothing of the old content.
TEST(ImageList, FindsNamesIgnoringLetterCase)
{
    TImageList list;
    list.Add().Name = "Fletcher";
    list.Add().Name = "hayabusa";
    list.Add().Name = "Dam";
    struct Case { const char* name; int index; };
    // The index is the order of adding. "Da" and "Dam_JIB" show that the whole name must match,
    // not a prefix in either direction.
    for (auto c : {Case{"Fletcher", 0}, Case{"fletcher", 0}, Case{"HAYABUSA", 1}, Case{"dAM", 2}, Case{"Da", -1},
                   Case{"Dam_JIB", -1}}) {
        TPictureItem* found = list.TryFind(c.name);
        EXPECT_EQ(found, c.index < 0 ? nullptr : &list.Item(c.index)) << c.name;
    }
}

TEST(ImageList, AMissingNameRaisesTheImageListsMessage)
{
    TImageList list;
    list.Add().Name = "Smoke";
    try {
        list.Find("Smok");
        FAIL() << "no error";
    } catch (const EGameError& e) {
        EXPECT_EQ(std::string(e.what()), Sjis(u8"画像 'Smok' が見つかりません"));
    }
    const TImageList& constList = list;
    // The const overload must lead to the same item as the list's own storage, so addresses are
    // compared.
    EXPECT_EQ(&constList.Find("SMOKE"), &list.Item(0));
}

struct ArchiveFixture : ::testing::Test {
    // The test name in the path keeps the tests of this fixture out of each other's folder.
    std::filesystem::path Dir = std::filesystem::temp_directory_path() /
                                ("movrak_images_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ArchiveFixture() { std::filesystem::create_directories(Dir); }
    ~ArchiveFixture() override { std::filesystem::remove_all(Dir); }
};

TEST_F(ArchiveFixture, LoadsImagesAndPaletteFromAnArchive)
{
    TImageArchive archive;
    archive.Palette.Entries[7] = {1, 2, 3, 0};
    TArchiveImage image;
    image.Name = "Explo";
    image.Width = 8;
    image.Height = 4;
    image.PatternWidth = 4;
    image.PatternHeight = 4;
    image.Transparent = true;
    image.TransparentColor = 7;
    // Pixels are stored row by row, 8 x 4 = 32 of them. Index 9 is row 1, column 1, which is read
    // back below as PixelAt(1, 1).
    image.Pixels.assign(32, 5);
    image.Pixels[9] = 6;
    archive.Images.push_back(image);
    std::string path = (Dir / "img.dat").string();
    WriteImageArchive(path, archive);

    TImageList list;
    // This entry must be gone after loading; a load that appended would give a count of 2.
    list.Add().Name = "old";
    list.LoadFromFile(path);
    ASSERT_EQ(list.Count(), 1);
    TPictureItem& item = list.Find("explo");
    EXPECT_EQ(item.Name, "Explo");
    EXPECT_EQ(item.PatternCount(), 2);
    EXPECT_TRUE(item.Transparent);
    EXPECT_EQ(item.TransparentColor, 7);
    // The picture stays in its stored form until a pixel is first asked for. The order of these
    // three checks matters, since PixelAt itself triggers the decoding.
    EXPECT_TRUE(item.Picture.HoldsStored()) << "decoded before first use";
    EXPECT_EQ(item.Picture.PixelAt(1, 1), 6);
    EXPECT_FALSE(item.Picture.HoldsStored());
    EXPECT_EQ(list.Palette().Entries[7], (TPaletteEntry{1, 2, 3, 0}));
}

TEST_F(ArchiveFixture, AMissingOrForeignFileRaisesAnErrorNamingItAndLeavesTheListEmpty)
{
    std::string missing = (Dir / "nothere.dat").string();
    std::string foreign = (Dir / "foreign.dat").string();
    std::ofstream(foreign, std::ios::binary) << "GIF89a not an archive at all, but long enough to have a header";
    for (const std::string& path : {missing, foreign}) {
        TImageList list;
        list.Add().Name = "old";
        try {
            list.LoadFromFile(path);
            // ADD_FAILURE, unlike FAIL, does not leave the test, so the second path is still
            // tried.
            ADD_FAILURE() << "no error for " << path;
        } catch (const EGameError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        // The entry added before the load is gone even when the file does not exist.
        EXPECT_EQ(list.Count(), 0);
    }
}

}  // namespace
