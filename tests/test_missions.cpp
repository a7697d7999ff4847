// The seven built-in missions: each one built, loaded and checked against its own design.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Level/Mission.h"
#include "platform/ImageArchive.h"
#include "platform/Text.h"

namespace {

const std::string kGameDir = std::string(MOVRAK_GAME_DIR) + "/";

// The goal counts are lower limits, so a mission may gain goal units without a change here.
// DefendMode is exact: the test compares it with DefeatMode == 1 in both directions.
struct TMissionDesign {
    const char* File;
    const char8_t* Title;        // the menu caption, also the briefing's first line
    bool DefendMode;             // fails when no friendly goal unit is left
    int MinEnemyGoals;
    int MinFriendlyGoals;
};

const TMissionDesign kMissions[] = {
    {"tair.mis", u8"訓練：格闘戦", false, 3, 0},
    {"tgnd.mis", u8"訓練：対地攻撃", false, 7, 0},
    {"1.mis", u8"一、モヴラク南道封鎖", false, 7, 0},
    {"2.mis", u8"二、二九二六高地救援", true, 7, 7},
    {"3.mis", u8"三、空中補給阻止", false, 4, 0},
    {"4.mis", u8"四、砲兵陣地急襲", false, 7, 0},
    {"5.mis", u8"五、撤退", true, 4, 4},
};

// The upper bounds are exclusive: 9299 is on the map, 9300 is not. Route points below are held to
// the tighter range 0 to 9000, both ends included.
bool OnMap(int32_t x, int32_t y) { return x >= -300 && x < 9300 && y >= -300 && y < 9300; }

class BuiltInMission : public ::testing::TestWithParam<TMissionDesign> {};

TEST_P(BuiltInMission, LoadsAndKeepsToItsDesign)
{
    const TMissionDesign& design = GetParam();
    MissionRecord record;
    ASSERT_TRUE(LoadMission(kGameDir + design.File, record, nullptr)) << design.File;

    // Both fields are unscrambled in place, so this has to come before BlockText reads them.
    UnscrambleText(record.BriefingText);
    UnscrambleText(record.BriefingImageName);
    std::string briefing = BlockText(record.BriefingText);
    // rfind with position 0 can match only at the very start, so it returns 0 for a briefing that
    // opens with the title and npos for one that has it further down.
    EXPECT_EQ(briefing.rfind(Sjis(design.Title), 0), 0u) << design.File << " starts with its menu title";
    for (const char8_t* heading : {u8"任務：", u8"敵情：", u8"成功条件：", u8"失敗条件：", u8"搭乗機：", u8"ミッション作成者："})
        EXPECT_NE(briefing.find(Sjis(heading)), std::string::npos) << design.File;

    // The briefing picture exists.
    std::string image = BlockText(record.BriefingImageName);
    bool found = false;
    for (const TArchiveImage& item : ReadImageArchive(kGameDir + "mapimg.dat").Images) found |= item.Name == image;
    EXPECT_TRUE(found) << design.File << ": picture " << image;

    // The ground is the region map.
    std::ifstream tiles(std::string(MOVRAK_GAME_DIR) + "/../gen/tilemap.bin", std::ios::binary);
    std::vector<char> map(900);
    // The read fails when the file holds fewer than 900 bytes, and the test stops there instead of
    // comparing a half-filled buffer.
    ASSERT_TRUE(tiles.read(map.data(), 900));
    EXPECT_EQ(std::memcmp(map.data(), record.TileMap, 900), 0) << design.File;

    EXPECT_EQ(record.DefeatMode == 1, design.DefendMode) << design.File;
    EXPECT_EQ(record.WinMode, 0) << design.File;
    for (int d = 0; d < 3; ++d) {
        EXPECT_GT(record.GunRounds[d], 0) << design.File << " difficulty " << d;
        EXPECT_GE(record.Bombs[d], 0);
        EXPECT_GE(record.Rockets[d], 0);
        // Difficulty 0 has no easier one to compare with. Equal counts pass: 300, 200, 200 is
        // accepted, 200, 300, 300 is not.
        if (d > 0) EXPECT_LE(record.GunRounds[d], record.GunRounds[d - 1]) << "harder is never better armed";
    }
    EXPECT_TRUE(OnMap(record.PlayerStartX, record.PlayerStartY));

    int enemyGoals = 0, friendlyGoals = 0, triggers = 0;
    for (const TUnitEntry& unit : record.Units) {
        if (unit.Kind == ukNone) continue;
        // Triggers leave the loop through the continue below, so they are neither counted as goals
        // nor held to the route limits.
        if (unit.Kind == ukEventTrigger) {
            ++triggers;
            EXPECT_GT(unit.Width, 0);
            EXPECT_GT(unit.Height, 0);
            // Reachable: the area lies within the play area, where the player can fly.
            EXPECT_TRUE(OnMap(unit.X, unit.Y) && OnMap(unit.X + unit.Width - 1, unit.Y + unit.Height - 1))
                << design.File << ": trigger at " << unit.X << "," << unit.Y;
            EXPECT_NE(unit.Message[0], 0);
            continue;
        }
        // IsGoal counts only for kinds up to 14. The conditional yields the counter itself, so the
        // += 1 goes to the side the unit belongs to.
        if (unit.Kind <= 14 && unit.IsGoal) (unit.IsEnemy ? enemyGoals : friendlyGoals) += 1;
        for (const TSubgoal& g : unit.Subgoals)
            if (g.Order != 0)
                EXPECT_TRUE(g.X >= 0 && g.X <= 9000 && g.Y >= 0 && g.Y <= 9000)
                    << design.File << ": route point " << g.X << "," << g.Y;
        // A spawner's ExtraValue has to be 0, 1 or 2; for other kinds the field is not checked.
        if (unit.Kind == ukSpawner) EXPECT_TRUE(unit.ExtraValue >= 0 && unit.ExtraValue <= 2);
    }
    EXPECT_GE(enemyGoals, design.MinEnemyGoals) << design.File;
    EXPECT_GE(friendlyGoals, design.MinFriendlyGoals) << design.File;
    EXPECT_GE(triggers, 1) << design.File << " tells the player something on the way";
}

INSTANTIATE_TEST_SUITE_P(All, BuiltInMission, ::testing::ValuesIn(kMissions),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so the extension is cut at the dot: "1.mis" becomes "m1" and
                             // "tair.mis" becomes "mtair". Two files that differ only in extension
                             // would clash.
                             std::string name = info.param.File;
                             return "m" + name.substr(0, name.find('.'));
                         });

}  // namespace
