// The mission builder lists every problem of a source with its line, so an author (and the
// editor's live list) sees them all at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "Level/MissionRecord.h"
#include "MissionBuilder.h"
#include "platform/Text.h"

namespace {

const TBuildContext& Context()
{
    static const TBuildContext context =
        PrepareBuild(std::string(MOVRAK_GAME_DIR) + "/../gen/tilemap.bin", std::string(MOVRAK_GAME_DIR) + "/mapimg.dat");
    return context;
}

}  // namespace

TEST(MissionBuilder, ListsEveryProblemWithItsLine)
{
    const std::string script =
        "[GENERAL]\n"               // 1
        "MAPNAME=x\n"               // 2
        "TAMA_KAZUU=5\n"            // 3 unknown key
        "START_X=abc\n"             // 4 not a number
        "[BRIEFING]\n"              // 5
        "IMAGE=no_such_picture\n"   // 6 missing picture
        "[UNIT0]\n"                 // 7
        "KIND=TIGER\n"              // 8 unknown kind
        "[UNIT2]\n"                 // 9 gap
        "KIND=M3\n"                 // 10
        "SUBGOAL1_X=12000\n";       // 11 out of range
    MissionRecord record;
    std::vector<TBuildProblem> problems;
    EXPECT_FALSE(BuildMissionSource(script, "bad.msr", Context(), record, problems));
    std::vector<int> lines;
    for (const TBuildProblem& p : problems) lines.push_back(p.Line);
    for (int want : {3, 4, 6, 8, 9, 11})
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << "no problem on line " << want;
}

TEST(MissionBuilder, AGoodSourceBuildsWithNoProblem)
{
    const std::string script = "[GENERAL]\nMAPNAME=ok\n[BRIEFING]\nIMAGE=brief_1\n[UNIT0]\nKIND=M3\nGOAL_WIN=1\n";
    MissionRecord record;
    std::vector<TBuildProblem> problems;
    EXPECT_TRUE(BuildMissionSource(script, "ok.msr", Context(), record, problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(record.Units[0].Kind, ukM3);
}
