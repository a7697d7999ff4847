// The mission builder: a mission script plus the sections only the builder reads (briefing
// picture, labels, loadouts per difficulty, win mode, units past 50, triggers, spawners) into a
// mission record, with every problem a strict check finds. The build of the built-in missions
// and the mission editor share it.
#include "MissionBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "IniUnit/IniUnit.h"
#include "Level/Compiler.h"
#include "Level/Mission.h"
#include "platform/ImageArchive.h"
#include "platform/Text.h"
#include "platform/Types.h"

namespace fs = std::filesystem;

namespace {

struct TValue {
    std::string Text;     // CP932 bytes as written
    int Line = 0;
};

struct TSection {
    std::string Name;     // upper case
    int Line = 0;
    // A map holds one value per key, so ReadSource reports a repeat and keeps the first.
    std::map<std::string, TValue> Keys;   // upper-case key -> value
};

// '\r' counts as blank too: getline cuts only at '\n', so in a CR LF file each line still ends in
// '\r'.
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Reads the source as INI sections, keeping the line of every key; reports what the game's own
// reader would silently ignore, so a typo never ships in a mission.
std::vector<TSection> ReadSource(const std::string& text, std::vector<TBuildProblem>& problems)
{
    std::vector<TSection> sections;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool skipping = false;     // the keys of a section given twice belong to nothing
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t[0] == '[') {
            // The ']' must be the last character, so "[UNIT1] ;tank" is a problem. The keys below
            // are then skipped, as they would otherwise land in the section before.
            if (t.back() != ']') {
                problems.push_back({lineNo, "section header without ']'"});
                skipping = true;
                continue;
            }
            TSection s;
            s.Name = AsciiUpper(Trim(t.substr(1, t.size() - 2)));
            s.Line = lineNo;
            skipping = false;
            for (const TSection& other : sections)
                if (other.Name == s.Name) {
                    problems.push_back({lineNo, "section [" + s.Name + "] appears twice"});
                    skipping = true;
                }
            if (!skipping) sections.push_back(s);
            continue;
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            problems.push_back({lineNo, "line without '='"});
            continue;
        }
        if (skipping) continue;
        if (sections.empty()) {
            problems.push_back({lineNo, "key outside any section"});
            continue;
        }
        std::string key = AsciiUpper(Trim(t.substr(0, eq)));
        // The first value stays and the repeat is dropped: after KIND=M3 a second KIND changes
        // nothing but the list of problems.
        if (sections.back().Keys.count(key)) {
            problems.push_back({lineNo, "key " + key + " appears twice"});
            continue;
        }
        sections.back().Keys[key] = TValue{Trim(t.substr(eq + 1)), lineNo};
    }
    return sections;
}

// Checks values and notes every problem; a bad value reads as its default so the checks go on.
struct TChecker {
    std::vector<TBuildProblem>& Problems;

    void Report(int line, const std::string& reason) const { Problems.push_back({line, reason}); }

    // A missing key is not a problem and gives def silently; a bad number or one outside lo..hi is
    // reported and gives def too. With 0..359, EX_VAL1=360 is noted and read as 0.
    long long Int(const TSection& s, const std::string& key, long long lo, long long hi, long long def) const
    {
        auto it = s.Keys.find(key);
        if (it == s.Keys.end()) return def;
        // Read as the game reads it, so a value means here what it means in play.
        int v = 0;
        if (!ParseIniInteger(it->second.Text, v)) {
            Report(it->second.Line, key + " is not a number: " + it->second.Text);
            return def;
        }
        if (v < lo || v > hi) {
            Report(it->second.Line,
                   key + " = " + std::to_string(v) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
            return def;
        }
        return v;
    }
    // The limit counts CP932 bytes, not characters: 255 bytes hold 127 two-byte characters. A
    // longer text is not cut but replaced by def.
    std::string Text(const TSection& s, const std::string& key, size_t maxBytes, const std::string& def) const
    {
        auto it = s.Keys.find(key);
        if (it == s.Keys.end()) return def;
        if (it->second.Text.size() > maxBytes) {
            Report(it->second.Line, key + " is longer than " + std::to_string(maxBytes) + " bytes");
            return def;
        }
        return it->second.Text;
    }
    void OnlyKeys(const TSection& s, const std::set<std::string>& allowed) const
    {
        for (const auto& [key, value] : s.Keys)
            if (!allowed.count(key)) Report(value.Line, "unknown key " + key + " in [" + s.Name + "]");
    }
};

// Map pixels a built-in mission may use: the 9000 x 9000 map and the margin of the play area.
constexpr long long kCoordMin = -300, kCoordMax = 9299;
// Aircraft may start outside the map and fly in.
constexpr long long kStartMin = -9000, kStartMax = 18000;

std::set<std::string> GeneralKeys()
{
    return {"MAPNAME", "DESC", "DESC2", "DESC3", "ORDER", "SITUATION", "CONDITION_WIN", "CONDITION_DEFEAT",
            "AIRCRAFT", "BY", "MAP_INFO_1", "MAP_INFO_1_X", "MAP_INFO_1_Y", "DEFEND_MODE", "TAMA_KAZU",
            "BOMB_KAZU", "ROCKET_KAZU", "START_X", "START_Y"};
}

// Eight points with three keys each give 24 names, shared by units and spawners.
std::set<std::string> RouteKeys()
{
    std::set<std::string> keys;
    for (int k = 1; k <= 8; ++k) {
        keys.insert("SUBGOAL" + std::to_string(k));
        keys.insert("SUBGOAL" + std::to_string(k) + "_X");
        keys.insert("SUBGOAL" + std::to_string(k) + "_Y");
    }
    return keys;
}

std::set<std::string> UnitKeys()
{
    std::set<std::string> keys = RouteKeys();
    for (const char* k : {"KIND", "GOAL_WIN", "ATTRIBUTE_ENEMY", "START_X", "START_Y", "EX_VAL1"}) keys.insert(k);
    return keys;
}

// Points not written get order 0 and the place 4500, 4500, the middle of the 9000-pixel map. The
// caller must pass room for eight.
void ReadRoute(const TChecker& c, const TSection& s, TSubgoal* subgoals)
{
    for (int k = 1; k <= 8; ++k) {
        std::string n = "SUBGOAL" + std::to_string(k);
        TSubgoal& g = subgoals[k - 1];
        g.Order = static_cast<uint8_t>(c.Int(s, n, 0, 255, 0));
        g.X = static_cast<int32_t>(c.Int(s, n + "_X", kCoordMin, kCoordMax, 4500));
        g.Y = static_cast<int32_t>(c.Int(s, n + "_Y", kCoordMin, kCoordMax, 4500));
    }
}

// A missing key is reported at the section's header and an unknown keyword at its own line; both
// give ukNone, so the caller can go on.
uint8_t KindOf(const TChecker& c, const TSection& s, const std::string& key)
{
    auto it = s.Keys.find(key);
    if (it == s.Keys.end()) {
        c.Report(s.Line, "[" + s.Name + "] has no " + key);
        return ukNone;
    }
    const uint8_t kind = UnitKindOfKeyword(it->second.Text);
    if (kind == ukNone) c.Report(it->second.Line, "unknown unit kind " + it->second.Text);
    return kind;
}

// Accepts the prefix followed by one to six digits and nothing else: UNIT12 gives 12, while UNIT
// and UNITS are refused. Six digits cannot overflow stoll, and n is left alone on refusal.
bool NumberedSection(const std::string& name, const std::string& prefix, long long& n)
{
    if (name.rfind(prefix, 0) != 0) return false;
    std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 6) return false;
    for (char ch : digits)
        if (ch < '0' || ch > '9') return false;
    n = std::stoll(digits);
    return true;
}

// Zero-fills the field and copies at most size - 1 bytes, so the text ends in a zero and no old
// bytes stay behind it. The size must be at least 1.
void CopyName(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// Works in a fixed order: write the script out, read and check it, compile the plain part, then
// lay the builder's sections over the result, because those steps start from what the compiler put
// in the record. It returns true only when no problem was noted; after false the record may be
// untouched or half filled and must not be used.
bool BuildMissionSource(const std::string& cp932Script, const std::string& name, const TBuildContext& context,
                        MissionRecord& record, std::vector<TBuildProblem>& problems)
{
    problems.clear();
    TChecker c{problems};
    // The game's compiler reads a file: the script goes to the scratch folder beside its 1.mis.
    const std::string script = (fs::absolute(context.ScratchDir) / "source.msr").string();
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << cp932Script;
        if (!out) {
            c.Report(0, "cannot write the script into " + context.ScratchDir);
            return false;
        }
    }
    // The maps and pointers below point into sections, so nothing may be added to it or removed
    // from it from here on.
    std::vector<TSection> sections = ReadSource(cp932Script, problems);
    // First pass: every section and key must be known, every value in range.
    std::map<long long, const TSection*> units, triggers, spawners;
    const TSection *briefing = nullptr, *labels = nullptr, *loadout = nullptr, *win = nullptr, *general = nullptr;
    for (const TSection& s : sections) {
        long long n = 0;
        if (s.Name == "GENERAL") { c.OnlyKeys(s, GeneralKeys()); general = &s; }
        else if (s.Name == "BRIEFING") { c.OnlyKeys(s, {"IMAGE"}); briefing = &s; }
        else if (s.Name == "LABELS") {
            std::set<std::string> keys;
            for (int i = 2; i <= 10; ++i) {
                keys.insert("LABEL" + std::to_string(i));
                keys.insert("LABEL" + std::to_string(i) + "_X");
                keys.insert("LABEL" + std::to_string(i) + "_Y");
            }
            c.OnlyKeys(s, keys);
            labels = &s;
        }
        else if (s.Name == "LOADOUT") {
            std::set<std::string> keys;
            for (const char* w : {"TAMA_KAZU", "BOMB_KAZU", "ROCKET_KAZU"})
                for (const char* d : {"_EASY", "_NORMAL", "_REAL"}) keys.insert(std::string(w) + d);
            c.OnlyKeys(s, keys);
            loadout = &s;
        }
        else if (s.Name == "WIN") { c.OnlyKeys(s, {"WIN_MODE"}); win = &s; }
        else if (NumberedSection(s.Name, "UNIT", n)) {
            c.OnlyKeys(s, UnitKeys());
            // Numbers index the record's 256 unit entries further down, so a larger one is
            // reported and left out of units.
            if (n > 255)
                c.Report(s.Line, "unit number " + std::to_string(n) + " is over 255");
            else
                units[n] = &s;
        }
        else if (NumberedSection(s.Name, "TRIGGER", n)) {
            c.OnlyKeys(s, {"X", "Y", "WIDTH", "HEIGHT", "MESSAGE"});
            // Trigger and spawner numbers have no such limit because they only give the order;
            // freeEntry chooses the entry later.
            triggers[n] = &s;
        }
        else if (NumberedSection(s.Name, "SPAWNER", n)) {
            std::set<std::string> keys = RouteKeys();
            for (const char* k : {"SPAWN_KIND", "WATCH", "LIMIT", "X", "Y", "GOAL_WIN", "ATTRIBUTE_ENEMY"}) keys.insert(k);
            c.OnlyKeys(s, keys);
            spawners[n] = &s;
        }
        else c.Report(s.Line, "unknown section [" + s.Name + "]");
    }
    if (!general) c.Report(0, "no [GENERAL] section");
    if (!briefing) c.Report(0, "no [BRIEFING] section (the briefing picture)");
    // The steps below dereference both pointers, so the build stops here; the problems found until
    // now still reach the caller.
    if (!general || !briefing) return false;
    // The results are dropped: these calls are here for their range reports, since the compiler
    // reads the script from the file itself.
    c.Int(*general, "START_X", kCoordMin, kCoordMax, 0);
    c.Int(*general, "START_Y", kCoordMin, kCoordMax, 0);
    c.Int(*general, "MAP_INFO_1_X", 0, kLabelXMax, 0);
    c.Int(*general, "MAP_INFO_1_Y", 0, kFirstLabelYMax, 0);
    c.Int(*general, "DEFEND_MODE", 0, 255, 0);
    for (const char* k : {"TAMA_KAZU", "BOMB_KAZU", "ROCKET_KAZU"}) c.Int(*general, k, 0, 100000, 0);
    c.Text(*general, "MAP_INFO_1", 255, "");

    // The units the game's compiler reads (UNIT0 to UNIT50, up to the first gap) must be contiguous here,
    // or the game would drop the ones after the gap.
    long long expected = 0;
    // The map runs in number order. With UNIT0, UNIT1, UNIT3 and UNIT4, expected is 2 at UNIT3,
    // which is reported; expected then moves to 3 and on to 4, so UNIT4 is not reported again.
    for (const auto& [n, s] : units) {
        if (n <= 50 && n != expected) {
            c.Report(s->Line, "UNIT" + std::to_string(n) + " follows a gap (UNIT" + std::to_string(expected) +
                                  " is missing)");
            expected = n;
        }
        if (n <= 50) ++expected;
        KindOf(c, *s, "KIND");
        c.Int(*s, "GOAL_WIN", 0, 1, 0);
        c.Int(*s, "ATTRIBUTE_ENEMY", 0, 1, 1);
        c.Int(*s, "START_X", kStartMin, kStartMax, 4500);
        c.Int(*s, "START_Y", kStartMin, kStartMax, 4500);
        c.Int(*s, "EX_VAL1", 0, 359, 0);
        // The points read here are thrown away; filling scratch is how each route value gets its
        // range check.
        TSubgoal scratch[8];
        ReadRoute(c, *s, scratch);
    }

    // Compile the script part exactly as the game's menu item does.
    if (!CompileMissionScript(script, record, nullptr)) {
        c.Report(0, "the compiler could not read 1.mis for the ground map");
        return false;
    }

    // The extra sections.
    std::memcpy(record.TileMap, context.TileMap.data(), 900);

    std::string image = c.Text(*briefing, "IMAGE", 255, "");
    if (!context.Pictures.count(image))
        c.Report(briefing->Keys.count("IMAGE") ? briefing->Keys.at("IMAGE").Line : briefing->Line,
                 "picture '" + image + "' is not in mapimg.dat");
    // The record keeps this name scrambled, so the field is put back to plain, cleared, filled and
    // scrambled again, in that order.
    UnscrambleText(record.BriefingImageName);
    std::memset(record.BriefingImageName, 0, sizeof record.BriefingImageName);
    std::memcpy(record.BriefingImageName, image.data(), image.size());
    ScrambleText(record.BriefingImageName);

    if (labels) {
        // LABEL2 fills MapLabels[1] and so on up to LABEL10 in MapLabels[9]; entry 0 is left as
        // compiled. A label whose text key is absent keeps its compiled entry as well.
        for (int i = 2; i <= 10; ++i) {
            std::string k = "LABEL" + std::to_string(i);
            if (!labels->Keys.count(k)) continue;
            TMapLabel& l = record.MapLabels[i - 1];
            CopyName(l.Name, sizeof l.Name, c.Text(*labels, k, 255, "NIL"));
            l.X = static_cast<int32_t>(c.Int(*labels, k + "_X", 0, kLabelXMax, 0));
            l.Y = static_cast<int32_t>(c.Int(*labels, k + "_Y", 0, kLabelYMax, 0));
        }
    }
    if (loadout) {
        const char* names[3] = {"_EASY", "_NORMAL", "_REAL"};
        for (int d = 0; d < 3; ++d) {
            // The default is the value already compiled into the record, so a difficulty without
            // its own key keeps the count it had: with only BOMB_KAZU_REAL=4, Bombs[2] becomes 4
            // and the rest stays.
            record.GunRounds[d] = static_cast<int32_t>(c.Int(*loadout, std::string("TAMA_KAZU") + names[d], 0, 100000, record.GunRounds[d]));
            record.Bombs[d] = static_cast<int32_t>(c.Int(*loadout, std::string("BOMB_KAZU") + names[d], 0, 1000, record.Bombs[d]));
            record.Rockets[d] = static_cast<int32_t>(c.Int(*loadout, std::string("ROCKET_KAZU") + names[d], 0, 1000, record.Rockets[d]));
        }
    }
    // Without a [WIN] section the compiled mode stays; with one that lacks WIN_MODE it becomes 0.
    if (win) record.WinMode = static_cast<uint8_t>(c.Int(*win, "WIN_MODE", 0, 255, 0));

    // Units beyond the compiler's 51 are compiled by its own unit rule, the wingmen counted on,
    // then triggers and spawners fill the free entries in order.
    int wingmen = WingmenIn(record);
    for (const auto& [n, s] : units)
        if (n > 50) CompileUnitSection(script, "UNIT" + std::to_string(n), wingmen, record.Units[n]);
    // Picks the lowest entry that has neither a kind nor a unit section. The kind alone is not
    // enough: a unit with an unknown keyword may leave its entry empty, yet the number is its own.
    // With units 0 to 4 and 60, the first trigger takes 5 if that entry is empty.
    auto freeEntry = [&](const TSection& s) -> TUnitEntry& {
        for (int i = 0; i < 256; ++i)
            if (record.Units[i].Kind == ukNone && !units.count(i)) {
                units[i] = &s;   // taken
                return record.Units[i];
            }
        c.Report(s.Line, "no free unit entry left (256 in all)");
        static TUnitEntry overflow;
        // The spare entry takes the caller's writes so the remaining sections are still checked;
        // it is reset so that nothing carries over from one overflow to the next.
        overflow = TUnitEntry{};
        return overflow;
    };
    for (const auto& [n, s] : triggers) {
        TUnitEntry& e = freeEntry(*s);
        e.Kind = ukEventTrigger;
        e.X = static_cast<int32_t>(c.Int(*s, "X", kCoordMin, kCoordMax, 0));
        e.Y = static_cast<int32_t>(c.Int(*s, "Y", kCoordMin, kCoordMax, 0));
        e.Width = static_cast<int32_t>(c.Int(*s, "WIDTH", 1, 9600, 300));
        e.Height = static_cast<int32_t>(c.Int(*s, "HEIGHT", 1, 9600, 300));
        CopyName(e.Message, sizeof e.Message, c.Text(*s, "MESSAGE", 255, ""));
        // A message over 255 bytes reads as empty, so it yields two problems: too long and
        // missing.
        if (e.Message[0] == 0) c.Report(s->Line, "[" + s->Name + "] has no MESSAGE");
    }
    for (const auto& [n, s] : spawners) {
        TUnitEntry& e = freeEntry(*s);
        e.Kind = ukSpawner;
        e.SpawnKind = KindOf(c, *s, "SPAWN_KIND");
        e.ExtraValue = static_cast<int32_t>(c.Int(*s, "WATCH", 0, 2, 1));
        e.SpawnLimit = static_cast<int32_t>(c.Int(*s, "LIMIT", 0, 255, 3));
        e.X = static_cast<int32_t>(c.Int(*s, "X", kCoordMin, kCoordMax, 0));
        e.Y = static_cast<int32_t>(c.Int(*s, "Y", kCoordMin, kCoordMax, 0));
        e.IsGoal = static_cast<uint8_t>(c.Int(*s, "GOAL_WIN", 0, 1, 0));
        e.IsEnemy = static_cast<uint8_t>(c.Int(*s, "ATTRIBUTE_ENEMY", 0, 1, 1));
        if (e.SpawnKind == ukWmHayabusa) e.IsEnemy = 0;
        ReadRoute(c, *s, e.Subgoals);
    }

    return problems.empty();
}

TBuildContext PrepareBuild(const std::string& tileMapPath, const std::string& mapImgPath)
{
    // Unlike a bad script, which ends in the list of problems, a tile map that is missing or
    // shorter than 900 bytes throws, and no scratch folder has been made by then.
    std::vector<uint8_t> tileMap(900, 0);
    {
        std::ifstream in(tileMapPath, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(tileMap.data()), 900))
            throw std::runtime_error(tileMapPath + ": not a 900-byte tile map");
    }
    std::set<std::string> pictures;
    for (const TArchiveImage& image : ReadImageArchive(mapImgPath).Images) pictures.insert(image.Name);
    return PrepareBuildFrom(std::move(tileMap), std::move(pictures));
}

TBuildContext PrepareBuildFrom(std::vector<uint8_t> tileMap, std::set<std::string> pictures)
{
    TBuildContext context;
    context.TileMap = std::move(tileMap);
    // A shorter map is padded with zeros and a longer one cut, since the later copies take exactly
    // 900 bytes.
    context.TileMap.resize(900, 0);
    context.Pictures = std::move(pictures);
    // The compiler reads the ground map from "1.mis" beside the script: give it one in a scratch folder.
    static int serial = 0;
    // The process id keeps running programs apart and the serial keeps the contexts of one program
    // apart, so one context's source.msr and 1.mis do not replace another's.
    const fs::path scratch =
        fs::temp_directory_path() / ("movrak-build-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(scratch);
    context.ScratchDir = scratch.string();
    MissionRecord base;
    SetMissionDefaults(base);
    std::memcpy(base.TileMap, context.TileMap.data(), 900);
    SaveMission(base, (scratch / "1.mis").string());
    SetIniBaseDir(scratch.string() + "/");
    return context;
}

// Call it once the last build with this context is over: BuildMissionSource writes into the folder
// removed here. Errors go into ec and are dropped, so a folder that cannot be removed is left
// behind.
void FinishBuild(const TBuildContext& context)
{
    std::error_code ec;
    if (!context.ScratchDir.empty()) fs::remove_all(context.ScratchDir, ec);
}
