// movrak-mis [--lang ja|en] FILE.mis: prints a mission file as JSON (UTF-8); a load failure is said
// in the language asked for (Japanese by default). The mission's own texts are printed as they are.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "CliSupport.h"
#include "Level/Mission.h"

namespace {

// Indexed by a unit's Kind, so the order is fixed by the mission format. Entry 0 is null and
// prints as JSON null. Unit guards the index with ukEventTrigger and not with the array's size, so
// that constant must not exceed 15.
const char* const kKeywords[15] = {nullptr, "C47", "BURENIMU", "SPITFIRE", "P40", "F6F", "HURRICANE", "WM_HAYABUSA",
                                   "M3", "AF_TRUCK", "AF_TRACTOR", "FLETCHER", "TAIKU_MG", "155MMHOU", "LONGTENT"};

// N comes from the array's own type, so a caller cannot pass a wrong length; the values 3, 0, 5
// give "[3, 0, 5]".
template <size_t N>
std::string IntArray(const int32_t (&values)[N])
{
    std::string out = "[";
    for (size_t i = 0; i < N; ++i) out += (i ? ", " : "") + std::to_string(values[i]);
    return out + "]";
}

// Decodes one scrambled text field into a JSON string. The block must have at least 3000 readable
// bytes, because the copy takes that many whatever the text's length.
std::string Text(const char* block)
{
    // UnscrambleText works in place, so it gets a copy and the loaded record stays as it was read.
    char copy[3000];
    std::copy(block, block + sizeof copy, copy);
    UnscrambleText(copy);
    return cli::JsonCp932(BlockText(copy));
}

// Gives one object without a comma or line end after it; main adds those. The index is the slot in
// the record, so skipped empty slots show as gaps in the numbering.
std::string Unit(int index, const TUnitEntry& u)
{
    std::string out = "    {\"index\": " + std::to_string(index) + ", \"kind\": " + std::to_string(u.Kind);
    out += ", \"keyword\": ";
    // The range test must come first: it keeps a kind from ukEventTrigger up from indexing past
    // the table. Such kinds print null.
    out += u.Kind < ukEventTrigger && kKeywords[u.Kind] ? cli::JsonString(kKeywords[u.Kind]) : "null";
    out += ", \"extra_value\": " + std::to_string(u.ExtraValue);
    out += ", \"spawn_limit\": " + std::to_string(u.SpawnLimit);
    out += ", \"spawn_kind\": " + std::to_string(u.SpawnKind);
    out += ", \"x\": " + std::to_string(u.X) + ", \"y\": " + std::to_string(u.Y);
    out += ", \"width\": " + std::to_string(u.Width) + ", \"height\": " + std::to_string(u.Height);
    out += ", \"message\": " + cli::JsonCp932(FieldText(u.Message, sizeof u.Message));
    out += ", \"is_goal\": " + std::to_string(u.IsGoal) + ", \"is_enemy\": " + std::to_string(u.IsEnemy);
    // Finds the last subgoal that is not all zero, so only the unused tail is dropped. With slots
    // 0 and 2 set, last is 2 and slot 1 is printed as zeros, which keeps array position equal to
    // slot number. With none set it stays -1 and the list is empty.
    int last = -1;
    for (int k = 0; k < 101; ++k)
        if (u.Subgoals[k].Order != 0 || u.Subgoals[k].X != 0 || u.Subgoals[k].Y != 0) last = k;
    out += ", \"subgoals\": [";
    for (int k = 0; k <= last; ++k) {
        const TSubgoal& s = u.Subgoals[k];
        out += (k ? ", " : "") + std::string("{\"order\": ") + std::to_string(s.Order) +
               ", \"x\": " + std::to_string(s.X) + ", \"y\": " + std::to_string(s.Y) + "}";
    }
    return out + "]}";
}

}  // namespace

// Exits with 2 for wrong usage, 1 for a path or mission that cannot be used, and 0 once the JSON
// is written.
int main(int argc, char** argv)
{
    cli::UseBinaryStdout();
    TTranslation language;
    // Takes --lang and its value out of argv, so the count tested next covers only the program
    // name and the file.
    if (!cli::TakeLanguage("movrak-mis", argc, argv, language)) return 2;
    if (argc != 2) {
        std::fprintf(stderr, "usage: movrak-mis [--lang ja|en] FILE.mis\n");
        return 2;
    }
    std::string path;
    if (!cli::ToGamePath(argv[1], path)) {
        std::fprintf(stderr, "movrak-mis: the path holds characters that CP932 cannot express\n");
        return 1;
    }
    cli::TStderrDialogs dialogs(language);
    // On the heap because the record is large: 256 units with 101 subgoals each, besides the text
    // blocks.
    auto r = std::make_unique<MissionRecord>();
    if (!LoadMission(path, *r, &dialogs)) return 1;

    std::string out = "{\n";
    out += "  \"signature\": " + cli::JsonCp932(FieldText(r->Signature, sizeof r->Signature)) + ",\n";
    out += "  \"reserved_text\": " + Text(r->ReservedText) + ",\n";
    out += "  \"briefing_text\": " + Text(r->BriefingText) + ",\n";
    out += "  \"briefing_image_name\": " + Text(r->BriefingImageName) + ",\n";
    out += "  \"map_labels\": [\n";
    for (int i = 0; i < 10; ++i) {
        const TMapLabel& l = r->MapLabels[i];
        out += "    {\"index\": " + std::to_string(i) + ", \"name\": " + cli::JsonCp932(FieldText(l.Name, sizeof l.Name)) +
               ", \"x\": " + std::to_string(l.X) + ", \"y\": " + std::to_string(l.Y) + "}" + (i < 9 ? ",\n" : "\n");
    }
    out += "  ],\n";
    out += "  \"loadouts\": {\"gun_rounds\": " + IntArray(r->GunRounds) + ", \"bombs\": " + IntArray(r->Bombs) +
           ", \"rockets\": " + IntArray(r->Rockets) + "},\n";
    // Column by column, as stored: entry x * 30 + y is column x, row y.
    out += "  \"tile_map_columns\": [\n";
    // Each inner array is a column, so a reader of the JSON indexes it as [x][y]; x 2, y 5 is
    // entry 65.
    for (int x = 0; x < 30; ++x) {
        out += "    [";
        for (int y = 0; y < 30; ++y) out += (y ? ", " : "") + std::to_string(r->TileMap[x * 30 + y]);
        out += x < 29 ? "],\n" : "]\n";
    }
    out += "  ],\n";
    out += "  \"player_start\": {\"x\": " + std::to_string(r->PlayerStartX) + ", \"y\": " +
           std::to_string(r->PlayerStartY) + "},\n";
    out += "  \"units\": [";
    // Empty slots are skipped, so the comma depends on whether a unit was already printed and not
    // on i.
    bool first = true;
    for (int i = 0; i < 256; ++i) {
        if (r->Units[i].Kind == ukNone) continue;
        out += (first ? "\n" : ",\n") + Unit(i, r->Units[i]);
        first = false;
    }
    // With no unit printed the bracket closes on the same line, as "[]".
    out += first ? "],\n" : "\n  ],\n";
    out += "  \"win_mode\": " + std::to_string(r->WinMode) + ",\n";
    out += "  \"win_params\": " + IntArray(r->WinParams) + ",\n";
    out += "  \"defeat_mode\": " + std::to_string(r->DefeatMode) + ",\n";
    out += "  \"defeat_params\": " + IntArray(r->DefeatParams) + "\n";
    out += "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
