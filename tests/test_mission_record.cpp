// The mission record: layout, defaults, the .mis file image, text scrambling.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Level/Mission.h"
#include "platform/Forms.h"
#include "platform/Text.h"
#include "platform/Types.h"
#include "support/RecordingDialogs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// googletest builds a new fixture object for each test, so the tests don't share a TTempDir
// object. Paths are handed on as strings because SaveMission and LoadMission take file names.
class MissionFileTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return (Dir / name).string(); }
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before a test loads it. Binary mode keeps byte values such as 10 from being
        // translated.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    TTempDir Temp{"movrak_mis"};
    // Dir is initialised from Temp, and members are built in declaration order, so Temp has to
    // stay declared above it.
    const fs::path Dir = Temp.Path();
};

// Builds the text independently of LoadFailureMessage, so the tests compare two sources. The file
// name goes in front with its bytes untouched; just the fixed sentence is converted to CP932.
std::string ExpectedLoadMessage(const std::string& fileName)
{
    return fileName + Utf8ToCp932(reinterpret_cast<const char*>(
                          u8"のファイル形式が違います。このファイルは本バージョンでは読みこめません。"
                          u8"msrファイルがある場合はmisファイルを再構築してください。詳しくはヘルプをどうぞ。"));
}

// The record is written to disk as its own bytes, so a moved field would make existing .mis files
// load wrongly. The offsets also fix the array sizes: ten labels of 264 bytes lead from 9020 to
// 11660, and 256 units of 1512 bytes lead from 12604 to 399676, where WinMode starts.
TEST(MissionRecord, LayoutOffsets)
{
    struct Case { const char* field; size_t offset, want; };
    for (auto c : {Case{"Signature", offsetof(MissionRecord, Signature), 0},
                   {"ReservedText", offsetof(MissionRecord, ReservedText), 18},
                   {"BriefingText", offsetof(MissionRecord, BriefingText), 3018},
                   {"BriefingImageName", offsetof(MissionRecord, BriefingImageName), 6018},
                   {"MapLabels", offsetof(MissionRecord, MapLabels), 9020},
                   {"GunRounds", offsetof(MissionRecord, GunRounds), 11660},
                   {"Bombs", offsetof(MissionRecord, Bombs), 11672},
                   {"Rockets", offsetof(MissionRecord, Rockets), 11684},
                   {"TileMap", offsetof(MissionRecord, TileMap), 11696},
                   {"PlayerStartX", offsetof(MissionRecord, PlayerStartX), 12596},
                   {"PlayerStartY", offsetof(MissionRecord, PlayerStartY), 12600},
                   {"Units", offsetof(MissionRecord, Units), 12604},
                   {"WinMode", offsetof(MissionRecord, WinMode), 399676},
                   {"WinParams", offsetof(MissionRecord, WinParams), 399680},
                   {"DefeatMode", offsetof(MissionRecord, DefeatMode), 399720},
                   {"DefeatParams", offsetof(MissionRecord, DefeatParams), 399724},
                   {"Reserved", offsetof(MissionRecord, Reserved), 399764},
                   {"sizeof MissionRecord", sizeof(MissionRecord), 399796},
                   {"Label.X", offsetof(TMapLabel, X), 256},
                   {"Label.Y", offsetof(TMapLabel, Y), 260},
                   {"Unit.ExtraValue", offsetof(TUnitEntry, ExtraValue), 4},
                   {"Unit.SpawnLimit", offsetof(TUnitEntry, SpawnLimit), 8},
                   {"Unit.SpawnKind", offsetof(TUnitEntry, SpawnKind), 12},
                   {"Unit.X", offsetof(TUnitEntry, X), 16},
                   {"Unit.Y", offsetof(TUnitEntry, Y), 20},
                   {"Unit.Width", offsetof(TUnitEntry, Width), 24},
                   {"Unit.Height", offsetof(TUnitEntry, Height), 28},
                   {"Unit.Message", offsetof(TUnitEntry, Message), 32},
                   {"Unit.Subgoals", offsetof(TUnitEntry, Subgoals), 288},
                   {"Unit.IsGoal", offsetof(TUnitEntry, IsGoal), 1500},
                   {"Unit.IsEnemy", offsetof(TUnitEntry, IsEnemy), 1501},
                   {"Unit.Reserved", offsetof(TUnitEntry, Reserved), 1502},
                   {"Subgoal.X", offsetof(TSubgoal, X), 4},
                   {"Subgoal.Y", offsetof(TSubgoal, Y), 8}})
        EXPECT_EQ(c.offset, c.want) << c.field;
}

// The default image, built byte by byte from the record's layout.
std::vector<uint8_t> ExpectedDefaults()
{
    std::vector<uint8_t> image(399796, 0);
    // The signature fills its 18 bytes exactly and has no terminating zero; ReservedText starts at
    // offset 18.
    std::memcpy(image.data(), "forKORINZA(M)V2.XX", 18);
    // Three text blocks of 3000 bytes hold spaces (32), of which just the first 1024 are shifted
    // by kScrambleOffset. The cast wraps the sum to one byte.
    for (size_t block : {18u, 3018u, 6018u})
        for (size_t i = 0; i < 3000; ++i) image[block + i] = static_cast<uint8_t>(i < 1024 ? 32 + kScrambleOffset : 32);
    // A label is 264 bytes: a 256-byte name, then X at 256 and Y at 260. The zero fill above
    // supplies the end of "NIL" and both coordinates.
    for (size_t l = 0; l < 10; ++l) std::memcpy(&image[9020 + l * 264], "NIL", 3);
    // PlayerStartY is stored low byte first: 8850 is 0x2292, so 0x92 goes to 12600 and 0x22 to
    // 12601. The upper two bytes stay zero.
    image[12600] = 8850 & 0xFF;
    image[12601] = 8850 >> 8;
    // Offset 1501 within a unit is IsEnemy, so all 256 units start as enemies. For the last unit
    // that is 12604 + 255 * 1512 + 1501 = 399665.
    for (size_t u = 0; u < 256; ++u) image[12604 + u * 1512 + 1501] = 1;
    return image;
}

TEST(MissionRecord, DefaultsFillEveryByte)
{
    // The record takes almost 400 KB, so it is kept on the heap and not on the stack.
    auto record = std::make_unique<MissionRecord>();
    std::memset(record.get(), 0xA5, sizeof *record);   // nothing of the old contents may survive
    SetMissionDefaults(*record);
    const std::vector<uint8_t> want = ExpectedDefaults();
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.get());
    // The image size stands for "no difference". The loop stops at the first mismatch, which gives
    // one failure with its offset instead of thousands.
    size_t firstDifference = want.size();
    for (size_t i = 0; i < want.size() && firstDifference == want.size(); ++i)
        if (bytes[i] != want[i]) firstDifference = i;
    EXPECT_EQ(firstDifference, want.size()) << "first different byte at offset " << firstDifference;

    EXPECT_EQ(record->PlayerStartY, 8850);
    // This changes the record in place, so it has to come after the byte comparison, which expects
    // scrambled text.
    UnscrambleText(record->BriefingText);
    EXPECT_EQ(BlockText(record->BriefingText), std::string(3000, ' '));
    EXPECT_EQ(FieldText(record->MapLabels[9].Name, 256), "NIL");
}

TEST_F(MissionFileTest, SaveThenLoadGivesTheSameBytes)
{
    auto record = std::make_unique<MissionRecord>();
    SetMissionDefaults(*record);
    record->Units[3].Kind = ukTruck;
    // Index 100 is the last subgoal: 101 entries of 12 bytes reach from offset 288 to IsGoal at
    // 1500. The negative value shows that the sign survives the round trip.
    record->Units[3].Subgoals[100].Y = -5;
    record->TileMap[899] = 77;
    // The last byte of the record, at 399764 + 31 = 399795. A save or load that stops one byte
    // early would lose it.
    record->Reserved[31] = 9;
    const std::string path = PathOf("round.mis");
    SaveMission(*record, path);
    EXPECT_EQ(fs::file_size(path), 399796u);

    auto loaded = std::make_unique<MissionRecord>();
    TRecordingDialogs dialogs;
    ASSERT_TRUE(LoadMission(path, *loaded, &dialogs));
    EXPECT_EQ(std::memcmp(record.get(), loaded.get(), sizeof *record), 0);
    EXPECT_TRUE(dialogs.Boxes.empty());

    // Saving again replaces the file.
    record->TileMap[0] = 1;
    SaveMission(*record, path);
    ASSERT_TRUE(LoadMission(path, *loaded, &dialogs));
    EXPECT_EQ(loaded->TileMap[0], 1);
    EXPECT_EQ(fs::file_size(path), 399796u);
}

TEST_F(MissionFileTest, FileSizes)
{
    struct Case { size_t size; bool loads; };
    // The limit is the record size, 399796: one byte less is refused, while longer files load and
    // their extra bytes are ignored.
    for (auto c : {Case{0, false}, {18, false}, {399795, false}, {399796, true}, {399797, true}, {800000, true}}) {
        std::vector<uint8_t> bytes(c.size);
        // The values run 7, 38, 69 and so on, wrapping at 256. Neighbouring bytes differ, so data
        // read at a slightly wrong offset would not match.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);   // any signature
        const std::string path = PathOf("sized.mis");
        WriteBytes(path, bytes);

        auto record = std::make_unique<MissionRecord>();
        // A known fill beforehand means that matching contents can only have come from the file.
        std::memset(record.get(), 0x5A, sizeof *record);
        TRecordingDialogs dialogs;
        EXPECT_EQ(LoadMission(path, *record, &dialogs), c.loads) << c.size;
        if (c.loads) {
            EXPECT_EQ(std::memcmp(record.get(), bytes.data(), sizeof *record), 0) << c.size;
            EXPECT_TRUE(dialogs.Boxes.empty()) << c.size;
        } else {
            // ASSERT leaves the test here if no box was shown, since the next line reads the first
            // entry.
            ASSERT_EQ(dialogs.Boxes.size(), 1u) << c.size;
            EXPECT_EQ(dialogs.Boxes[0], ExpectedLoadMessage(path)) << c.size;
        }
    }
}

TEST_F(MissionFileTest, MissingFileShowsTheMessageWithTheNameAsPassed)
{
    auto record = std::make_unique<MissionRecord>();
    TRecordingDialogs dialogs;
    const std::string name = PathOf("none.mis");
    EXPECT_FALSE(LoadMission(name, *record, &dialogs));
    ASSERT_EQ(dialogs.Boxes.size(), 1u);
    EXPECT_EQ(dialogs.Boxes[0], ExpectedLoadMessage(name));
    EXPECT_EQ(LoadFailureMessage(name), ExpectedLoadMessage(name));

    // The message has to show a relative name as it was given, without turning it into a full
    // path.
    const std::string relative = "surely/not/here.mis";
    EXPECT_FALSE(LoadMission(relative, *record, &dialogs));
    // The recorder keeps the earlier box, so the second failure is found at index 1.
    ASSERT_EQ(dialogs.Boxes.size(), 2u);
    EXPECT_EQ(dialogs.Boxes[1], ExpectedLoadMessage(relative));

    EXPECT_FALSE(LoadMission(name, *record, nullptr));   // no dialogs: nothing shown, still a failure
    EXPECT_FALSE(LoadMission(Dir.string(), *record, &dialogs));   // a folder is no mission file
}

TEST_F(MissionFileTest, FailedSaveRaisesAndLeavesNothingBehind)
{
    auto record = std::make_unique<MissionRecord>();
    SetMissionDefaults(*record);
    // The parent folder does not exist, and saving must raise an error instead of creating it; the
    // count at the end would notice a new folder.
    EXPECT_THROW(SaveMission(*record, PathOf("missing folder/x.mis")), EGameError);

    // A target that cannot be replaced keeps what it was, and no half-written file stays.
    fs::create_directories(Dir / "busy.mis" / "inside");
    // The target name is taken by a folder that is not empty, so a file cannot simply be put in
    // its place.
    EXPECT_THROW(SaveMission(*record, PathOf("busy.mis")), EGameError);
    EXPECT_TRUE(fs::is_directory(Dir / "busy.mis" / "inside"));
    int others = 0;
    // The comparison adds 1 for every entry but busy.mis itself, so a leftover temporary file
    // under any name is counted.
    for (auto& e : fs::directory_iterator(Dir)) others += e.path().filename() != "busy.mis";
    EXPECT_EQ(others, 0);
}

TEST(MissionText, ScrambleRoundTripOverAllByteValues)
{
    char block[3000];
    // The pattern includes zero bytes, the first at index 0, so scrambling must go by position and
    // not stop at the end of a string.
    for (int i = 0; i < 3000; ++i) block[i] = static_cast<char>(i % 256);
    char original[3000];
    std::memcpy(original, block, sizeof block);

    ScrambleText(block);
    // The first 1024 bytes are shifted modulo 256, which covers every byte value four times.
    // Comparing as uint8_t avoids differences where char is signed.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(static_cast<uint8_t>(block[i]), static_cast<uint8_t>((i % 256 + kScrambleOffset) % 256)) << i;
    EXPECT_EQ(std::memcmp(block + 1024, original + 1024, 3000 - 1024), 0);
    // With an offset of zero, scrambling would change nothing and the round trip would pass
    // without proving anything.
    EXPECT_NE(kScrambleOffset, 0);

    UnscrambleText(block);
    EXPECT_EQ(std::memcmp(block, original, sizeof block), 0);
}

TEST(MissionText, BlockAndFieldTexts)
{
    char block[3000];
    std::memset(block, 'a', sizeof block);
    // With no zero in the block, the text must end at the block's 3000 bytes and not run on past
    // them.
    EXPECT_EQ(BlockText(block), std::string(3000, 'a'));
    block[5] = 0;
    EXPECT_EQ(BlockText(block), "aaaaa");
    // The zero at index 5 is still there; the earlier one now ends the text, which gives an empty
    // string.
    block[0] = 0;
    EXPECT_EQ(BlockText(block), "");

    char name[256] = "NIL";
    EXPECT_EQ(FieldText(name, sizeof name), "NIL");
    // Four characters fill the field with no room for a zero, so the size passed along is what
    // ends the text.
    char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(FieldText(full, sizeof full), "abcd");
}

}  // namespace
