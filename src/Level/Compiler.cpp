// The mission script compiler: an INI-style .msr script into a mission record.
#include "Level/Compiler.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "IniUnit/IniUnit.h"
#include "Level/Mission.h"
#include "platform/Text.h"

namespace {

constexpr int kMaxUnitSection = 50;
constexpr int kMaxWingmen = 6;
constexpr int kScriptSubgoals = 8;

struct TKeyword {
    const char* Keyword;
    uint8_t Kind;
};

constexpr TKeyword kKeywords[] = {
    {"SPITFIRE", ukSpitfire}, {"P40", ukP40}, {"F6F", ukF6F}, {"HURRICANE", ukHurricane},
    {"WM_HAYABUSA", ukWmHayabusa}, {"C47", ukC47}, {"BURENIMU", ukBurenimu}, {"M3", ukM3},
    {"AF_TRUCK", ukTruck}, {"AF_TRACTOR", ukTractor}, {"FLETCHER", ukFletcher}, {"TAIKU_MG", ukTaikuMG},
    {"155MMHOU", uk155mm}, {"LONGTENT", ukLongTent},
};

// The label name field holds 255 bytes and its zero; a longer text is cut before the character
// that would not fit whole.
void CopyLabelName(char (&name)[256], std::string_view text)
{
    size_t length = 0;
    while (length < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[length]);
        size_t step = IsCp932LeadByte(c) ? 2 : 1;
        if (length + step > sizeof name - 1) break;
        length += step;
    }
    length = std::min(length, text.size());
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text.data(), length);
}

class TScript {
public:
    explicit TScript(std::string path) : Path(std::move(path)) {}
    std::string Text(const std::string& section, const char* key, const std::string& def) const
    {
        return IniReadString(Path, section, key, def);
    }
    int32_t Integer(const std::string& section, const std::string& key, int32_t def) const
    {
        return IniReadInteger(Path, section, key, def);
    }
    bool YesNo(const std::string& section, const char* key, bool def) const
    {
        return IniReadBool(Path, section, key, def);
    }

private:
    std::string Path;
};

std::string ComposeBriefing(const TScript& script)
{
    static const std::string kGeneral = "GENERAL";
    static const std::string kNoName = "NO_NAME";
    static const std::string kNoInformation = Sjis(u8"　情報なし");
    static const std::string kNothingInParticular = Sjis(u8"　得になし");   // kept: the system's own wording
    static const std::string kAircraft = Sjis(u8"　一式戦　隼Ⅱ型（改）");
    static const std::string kOrder = Sjis(u8"任務：");
    static const std::string kSituation = Sjis(u8"敵情：");
    static const std::string kWin = Sjis(u8"成功条件：");
    static const std::string kDefeat = Sjis(u8"失敗条件：");
    static const std::string kFlown = Sjis(u8"搭乗機：");
    static const std::string kAuthor = Sjis(u8"ミッション作成者：");

    const std::string pieces[] = {
        script.Text(kGeneral, "MAPNAME", kNoName),
        script.Text(kGeneral, "DESC", ""),
        script.Text(kGeneral, "DESC2", ""),
        script.Text(kGeneral, "DESC3", ""),
        kOrder,
        script.Text(kGeneral, "ORDER", kNoInformation),
        kSituation,
        script.Text(kGeneral, "SITUATION", kNoInformation),
        kWin,
        script.Text(kGeneral, "CONDITION_WIN", kNothingInParticular),
        kDefeat,
        script.Text(kGeneral, "CONDITION_DEFEAT", kNothingInParticular),
        kFlown,
        script.Text(kGeneral, "AIRCRAFT", kAircraft),
        kAuthor,
        script.Text(kGeneral, "BY", kNoInformation),
    };
    std::string text;
    for (const std::string& piece : pieces) {
        if (&piece != &pieces[0]) text += "\r\n\r\n";
        text += piece;
    }
    return text;
}

// Copies text into a 3000-byte block: at most 3000 bytes, and a zero byte when it is shorter.
void CopyIntoBlock(char* block, const std::string& text)
{
    constexpr size_t kBlockSize = sizeof(MissionRecord::BriefingText);
    size_t length = std::min(text.size(), kBlockSize);
    std::memcpy(block, text.data(), length);
    if (length < kBlockSize) block[length] = 0;
}

void CompileUnit(const TScript& script, const std::string& section, const std::string& keyword, int& wingmen,
                 TUnitEntry& unit)
{
    unit.IsEnemy = 1;
    unit.Kind = UnitKindOfKeyword(keyword);
    if (unit.Kind == ukWmHayabusa) {
        if (wingmen < kMaxWingmen) {
            unit.IsEnemy = 0;
            ++wingmen;
        } else {
            unit.Kind = ukP40;   // kept: the seventh and later wingmen fly for the enemy
        }
    }
    unit.IsGoal = script.YesNo(section, "GOAL_WIN", false) ? 1 : 0;
    if (unit.Kind >= ukTruck && unit.Kind <= ukLongTent)
        unit.IsEnemy = script.YesNo(section, "ATTRIBUTE_ENEMY", true) ? 1 : 0;
    for (int k = 1; k <= kScriptSubgoals; ++k) {
        const std::string key = "SUBGOAL" + std::to_string(k);
        TSubgoal& subgoal = unit.Subgoals[k - 1];
        subgoal.Order = static_cast<uint8_t>(script.Integer(section, key, 0));
        subgoal.X = script.Integer(section, key + "_X", 4500);
        subgoal.Y = script.Integer(section, key + "_Y", 4500);
    }
    unit.X = script.Integer(section, "START_X", 4500);
    unit.Y = script.Integer(section, "START_Y", 4500);
    unit.ExtraValue = script.Integer(section, "EX_VAL1", 0);
}

}   // namespace

// Keywords are compared exactly, letter case included.
uint8_t UnitKindOfKeyword(const std::string& keyword)
{
    for (const TKeyword& k : kKeywords)
        if (keyword == k.Keyword) return k.Kind;
    return ukNone;
}

void CompileUnitSection(const std::string& scriptPath, const std::string& section, int& wingmen, TUnitEntry& unit)
{
    const TScript script(IniPath(scriptPath));
    CompileUnit(script, section, script.Text(section, "KIND", "NONE"), wingmen, unit);
}

int WingmenIn(const MissionRecord& record)
{
    int wingmen = 0;
    for (const TUnitEntry& unit : record.Units)
        if (unit.Kind == ukWmHayabusa && unit.IsEnemy == 0) ++wingmen;
    return wingmen;
}

bool CompileMissionScript(const std::string& scriptPath, MissionRecord& record, TDialogs* dialogs)
{
    static const std::string kGeneral = "GENERAL";
    const TScript script(IniPath(scriptPath));

    SetMissionDefaults(record);

    CopyIntoBlock(record.BriefingText, ComposeBriefing(script));
    CopyIntoBlock(record.BriefingImageName, "movrak1");
    // kept: ReservedText is scrambled a second time here; nothing reads it
    ScrambleText(record.ReservedText);
    ScrambleText(record.BriefingText);
    ScrambleText(record.BriefingImageName);

    TMapLabel& label = record.MapLabels[0];
    CopyLabelName(label.Name, script.Text(kGeneral, "MAP_INFO_1", ""));
    label.X = script.Integer(kGeneral, "MAP_INFO_1_X", 0);
    label.Y = script.Integer(kGeneral, "MAP_INFO_1_Y", 0);

    record.WinMode = 0;
    record.DefeatMode = static_cast<uint8_t>(script.Integer(kGeneral, "DEFEND_MODE", 0));

    const int32_t rounds = script.Integer(kGeneral, "TAMA_KAZU", 1000);
    const int32_t bombs = script.Integer(kGeneral, "BOMB_KAZU", 10);
    const int32_t rockets = script.Integer(kGeneral, "ROCKET_KAZU", 10);
    for (int d = 0; d < 3; ++d) {
        record.GunRounds[d] = rounds;
        record.Bombs[d] = bombs;
        record.Rockets[d] = rockets;
    }

    record.PlayerStartX = script.Integer(kGeneral, "START_X", 0);
    record.PlayerStartY = script.Integer(kGeneral, "START_Y", 8850);

    // Every compiled mission plays on the ground of built-in mission 1.
    auto groundMission = std::make_unique<MissionRecord>();
    if (!LoadMission(IniPath("1.mis"), *groundMission, dialogs)) return false;
    std::memcpy(record.TileMap, groundMission->TileMap, sizeof record.TileMap);

    int wingmen = 0;
    for (int n = 0; n <= kMaxUnitSection; ++n) {
        const std::string section = "UNIT" + std::to_string(n);
        const std::string keyword = script.Text(section, "KIND", "NONE");
        if (keyword == "NONE") break;
        CompileUnit(script, section, keyword, wingmen, record.Units[n]);
    }
    return true;
}
