// The script compiler on any file: it compiles or says why not, and what it writes is a whole
// mission that loads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "IniUnit/IniUnit.h"
#include "Level/Compiler.h"
#include "Level/Mission.h"
#include "platform/Types.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The ground map every compile reads from "1.mis" in the program's folder.
    SetIniBaseDir(fuzz::ScratchDir());
    auto ground = std::make_unique<MissionRecord>();
    SetMissionDefaults(*ground);
    // Tiles cycle through 0 to 52: entry 52 holds 52 and entry 53 starts again at 0.
    for (size_t i = 0; i < sizeof ground->TileMap; ++i) ground->TileMap[i] = static_cast<uint8_t>(i % 53);
    SaveMission(*ground, fuzz::ScratchDir() + "1.mis");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string script = fuzz::ScratchDir() + "fuzz.msr";
    const std::string target = fuzz::ScratchDir() + "fuzz.mis";
    fuzz::WriteFile(script, std::string_view(reinterpret_cast<const char*>(data), size));
    std::error_code ec;
    // The target keeps its name from input to input, so a mission left by an earlier successful
    // compile would trip the check below that a failed one wrote nothing.
    std::filesystem::remove(target, ec);

    TCompileReport report;
    bool written = false;
    try {
        written = CompileScriptToMission(script, target, nullptr, report);
    } catch (const EGameError& e) {
        fuzz::Check(std::string(e.what()).find(script) != std::string::npos, "an error that does not name the script");
        fuzz::Check(!std::filesystem::exists(target), "a failed compile wrote a mission");
        return 0;
    }
    // A false return is not accepted for any script: LLVMFuzzerInitialize saved the ground map, so
    // the compile must either throw EGameError or succeed.
    fuzz::Check(written, "the ground map failed to load");
    fuzz::Check(report.Encoding == "CP932" || report.Encoding == "UTF-8", "no encoding named");
    auto record = std::make_unique<MissionRecord>();
    fuzz::Check(LoadMission(target, *record, nullptr), "the written mission does not load");
    // Loading alone is not enough: the file must be exactly as long as the record, neither cut
    // short nor followed by extra bytes.
    fuzz::Check(std::filesystem::file_size(target) == sizeof(MissionRecord), "the written mission has another size");
    return 0;
}
