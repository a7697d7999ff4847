// movrak-missions: builds the built-in .mis files from their sources in data/missions.
//
//   movrak-missions --tilemap TILEMAP.bin --mapimg MAPIMG.dat --out DIR SOURCE.msr...
//
// A source is a mission script (compiled with the same code as the game's menu item) plus extra
// sections that only this builder reads (see data/missions/README.md). Any problem stops the build
// with "file:line: reason", every problem of a source listed.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Level/Mission.h"
#include "MissionBuilder.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string tileMapPath, mapImgPath, outDir;
    std::vector<std::string> sources;
    // --convert IN OUT: a UTF-8 script from the repository into the CP932 the game reads.
    if (argc == 4 && std::string(argv[1]) == "--convert") {
        std::string text;
        const bool read = ReadFile(argv[2], text);
        std::ofstream out(argv[3], std::ios::binary);
        out << Utf8ToCp932(text);
        if (!read || !out) {
            std::fprintf(stderr, "movrak-missions: cannot convert %s to %s\n", argv[2], argv[3]);
            return 1;
        }
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--tilemap" && i + 1 < argc) tileMapPath = argv[++i];
        else if (a == "--mapimg" && i + 1 < argc) mapImgPath = argv[++i];
        else if (a == "--out" && i + 1 < argc) outDir = argv[++i];
        else sources.push_back(a);
    }
    if (tileMapPath.empty() || mapImgPath.empty() || outDir.empty() || sources.empty()) {
        std::fprintf(stderr, "usage: movrak-missions --tilemap TILEMAP.bin --mapimg MAPIMG.dat --out DIR SOURCE.msr...\n");
        return 2;
    }
    try {
        const TBuildContext context = PrepareBuild(tileMapPath, mapImgPath);
        int status = 0;
        for (const std::string& source : sources) {
            std::string text;
            if (!ReadFile(source, text)) {
                std::fprintf(stderr, "%s:0: cannot open the file\n", source.c_str());
                status = 1;
                continue;
            }
            // Sources are kept in UTF-8 in the repository; the game reads scripts as CP932.
            MissionRecord record;
            std::vector<TBuildProblem> problems;
            if (!BuildMissionSource(Utf8ToCp932(text), source, context, record, problems)) {
                for (const TBuildProblem& p : problems)
                    std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), p.Line, Cp932ToUtf8(p.Reason).c_str());
                status = 1;
                continue;
            }
            const std::string target = (fs::path(outDir) / fs::path(source).stem()).string() + ".mis";
            SaveMission(record, target);
            std::printf("%s\n", target.c_str());
        }
        FinishBuild(context);
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "movrak-missions: %s\n", Cp932ToUtf8(e.what()).c_str());
        return 1;
    }
}
