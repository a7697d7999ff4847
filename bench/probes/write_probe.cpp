// movrak-write-probe KIND DIR: does the game's writes of one kind in DIR, one after another, until
// it is killed; movrak-write-probe check KIND DIR: exit 0 when DIR holds that file whole (the old
// or the new contents), 1 with the reason otherwise. bench/kill_writes.sh kills the first at random
// moments and runs the second after every kill.
// KIND: settings (movrak.ini), scores (scores.log), errors (ERRORS.LOG), mission (a .mis), replay.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "IniUnit/IniUnit.h"
#include "Level/Mission.h"
#include "Main/ErrorLog.h"
#include "Replay/ReplayFile.h"
#include "platform/Text.h"
#include "platform/Types.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two missions that differ everywhere, told apart by their first unit's X.
std::unique_ptr<MissionRecord> Mission(int which)
{
    auto record = std::make_unique<MissionRecord>();
    SetMissionDefaults(*record);
    for (size_t i = 0; i < sizeof record->TileMap; ++i) record->TileMap[i] = static_cast<uint8_t>(i * 7 + which);
    record->Units[0].X = which;
    return record;
}

TReplay Replay(const std::string& seedFile, int which)
{
    TReplay replay = LoadReplay(seedFile);
    replay.Info.Score = which;   // the same run with two scores
    return replay;
}

const char* FileOf(const std::string& kind)
{
    if (kind == "settings") return "movrak.ini";
    if (kind == "scores") return "scores.log";
    if (kind == "errors") return "ERRORS.LOG";
    if (kind == "mission") return "probe.mis";
    if (kind == "replay") return "probe.mvr";
    return nullptr;
}

// Every line ends in CR LF and reads "<text>,<n>" (scores) or "<text> (<n>)" (errors) with n counting
// up from 0. In the error log, which is appended to, a line cut by a kill may stand among them (and
// last, without its end); *cut counts those.
bool WholeLog(const std::string& text, bool appended, int* cut, std::string& why)
{
    long expected = 0;
    size_t pos = 0;
    *cut = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        const bool ended = end != std::string::npos;
        if (!ended) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        const bool errorLine = line.rfind("probe error (", 0) == 0 && !line.empty() && line.back() == ')';
        const bool scoreLine = line.rfind("2026/12/18 12:00:00,PROBE.MIS,", 0) == 0;
        const size_t digits = line.find_last_not_of("0123456789)") + 1;
        const bool whole = ended && (appended ? errorLine : scoreLine) && digits < line.size() &&
                           std::strtol(line.c_str() + digits, nullptr, 10) == expected;
        if (whole) {
            ++expected;
        } else if (appended && (!ended || line.size() < 20)) {
            ++*cut;
        } else {
            why = "after line " + std::to_string(expected) + ": " + line;
            return false;
        }
        pos = ended ? end + 2 : end;
    }
    return true;
}

int Check(const std::string& kind, const std::string& dir, const std::string& seed)
{
    const std::string path = dir + "/" + FileOf(kind);
    std::error_code ec;
    if (!fs::exists(path, ec)) return 0;   // killed before the first write: nothing was there
    std::string why;
    bool whole = false;
    const std::string bytes = ReadAll(path);
    if (kind == "settings") {
        // Key k<n> holds n for every n below the count; the count is the last key written.
        const int count = IniReadInteger(path, "probe", "count", -1);
        whole = count >= 0;
        for (int n = 0; whole && n < count; ++n) whole = IniReadInteger(path, "probe", "k" + std::to_string(n), -1) == n;
        if (!whole) why = "keys lost below the count " + std::to_string(count);
        whole = whole && !bytes.empty() && bytes.back() == '\n';
    } else if (kind == "scores" || kind == "errors") {
        int cut = 0;
        whole = WholeLog(bytes, kind == "errors", &cut, why);
        if (cut > 0) std::printf("cut %d\n", cut);
    } else if (kind == "mission") {
        whole = bytes == std::string(reinterpret_cast<const char*>(Mission(1).get()), sizeof(MissionRecord)) ||
                bytes == std::string(reinterpret_cast<const char*>(Mission(2).get()), sizeof(MissionRecord));
        if (!whole) why = "neither mission (" + std::to_string(bytes.size()) + " bytes)";
    } else if (kind == "replay") {
        try {
            DecodeReplay(bytes, path);
            whole = true;
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    if (!whole) std::fprintf(stderr, "%s: %s\n", path.c_str(), Cp932ToUtf8(why).c_str());
    return whole ? 0 : 1;
}

[[noreturn]] void Write(const std::string& kind, const std::string& dir, const std::string& seed)
{
    const std::string path = dir + "/" + FileOf(kind);
    if (kind == "settings") {
        int count = std::max(0, IniReadInteger(path, "probe", "count", 0));
        for (;; ++count) {
            IniWriteString(path, "probe", "k" + std::to_string(count), std::to_string(count));
            IniWriteString(path, "probe", "count", std::to_string(count + 1));
        }
    }
    if (kind == "scores" || kind == "errors") {
        long n = 0;
        const std::string old = ReadAll(path);
        for (size_t at = old.find("\r\n"); at != std::string::npos; at = old.find("\r\n", at + 2)) ++n;
        for (;; ++n) {
            if (kind == "scores") AddLineToFile(path, "2026/12/18 12:00:00,PROBE.MIS," + std::to_string(n) + "\r\n");
            else AppendFileContents(path, ErrorLogPiece(path, "probe error", std::to_string(n)));
        }
    }
    if (kind == "mission") {
        const auto one = Mission(1), two = Mission(2);
        for (int i = 0;; ++i) SaveMission(i % 2 ? *two : *one, path);
    }
    const TReplay one = Replay(seed, 1), two = Replay(seed, 2);
    for (int i = 0;; ++i) SaveReplay(path, i % 2 ? two : one);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool check = argc >= 2 && std::strcmp(argv[1], "check") == 0;
    const int first = check ? 2 : 1;
    if (argc < first + 2 || !FileOf(argv[first])) {
        std::fprintf(stderr, "usage: movrak-write-probe [check] settings|scores|errors|mission|replay DIR [REPLAY_SEED]\n");
        return 2;
    }
    const std::string kind = argv[first], dir = argv[first + 1];
    const std::string seed = argc > first + 2 ? argv[first + 2] : "";
    if (check) return Check(kind, dir, seed);
    Write(kind, dir, seed);
}
