// The mission builder: a mission script plus the sections only the builder reads, into a mission
// record, with every problem its strict checks find (see data/missions/README.md).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Level/MissionRecord.h"

// The places the builder accepts for the briefing labels' texts (label 1 is MAP_INFO_1 of [GENERAL],
// labels 2 to 10 are in [LABELS]); all start at 0.
constexpr int kLabelXMax = 300;
constexpr int kFirstLabelYMax = 300;
constexpr int kLabelYMax = 305;

struct TBuildProblem {
    int Line = 0;              // 1-based line of the script, 0 for the whole script
    std::string Reason;        // CP932
};

// What every build needs: the region's tile map, the briefing pictures there are, and a scratch
// folder holding the "1.mis" the game's compiler reads the ground from.
struct TBuildContext {
    std::vector<uint8_t> TileMap;
    std::set<std::string> Pictures;
    std::string ScratchDir;
};

// Reads the tile map and the picture names; raises std::exception with a message on failure.
TBuildContext PrepareBuild(const std::string& tileMapPath, const std::string& mapImgPath);
// The same from a tile map (column by column, as a record keeps it) and picture names.
TBuildContext PrepareBuildFrom(std::vector<uint8_t> tileMap, std::set<std::string> pictures);
void FinishBuild(const TBuildContext& context);

// Builds the mission of a script (CP932 bytes). Every problem found is listed; the record is the
// mission the builder writes only when there is none.
bool BuildMissionSource(const std::string& cp932Script, const std::string& name, const TBuildContext& context,
                        MissionRecord& record, std::vector<TBuildProblem>& problems);
