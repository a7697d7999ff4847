// The mission script compiler: an INI-style .msr script into a mission record.
#include "Level/Compiler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "IniUnit/IniUnit.h"
#include "Level/Mission.h"
#include "platform/Text.h"
#include "platform/Types.h"

namespace {

constexpr int kMaxUnitSection = 50;
constexpr int kMaxWingmen = 6;
constexpr int kScriptSubgoals = 8;
// Route points beyond the map and the margin of its play area (what the mission builder accepts)
// are surely a slip of the author's.
constexpr int32_t kRouteMin = -300, kRouteMax = 9299;
// A junk file would give a warning a line; past this many the rest are only counted.
constexpr size_t kMaxWarnings = 100;

const char* const kGeneralKeys[] = {
    "MAPNAME", "DESC", "DESC2", "DESC3", "ORDER", "SITUATION", "CONDITION_WIN", "CONDITION_DEFEAT", "AIRCRAFT", "BY",
    "MAP_INFO_1", "MAP_INFO_1_X", "MAP_INFO_1_Y", "DEFEND_MODE", "TAMA_KAZU", "BOMB_KAZU", "ROCKET_KAZU",
    "START_X", "START_Y",
};
const char* const kUnitKeys[] = {"KIND", "GOAL_WIN", "ATTRIBUTE_ENEMY", "START_X", "START_Y", "EX_VAL1"};
// Sections that only the built-in missions' builder reads; numbered ones are given by their prefix.
const char* const kBuilderSections[] = {"BRIEFING", "LABELS", "LOADOUT", "WIN"};
const char* const kBuilderNumberedSections[] = {"TRIGGER", "SPAWNER"};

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
// that would not fit whole. The bytes after the zero keep what the field held (the default "NIL").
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
    std::memcpy(name, text.data(), length);
    name[length] = 0;
}

class TScript {
public:
    explicit TScript(std::string cp932Text) : Ini(std::move(cp932Text)) {}
    std::string Text(const std::string& section, const char* key, const std::string& def) const
    {
        return Ini.ReadString(section, key, def);
    }
    int32_t Integer(const std::string& section, const std::string& key, int32_t def) const
    {
        return Ini.ReadInteger(section, key, def);
    }
    bool YesNo(const std::string& section, const char* key, bool def) const { return Ini.ReadBool(section, key, def); }
    const TIniText& File() const { return Ini; }

private:
    TIniText Ini;   // read once per compile: a big script is not read again for every key
};

// The 1-based line of a byte offset, counting CR LF, CR and LF each as one line break as the
// profile reading does.
int LineAt(std::string_view text, size_t offset)
{
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') ++line;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) ++line;
    }
    return line;
}

// The length of the well-formed UTF-8 character at p (no overlong forms, no surrogates, at most
// U+10FFFF), or 0.
size_t Utf8CharLength(std::string_view s, size_t p, char32_t& code)
{
    const unsigned char c = static_cast<unsigned char>(s[p]);
    if (c < 0x80) {
        code = c;
        return 1;
    }
    size_t n;
    char32_t min;
    if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000, code = c & 0x07;
    else return 0;
    if (p + n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i) {
        const unsigned char t = static_cast<unsigned char>(s[p + i]);
        if ((t & 0xC0) != 0x80) return 0;
        code = (code << 6) | (t & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

// The offset of the first byte that is not well-formed UTF-8, or npos; *nonAscii tells whether any
// byte above 0x7F was seen.
size_t FirstBadUtf8(std::string_view s, bool* nonAscii)
{
    *nonAscii = false;
    for (size_t p = 0; p < s.size();) {
        char32_t code = 0;
        const size_t n = Utf8CharLength(s, p, code);
        if (n == 0) return p;
        if (n > 1) *nonAscii = true;
        p += n;
    }
    return std::string_view::npos;
}

std::string CodePointName(char32_t code)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

// The script's bytes as CP932 text. A byte-order mark, or well-formed UTF-8 holding anything beyond
// ASCII, means UTF-8 (real CP932 Japanese is almost never well-formed UTF-8, while short UTF-8
// texts are often valid CP932 too); anything else is CP932 as the game has always read it.
std::string DecodeScript(const std::string& path, std::string bytes, std::string& encoding)
{
    static const std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const bool marked = std::string_view(bytes).substr(0, 3) == kByteOrderMark;
    std::string_view body(bytes);
    if (marked) body.remove_prefix(kByteOrderMark.size());
    bool nonAscii = false;
    const size_t bad = FirstBadUtf8(body, &nonAscii);
    if (!marked && (bad != std::string_view::npos || !nonAscii)) {
        encoding = "CP932";
        return bytes;
    }
    encoding = "UTF-8";
    if (bad != std::string_view::npos) {
        throw EGameError(MessageOf(u8"%1 の %2 行目は UTF-8 として正しくありません（先頭に UTF-8 の印があります）。",
                                 {path, std::to_string(LineAt(body, bad))}));
    }
    std::string text = Utf8ToCp932(body);
    // The conversion writes '?' for a character CP932 lacks: find the first such one to name it.
    if (std::count(text.begin(), text.end(), '?') != std::count(body.begin(), body.end(), '?')) {
        for (size_t p = 0; p < body.size();) {
            char32_t code = 0;
            const size_t n = Utf8CharLength(body, p, code);
            if (n > 1 && Utf8ToCp932(body.substr(p, n)) == "?") {
                throw EGameError(MessageOf(u8"%1 の %2 行目の文字 %3 は CP932 (Shift_JIS) にないため、ミッションを作成できません。",
                                         {path, std::to_string(LineAt(body, p)), CodePointName(code)}));
            }
            p += n;
        }
    }
    return text;
}

// The whole script file; a script that is missing, unreadable or no text raises its message.
std::string ReadScriptBytes(const std::string& path)
{
    const std::filesystem::path native = FileSystemPath(path);
    std::error_code ec;
    if (!std::filesystem::exists(native, ec))
        throw EGameError(MessageOf(u8"ミッションスクリプト %1 が見つかりません。", {path}));
    std::string bytes;
    bool ok = false;
    if (std::filesystem::is_regular_file(native, ec)) {
        if (FILE* f = OpenFile(native, "rb")) {
            char buffer[65536];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
            ok = !std::ferror(f);
            std::fclose(f);
        }
    }
    if (!ok) throw EGameError(MessageOf(u8"ミッションスクリプト %1 を読みこめません。", {path}));
    // mended: a mission file chosen as a script was read as an empty script and overwritten
    if (bytes.find('\0') != std::string::npos)
        throw EGameError(MessageOf(u8"%1 はテキストのミッションスクリプトではありません（ミッションファイルなど）。", {path}));
    return bytes;
}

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

// Warnings in the order of the script's lines.
class TWarnings {
public:
    void Add(int line, TMessage text) { Items.push_back({line, Items.size(), std::move(text)}); }
    std::vector<TMessage> Lines() const
    {
        std::vector<TItem> sorted = Items;
        std::sort(sorted.begin(), sorted.end(),
                  [](const TItem& a, const TItem& b) { return a.Line != b.Line ? a.Line < b.Line : a.Order < b.Order; });
        std::vector<TMessage> out;
        for (const TItem& item : sorted) {
            if (out.size() == kMaxWarnings) {
                out.push_back(MessageOf(u8"ほかに %1 件の警告があります。", {std::to_string(sorted.size() - kMaxWarnings)}));
                break;
            }
            out.push_back(MessageOf(u8"%1 行目: %2", {std::to_string(item.Line), item.Text}));
        }
        return out;
    }

private:
    struct TItem {
        int Line;
        size_t Order;
        TMessage Text;
    };
    std::vector<TItem> Items;
};

// The unit number of a section named exactly as the compiler asks for it ("UNIT0".."UNIT999", letter
// case aside), or -1.
int UnitNumberOf(const std::string& upperName)
{
    if (upperName.size() < 5 || upperName.size() > 7 || upperName.compare(0, 4, "UNIT") != 0) return -1;
    const std::string digits = upperName.substr(4);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    if (digits.size() > 1 && digits[0] == '0') return -1;   // "UNIT01" is never asked for
    return std::stoi(digits);
}

bool IsBuilderSection(const std::string& upperName)
{
    for (const char* name : kBuilderSections)
        if (upperName == name) return true;
    for (const char* prefix : kBuilderNumberedSections) {
        const size_t n = std::strlen(prefix);
        if (upperName.size() > n && upperName.compare(0, n, prefix) == 0 &&
            std::all_of(upperName.begin() + static_cast<std::ptrdiff_t>(n), upperName.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return UnitNumberOf(upperName) > kMaxUnitSection;
}

std::set<std::string> UnitKeySet()
{
    std::set<std::string> keys(std::begin(kUnitKeys), std::end(kUnitKeys));
    for (int k = 1; k <= kScriptSubgoals; ++k) {
        const std::string key = "SUBGOAL" + std::to_string(k);
        keys.insert(key);
        keys.insert(key + "_X");
        keys.insert(key + "_Y");
    }
    return keys;
}

// Sections and keys that the compiler never reads.
void WarnAboutTheLayout(const TIniText& file, TWarnings& warnings)
{
    static const std::set<std::string> kGeneral(std::begin(kGeneralKeys), std::end(kGeneralKeys));
    static const std::set<std::string> kUnit = UnitKeySet();
    const std::set<std::string>* known = nullptr;   // the keys of the section the lines are in
    for (const TIniText::TEntry& e : file.Entries()) {
        const std::string upper = AsciiUpper(e.Section);
        if (e.Key.empty()) {   // a section line
            known = nullptr;
            if (!e.FirstOfItsName) {
                warnings.Add(e.LineNumber, MessageOf(u8"[%1] は2つ目の同じ名前の節です。最初の [%1] だけが読まれます。", {e.Section}));
            } else if (upper == "GENERAL") {
                known = &kGeneral;
            } else if (const int n = UnitNumberOf(upper); n >= 0 && n <= kMaxUnitSection) {
                known = &kUnit;
            } else if (IsBuilderSection(upper)) {
                warnings.Add(e.LineNumber, MessageOf(u8"[%1] は内蔵ミッションのビルダーだけが読む節です。ミッション作成では読まれません。", {e.Section}));
            } else {
                warnings.Add(e.LineNumber, MessageOf(u8"[%1] は知らない節です。読まれません。", {e.Section}));
            }
        } else if (e.Section.empty() && e.FirstOfItsName) {
            warnings.Add(e.LineNumber, MessageOf(u8"キー %1 は節の外にあり、読まれません。", {e.Key}));
        } else if (known && !known->count(AsciiUpper(e.Key))) {
            warnings.Add(e.LineNumber, MessageOf(u8"[%1] のキー %2 は知らないキーです。読まれません。", {e.Section, e.Key}));
        }
    }
}

void CompileUnit(const TScript& script, const TIniText& places, const std::string& section,
                 const std::string& keyword, int& wingmen, TUnitEntry& unit, TWarnings& warnings)
{
    unit.IsEnemy = 1;
    unit.Kind = UnitKindOfKeyword(keyword);
    if (unit.Kind == ukNone) {
        warnings.Add(places.LineOf(section, "KIND"),
                     MessageOf(u8"[%1] の KIND=%2 は知らない種類です。このユニットは現れません。", {section, keyword}));
    }
    if (unit.Kind == ukWmHayabusa) {
        if (wingmen < kMaxWingmen) {
            unit.IsEnemy = 0;
            ++wingmen;
        } else {
            unit.Kind = ukP40;   // kept: the seventh and later wingmen fly for the enemy
            warnings.Add(places.LineOf(section, "KIND"),
                         MessageOf(u8"[%1] は7機目以降の僚機です。僚機は6機までなので、敵の P40 になります。", {section}));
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
        for (const auto& [axis, value] : {std::pair{"_X", subgoal.X}, std::pair{"_Y", subgoal.Y}}) {
            if (value >= kRouteMin && value <= kRouteMax) continue;
            warnings.Add(places.LineOf(section, key + axis),
                         MessageOf(u8"[%1] の %2 は地図の外です（%3）。",
                                 {section, key + axis + "=" + std::to_string(value),
                                 std::to_string(kRouteMin) + ".." + std::to_string(kRouteMax)}));
        }
    }
    unit.X = script.Integer(section, "START_X", 4500);
    unit.Y = script.Integer(section, "START_Y", 4500);
    unit.ExtraValue = script.Integer(section, "EX_VAL1", 0);
}

bool CompileText(const TScript& script, MissionRecord& record, TDialogs* dialogs, TWarnings& warnings)
{
    static const std::string kGeneral = "GENERAL";
    const TIniText& places = script.File();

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
    int n = 0;
    for (; n <= kMaxUnitSection; ++n) {
        const std::string section = "UNIT" + std::to_string(n);
        const std::string keyword = script.Text(section, "KIND", "NONE");
        if (keyword == "NONE") break;
        CompileUnit(script, places, section, keyword, wingmen, record.Units[n], warnings);
    }

    // Units after the end of the list are never read.
    const std::string end = "UNIT" + std::to_string(n);
    for (int m = n + 1; m <= kMaxUnitSection; ++m) {
        const std::string section = "UNIT" + std::to_string(m);
        if (const int line = places.LineOf(section)) {
            warnings.Add(line, places.LineOf(end)
                                   ? MessageOf(u8"[%1] は読まれません。ユニットの一覧は [%2] の KIND=NONE で終わっています。", {section, end})
                                   : MessageOf(u8"[%1] は読まれません。[%2] がないため、ユニットの一覧はそこで終わっています。", {section, end}));
        }
    }
    WarnAboutTheLayout(script.File(), warnings);
    return true;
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
    const std::string path = IniPath(scriptPath);
    std::string encoding;
    const TScript script(DecodeScript(path, ReadScriptBytes(path), encoding));
    const TIniText& places = script.File();
    TWarnings unused;   // the builder checks its sources itself
    CompileUnit(script, places, section, script.Text(section, "KIND", "NONE"), wingmen, unit, unused);
}

int WingmenIn(const MissionRecord& record)
{
    int wingmen = 0;
    for (const TUnitEntry& unit : record.Units)
        if (unit.Kind == ukWmHayabusa && unit.IsEnemy == 0) ++wingmen;
    return wingmen;
}

bool CompileMissionScript(const std::string& scriptPath, MissionRecord& record, TDialogs* dialogs,
                          TCompileReport* report)
{
    const std::string path = IniPath(scriptPath);
    std::string encoding;
    const TScript script(DecodeScript(path, ReadScriptBytes(path), encoding));
    TWarnings warnings;
    if (!CompileText(script, record, dialogs, warnings)) return false;
    if (report) {
        report->Encoding = encoding;
        report->Warnings = warnings.Lines();
    }
    return true;
}

bool CompileScriptToMission(const std::string& scriptPath, const std::string& targetPath, TDialogs* dialogs,
                            TCompileReport& report)
{
    const std::string script = IniPath(scriptPath);
    // mended: a target that is the script itself (a script named *.mis) destroyed the script
    std::error_code ec;
    const std::filesystem::path source(FileSystemPath(script)), target(FileSystemPath(targetPath));
    if (source.lexically_normal() == target.lexically_normal() || std::filesystem::equivalent(source, target, ec))
        throw EGameError(MessageOf(u8"%1 はミッションスクリプトそのものなので、ミッションの作成先にできません。", {targetPath}));
    auto record = std::make_unique<MissionRecord>();
    if (!CompileMissionScript(script, *record, dialogs, &report)) return false;
    SaveMission(*record, targetPath);
    return true;
}

TMessage ScriptEncodingNote(const TCompileReport& report)
{
    return MessageOf(u8"（スクリプトの文字コード: %1）", {report.Encoding});
}
