/*
 * Keeps a mission as a script document, the single source of truth, and derives everything else
 * from it. An edit opens a step with Begin, which stores a copy of the document for undo, writes
 * keys, calls Changed to read View again, and closes with Commit. Steps nest through the Grouping
 * counter, so a drag or a multiple copy becomes one undo step, and the build that fills Built and
 * Found waits for the outermost Commit. Save writes the script first and the compiled record only
 * when Found is empty. ScriptOfMission goes the other way, turning a compiled record into script
 * text so that Open can load it like any script.
 */
#include "EditorModel.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

#include "IniUnit/IniUnit.h"
#include "Level/Compiler.h"
#include "Level/Mission.h"
#include "Main/MainRules.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

// The keywords KeywordOf can give back. When ScriptOfMission meets a unit whose kind matches none
// of them, it leaves the unit out and reports it.
const char* const kKindKeywords[] = {"C47", "BURENIMU", "SPITFIRE", "P40", "F6F", "HURRICANE", "WM_HAYABUSA",
                                     "M3", "AF_TRUCK", "AF_TRACTOR", "FLETCHER", "TAIKU_MG", "155MMHOU", "LONGTENT"};

// Finds the keyword by running the list through UnitKindOfKeyword, so the codes themselves are not
// repeated here. The first match wins, and an empty string means no keyword has this code.
std::string KeywordOf(uint8_t kind)
{
    for (const char* k : kKindKeywords)
        if (UnitKindOfKeyword(k) == kind) return k;
    return "";
}

// Goes through u8string so that the path is read as UTF-8; a plain std::string would be taken in
// the platform's narrow encoding, which on Windows need not be UTF-8.
fs::path FsPath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// Reads in binary mode, because Open compares the exact length of a mission file and looks for NUL
// bytes in a script.
std::optional<std::string> ReadBytes(const std::string& utf8Path)
{
    std::ifstream in(FsPath(utf8Path), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes a new file and renames it over the old, so a failed save leaves the old file whole.
bool WriteWhole(const std::string& utf8Path, const std::string& bytes, std::string& error)
{
    const fs::path target = FsPath(utf8Path);
    fs::path temporary = target;
    // The temporary file lies beside the target, so the rename stays within one directory and does
    // not have to cross file systems.
    temporary += ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushing before the test brings out errors of buffered writes, such as a full disk. A
        // stream that failed to open fails the same test. The inner block ends before the rename
        // so that the file is closed by then.
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(temporary, ec);
            error = "cannot write " + utf8Path;
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        error = "cannot replace " + utf8Path;
        return false;
    }
    return true;
}

// Mixes the write time and the size into one number that is good only for comparing with another
// stamp. The size is shifted up by 40 bits, so a file grown by one byte gets another stamp even if
// its time is the same. No value means the file could not be examined.
std::optional<long long> Stamp(const std::string& utf8Path)
{
    std::error_code ec;
    const auto time = fs::last_write_time(FsPath(utf8Path), ec);
    if (ec) return std::nullopt;
    const auto size = fs::file_size(FsPath(utf8Path), ec);
    if (ec) return std::nullopt;
    return (long long)(time.time_since_epoch().count()) ^ ((long long)size << 40);
}

// Gives def both for a missing key and for text that is not an integer. It returns def itself in
// those cases, so the result does not depend on what a failed parse left in n.
int Number(const TScriptDocument& doc, const std::string& section, const std::string& key, int def)
{
    const std::optional<std::string> v = doc.Get(section, key);
    int n = def;
    if (!v || !ParseIniInteger(*v, n)) return def;
    return n;
}

// Accepts the prefix followed by one to three digits: "UNIT12" gives 12, while "UNIT", "UNIT1234"
// and "UNIT1A" are refused. Use n only after a true result, since "UNIT1A" has already set it to 1
// when the letter is met.
bool NumberedSection(const std::string& name, const std::string& prefix, int& n)
{
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 3) return false;
    n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        n = n * 10 + (name[i] - '0');
    }
    return true;
}

// The first pass finds the highest point that has at least one of its three keys; the second reads
// all points up to it, filling gaps with defaults. With only SUBGOAL3_X=100 the route has three
// points: two of order 0 at (4500, 4500) and one of order 0 at (100, 4500). Index k - 1 therefore
// always stands for SUBGOALk, which MovePoint and SetRoute rely on.
std::vector<TRoutePoint> ReadRoute(const TScriptDocument& doc, const std::string& section)
{
    std::vector<TRoutePoint> route;
    int last = 0;
    for (int k = 1; k <= kScriptRoutePoints; ++k) {
        const std::string key = "SUBGOAL" + std::to_string(k);
        if (doc.LineOf(section, key) || doc.LineOf(section, key + "_X") || doc.LineOf(section, key + "_Y")) last = k;
    }
    for (int k = 1; k <= last; ++k) {
        const std::string key = "SUBGOAL" + std::to_string(k);
        route.push_back({Number(doc, section, key, 0), Number(doc, section, key + "_X", 4500),
                         Number(doc, section, key + "_Y", 4500)});
    }
    return route;
}

// Builds the whole view afresh from the document and writes nothing back. A missing or unreadable
// number falls back to the default given at each call, so a half-written script can still be
// shown.
TEditorMission ReadMission(const TScriptDocument& doc)
{
    TEditorMission m;
    m.StartX = Number(doc, "GENERAL", "START_X", 0);
    m.StartY = Number(doc, "GENERAL", "START_Y", 0);
    m.BriefingImage = doc.Get("BRIEFING", "IMAGE").value_or("");
    for (int n = 1; n <= kBriefingLabels; ++n) {
        const TLabelKeys keys = LabelKeys(n);
        const std::optional<std::string> text = doc.Get(keys.Section, keys.Text);
        // Label 1 without a text writes nothing; the others are written by their key.
        if (!text || (n == 1 && text->empty())) continue;
        m.Labels.push_back({n, *text, Number(doc, keys.Section, keys.X, 0), Number(doc, keys.Section, keys.Y, 0)});
    }
    for (const std::string& name : doc.SectionNames()) {
        TEditorItem item;
        item.Section = name;
        // These sections make no item, so the flag has to be set before the tests below skip them.
        // Triggers, spawners and units numbered from kScriptUnits up set it as well.
        if (name == "BRIEFING" || name == "LABELS" || name == "LOADOUT" || name == "WIN") m.UsesBuilderSections = true;
        if (NumberedSection(name, "UNIT", item.Number)) {
            item.Kind = TEditorItem::Unit;
            item.Keyword = AsciiUpper(doc.Get(name, "KIND").value_or(""));
            // A unit without a kind, or with NONE, is an empty slot and makes no item.
            if (item.Keyword == "NONE" || item.Keyword.empty()) continue;
            if (item.Number >= kScriptUnits) m.UsesBuilderSections = true;
            item.X = Number(doc, name, "START_X", 4500);
            item.Y = Number(doc, name, "START_Y", 4500);
            item.Facing = Number(doc, name, "EX_VAL1", 0);
        } else if (NumberedSection(name, "TRIGGER", item.Number)) {
            item.Kind = TEditorItem::Trigger;
            m.UsesBuilderSections = true;
            item.X = Number(doc, name, "X", 0);
            item.Y = Number(doc, name, "Y", 0);
            item.Width = Number(doc, name, "WIDTH", 300);
            item.Height = Number(doc, name, "HEIGHT", 300);
            item.Message = doc.Get(name, "MESSAGE").value_or("");
        } else if (NumberedSection(name, "SPAWNER", item.Number)) {
            item.Kind = TEditorItem::Spawner;
            m.UsesBuilderSections = true;
            item.Keyword = AsciiUpper(doc.Get(name, "SPAWN_KIND").value_or(""));
            item.X = Number(doc, name, "X", 0);
            item.Y = Number(doc, name, "Y", 0);
            item.Watch = Number(doc, name, "WATCH", 1);
            item.Limit = Number(doc, name, "LIMIT", 3);
        } else {
            continue;
        }
        // A spawner carries the code of the unit it makes, not ukSpawner, so the tests below judge
        // it by that unit. A trigger has no keyword and gets its code directly.
        item.KindCode = item.Kind == TEditorItem::Trigger ? uint8_t(ukEventTrigger) : UnitKindOfKeyword(item.Keyword);
        item.Goal = Number(doc, name, "GOAL_WIN", 0) != 0;
        item.Enemy = Number(doc, name, "ATTRIBUTE_ENEMY", 1) != 0;
        // A wingman is friendly whatever ATTRIBUTE_ENEMY says; this also holds for a spawner that
        // makes one.
        if (item.KindCode == ukWmHayabusa) item.Enemy = false;
        // Only ground units, ships and the tent may be friendly; aircraft are enemies (wingmen aside).
        if (item.Kind == TEditorItem::Unit && (item.KindCode < ukTruck || item.KindCode > ukLongTent) &&
            item.KindCode != ukWmHayabusa)
            item.Enemy = true;
        // A trigger's route stays empty, so the range checks in MovePoint and DeletePoint turn
        // triggers away.
        if (item.Kind != TEditorItem::Trigger) item.Route = ReadRoute(doc, name);
        m.Items.push_back(std::move(item));
    }
    return m;
}

// Gives the script in code page 932, the form handed to BuildMissionSource, whatever encoding the
// document itself keeps on disk.
std::string Cp932Bytes(const TScriptDocument& doc)
{
    const std::string bytes = doc.ToBytes();
    if (doc.Encoding() == TScriptEncoding::Cp932) return bytes;
    // The UTF-8 byte order mark is three bytes long and is cut off, so that it is not converted as
    // text.
    return Utf8ToCp932(doc.Encoding() == TScriptEncoding::Utf8WithBom ? bytes.substr(3) : bytes);
}

}  // namespace

// Built must exist before New runs, because New ends in Changed, which builds into *Built.
TEditorModel::TEditorModel(TBuildContext context)
    : Context(std::move(context)), Built(std::make_unique<MissionRecord>())
{
    New();
}

// Writes to the document without Begin, since both stacks are emptied and there is nothing to go
// back to. FilePath is cleared before Changed because the build is given the path.
void TEditorModel::New()
{
    Doc = TScriptDocument::Empty();
    Doc.Set("GENERAL", "MAPNAME", "新しいミッション");
    Doc.Set("GENERAL", "START_X", "860");
    Doc.Set("GENERAL", "START_Y", "8510");
    Doc.Set("BRIEFING", "IMAGE", "movrak1");
    FilePath.clear();
    DiskStamp.reset();
    UndoStack.clear();
    RedoStack.clear();
    Dirty = false;
    Changed();
}

// Must follow each change to the document, or Find, PickAt and the canvas work on an old View. It
// replaces View as a whole, so pointers from Find and FindLabel do not survive it.
void TEditorModel::Changed()
{
    ++Revisions;
    View = ReadMission(Doc);
    // Within a step Built and Found stay as the last build left them; only View follows the edits.
    if (Grouping > 0) return;       // checked once the drag ends
    BuildMissionSource(Cp932Bytes(Doc), FilePath, Context, *Built, Found);
}

// Works on a local document and takes it over only after all checks have passed, so a failed Open
// leaves the current mission, its path and its undo steps untouched.
bool TEditorModel::Open(const std::string& utf8Path, std::string& error)
{
    const std::optional<std::string> bytes = ReadBytes(utf8Path);
    if (!bytes) {
        error = "cannot read " + utf8Path;
        return false;
    }
    const std::string extension = AsciiUpper(FsPath(utf8Path).extension().string());
    TScriptDocument doc;
    std::string path = utf8Path;
    if (extension == ".MIS") {
        auto record = std::make_unique<MissionRecord>();
        // The record is copied byte for byte below, so the length must match exactly.
        if (bytes->size() != sizeof(MissionRecord)) {
            error = utf8Path + " is not a mission file (" + std::to_string(bytes->size()) + " bytes, a mission has " +
                    std::to_string(sizeof(MissionRecord)) + ")";
            return false;
        }
        std::memcpy(record.get(), bytes->data(), sizeof(MissionRecord));
        std::vector<std::string> lost;
        doc = TScriptDocument::FromBytes(ScriptOfMission(*record, lost));
        // It is saved as the script of the same name.
        const std::u8string script = FsPath(utf8Path).replace_extension(".msr").u8string();
        path.assign(script.begin(), script.end());
        // Open still succeeds when parts of the mission could not be carried over. The list is
        // passed in error together with a true result, so a caller should look at the text in both
        // cases.
        if (!lost.empty()) {
            error.clear();
            for (const std::string& l : lost) error += l + "\n";
        }
    } else {
        if (bytes->find('\0') != std::string::npos) {
            error = utf8Path + " is not a mission script (it holds NUL bytes)";
            return false;
        }
        doc = TScriptDocument::FromBytes(*bytes);
    }
    Doc = std::move(doc);
    FilePath = path;
    // A converted mission has no stamp, because its script has not been read from or written to
    // disk yet. For the same reason it starts out dirty.
    DiskStamp = extension == ".MIS" ? std::nullopt : Stamp(utf8Path);
    UndoStack.clear();
    RedoStack.clear();
    Dirty = extension == ".MIS";
    Changed();
    return true;
}

// A file that has been deleted or cannot be examined gives no stamp, which differs from the stored
// one and so counts as changed. Without a path or a stored stamp there is nothing to compare.
bool TEditorModel::ChangedOnDisk() const
{
    if (FilePath.empty() || !DiskStamp) return false;
    return Stamp(FilePath) != DiskStamp;
}

// Writes in two stages. If the script cannot be written, nothing in the model changes. Once it is
// written, the path, stamp and dirty mark are settled, even if the .mis then fails and the result
// is false.
bool TEditorModel::Save(const std::string& utf8Path, std::string& error)
{
    if (!WriteWhole(utf8Path, Doc.ToBytes(), error)) return false;
    FilePath = utf8Path;
    DiskStamp = Stamp(utf8Path);
    Dirty = false;
    // Builds again with the new path, and also because Found may be out of date if a step is still
    // open.
    BuildMissionSource(Cp932Bytes(Doc), FilePath, Context, *Built, Found);
    if (!Found.empty()) {
        // The result is true because the script was saved; error then carries a notice, not a
        // failure.
        error = "the script is saved; the mission (.mis) is not, until the problems in the list are mended";
        return true;
    }
    const std::u8string mis = FsPath(utf8Path).replace_extension(".mis").u8string();
    // The file is the plain memory image of the record, the same layout Open copies back in.
    std::string bytes(reinterpret_cast<const char*>(Built.get()), sizeof(MissionRecord));
    if (!WriteWhole(std::string(mis.begin(), mis.end()), bytes, error)) return false;
    std::error_code ec;
    // The autosave goes only after both script and mission are on disk. Failing to remove it does
    // not fail the save.
    fs::remove(FsPath(AutosavePath(utf8Path)), ec);
    return true;
}

std::string TEditorModel::AutosavePath(const std::string& utf8Path) { return utf8Path + ".autosave"; }

// Leaves the dirty mark, the path and the stamp alone: an autosave does not count as a save.
bool TEditorModel::WriteAutosave(const std::string& utf8Path, std::string& error) const
{
    return WriteWhole(AutosavePath(utf8Path), Doc.ToBytes(), error);
}

// The pointer leads into View.Items and is good only until the next Changed. GENERAL is not an
// item, so the player's start gives null.
const TEditorItem* TEditorModel::Find(const std::string& section) const
{
    for (const TEditorItem& item : View.Items)
        if (item.Section == section) return &item;
    return nullptr;
}

// Picks the nearest point within reach, where point -1 means the item itself and 0 upwards an
// index into its route. On equal distance the earlier one stays: the player's start first, then
// items in order, each before its own route points.
std::optional<TPick> TEditorModel::PickAt(int x, int y, int reach) const
{
    std::optional<TPick> best;
    // One more than the square of reach, so a point exactly at reach still counts under the strict
    // comparison: with reach 10 the limit is 101, a distance of 10 gives 100 and is taken, 11
    // gives 121 and is not.
    long long bestDistance = (long long)reach * reach + 1;
    auto consider = [&](const std::string& section, int point, int px, int py) {
        const long long dx = px - x, dy = py - y;
        const long long d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = TPick{section, point};
        }
    };
    consider("GENERAL", -1, View.StartX, View.StartY);
    for (const TEditorItem& item : View.Items) {
        if (item.Kind == TEditorItem::Trigger) {
            // Lying inside the area counts only while nothing else is picked, and bestDistance is
            // left as it was. A unit inside a large trigger can thus still be picked, because its
            // point within reach replaces the area. The left and top edges belong to the area, the
            // right and bottom edges do not.
            if (x >= item.X && x < item.X + item.Width && y >= item.Y && y < item.Y + item.Height && !best)
                best = TPick{item.Section, -1};
            consider(item.Section, -1, item.X, item.Y);
            continue;
        }
        consider(item.Section, -1, item.X, item.Y);
        // A point with the order roStartOver cannot be picked by its position.
        for (size_t p = 0; p < item.Route.size(); ++p)
            if (item.Route[p].Order != roStartOver) consider(item.Section, int(p), item.Route[p].X, item.Route[p].Y);
    }
    return best;
}

// ----- edits -------------------------------------------------------------------------------------

void TEditorModel::Step()
{
    if (Grouping > 0) return;
    Dirty = true;
    RedoStack.clear();
}

// Only the outermost Begin stores a copy, and it must come before the first write or undo would
// bring back a half-edited document. Each Begin needs its Commit: until the count is back at 0,
// Undo and Redo refuse and no build is made.
void TEditorModel::Begin()
{
    if (Grouping++ == 0) {
        UndoStack.push_back(Doc);
        RedoStack.clear();
    }
}

void TEditorModel::Commit()
{
    if (Grouping == 0) return;
    // An edit inside a drag takes the count from 1 to 2 and back to 1, and returns here; the
    // drag's own Commit reaches 0 and closes the step.
    if (--Grouping > 0) return;
    // A step that changed nothing is no step.
    if (!UndoStack.empty() && UndoStack.back().ToBytes() == Doc.ToBytes())
        UndoStack.pop_back();
    else
        Dirty = true;
    // The count is 0 by now, so this call also builds the mission, unlike those made inside the
    // step.
    Changed();
}

void TEditorModel::SetValue(const std::string& section, const std::string& key, const std::string& utf8Value)
{
    // A missing key is not equal to an empty value, so setting "" on an absent key still writes
    // it.
    if (Doc.Get(section, key) == utf8Value) return;
    Begin();
    Doc.Set(section, key, utf8Value);
    Changed();
    Commit();
}

// The player's start and units keep their place in START_X and START_Y, triggers and spawners in X
// and Y. Route points stay where they are.
void TEditorModel::MoveItem(const std::string& section, int x, int y)
{
    Begin();
    const TEditorItem* item = Find(section);
    const bool unit = section == "GENERAL" || (item && item->Kind == TEditorItem::Unit);
    Doc.Set(section, unit ? "START_X" : "X", std::to_string(x));
    Doc.Set(section, unit ? "START_Y" : "Y", std::to_string(y));
    Changed();
    Commit();
}

// Goes through all kScriptRoutePoints slots, writing those in the route and removing the rest, so
// a shortened route leaves no old points behind. Points beyond the limit are dropped.
void TEditorModel::SetRoute(const std::string& section, const std::vector<TRoutePoint>& route)
{
    Begin();
    const size_t n = std::min<size_t>(route.size(), kScriptRoutePoints);
    for (int k = 1; k <= kScriptRoutePoints; ++k) {
        const std::string key = "SUBGOAL" + std::to_string(k);
        if (size_t(k) <= n) {
            const TRoutePoint& p = route[size_t(k - 1)];
            Doc.Set(section, key, std::to_string(p.Order));
            Doc.Set(section, key + "_X", std::to_string(p.X));
            Doc.Set(section, key + "_Y", std::to_string(p.Y));
        } else {
            Doc.Remove(section, key);
            Doc.Remove(section, key + "_X");
            Doc.Remove(section, key + "_Y");
        }
    }
    Changed();
    Commit();
}

void TEditorModel::MovePoint(const std::string& section, int point, int x, int y)
{
    const TEditorItem* item = Find(section);
    if (!item || point < 0 || size_t(point) >= item->Route.size()) return;
    // Edits a copy, because item points into View, which SetRoute replaces. Point 0 is SUBGOAL1.
    std::vector<TRoutePoint> route = item->Route;
    route[size_t(point)].X = x;
    route[size_t(point)].Y = y;
    SetRoute(section, route);
}

void TEditorModel::InsertPoint(const std::string& section, int before, TRoutePoint point)
{
    const TEditorItem* item = Find(section);
    if (!item || item->Route.size() >= size_t(kScriptRoutePoints)) return;
    std::vector<TRoutePoint> route = item->Route;
    // A value equal to the length appends, and a larger one does the same; a negative one inserts
    // at the front. A full route has been refused above, so no point falls off the end.
    before = std::clamp(before, 0, int(route.size()));
    route.insert(route.begin() + before, point);
    SetRoute(section, route);
}

void TEditorModel::DeletePoint(const std::string& section, int point)
{
    const TEditorItem* item = Find(section);
    if (!item || point < 0 || size_t(point) >= item->Route.size()) return;
    std::vector<TRoutePoint> route = item->Route;
    // Later points move down by one. Deleting point 1 of four writes the old third and fourth as
    // SUBGOAL2 and SUBGOAL3, and SetRoute removes the keys of SUBGOAL4.
    route.erase(route.begin() + point);
    SetRoute(section, route);
}

// Gives the lowest free number from low to high, both included, or -1. A unit section with the
// kind NONE counts as free, matching ReadMission, which makes no item of it.
int TEditorModel::FreeNumber(const std::string& prefix, int low, int high) const
{
    for (int n = low; n <= high; ++n) {
        const std::string name = prefix + std::to_string(n);
        if (!Doc.HasSection(name)) return n;
        if (prefix == "UNIT" && AsciiUpper(Doc.Get(name, "KIND").value_or("")) == "NONE") return n;
    }
    return -1;
}

std::string TEditorModel::AddUnit(const std::string& keyword, int x, int y)
{
    // The game's compiler reads UNIT0 to UNIT50 up to the first gap: new units close the list.
    int n = FreeNumber("UNIT", 0, kScriptUnits - 1);
    // Only when the first kScriptUnits numbers are all taken does a unit get a higher one, which
    // marks the mission as using builder sections. An empty name tells the caller there was no
    // room.
    if (n < 0) n = FreeNumber("UNIT", kScriptUnits, kMaxUnits - 1);
    if (n < 0) return "";
    const std::string section = "UNIT" + std::to_string(n);
    Begin();
    Doc.Set(section, "KIND", keyword);
    Doc.Set(section, "START_X", std::to_string(x));
    Doc.Set(section, "START_Y", std::to_string(y));
    Changed();
    Commit();
    return section;
}

// The given point becomes the area's top left corner, as PickAt reads it, not its centre. The
// result is empty when the numbers 1 to 255 are used up.
std::string TEditorModel::AddTrigger(int x, int y)
{
    const int n = FreeNumber("TRIGGER", 1, 255);
    if (n < 0) return "";
    const std::string section = "TRIGGER" + std::to_string(n);
    Begin();
    Doc.Set(section, "X", std::to_string(x));
    Doc.Set(section, "Y", std::to_string(y));
    Doc.Set(section, "WIDTH", "600");
    Doc.Set(section, "HEIGHT", "600");
    Doc.Set(section, "MESSAGE", "メッセージ");
    Changed();
    Commit();
    return section;
}

std::string TEditorModel::AddSpawner(const std::string& keyword, int x, int y)
{
    const int n = FreeNumber("SPAWNER", 1, 255);
    if (n < 0) return "";
    const std::string section = "SPAWNER" + std::to_string(n);
    Begin();
    Doc.Set(section, "SPAWN_KIND", keyword);
    Doc.Set(section, "WATCH", "1");
    // Written out because a section without the key reads as 3.
    Doc.Set(section, "LIMIT", "2");
    Doc.Set(section, "X", std::to_string(x));
    Doc.Set(section, "Y", std::to_string(y));
    Changed();
    Commit();
    return section;
}

// ----- briefing labels ---------------------------------------------------------------------------

TLabelKeys LabelKeys(int number)
{
    // Label 1 lives in GENERAL under its own key names; the others share LABELS, label 2 as
    // LABEL2, LABEL2_X and LABEL2_Y.
    if (number == 1) return {"GENERAL", "MAP_INFO_1", "MAP_INFO_1_X", "MAP_INFO_1_Y"};
    const std::string key = "LABEL" + std::to_string(number);
    return {"LABELS", key, key + "_X", key + "_Y"};
}

TPoint LabelPlaceWithin(int number, int x, int y, const TLabelRoom& room)
{
    // Without a picture (its name not found) only the builder's ranges hold.
    const bool picture = room.ShownWidth > 0 && room.ShownHeight > 0;
    const int yMax = number == 1 ? kFirstLabelYMax : kLabelYMax;
    // The text must end within the picture: shown 400 wide with a text of 100, x may go up to 300,
    // or to kLabelXMax if that is less. A text wider than the picture gives 0 instead of a
    // negative limit, since std::clamp needs its upper bound not to lie below the lower.
    const int right = picture ? std::min(std::max(room.ShownWidth - room.TextWidth, 0), kLabelXMax) : kLabelXMax;
    const int bottom = picture ? std::min(std::max(room.ShownHeight - room.TextHeight, 0), yMax) : yMax;
    return {std::clamp(x, 0, right), std::clamp(y, 0, bottom)};
}

const TEditorLabel* TEditorModel::FindLabel(int number) const
{
    for (const TEditorLabel& label : View.Labels)
        if (label.Number == number) return &label;
    return nullptr;
}

void TEditorModel::MoveLabel(int number, int x, int y, const TLabelRoom& room)
{
    // Without this test a position would be written for a label that has no text.
    if (!FindLabel(number)) return;
    const TPoint place = LabelPlaceWithin(number, x, y, room);
    const TLabelKeys keys = LabelKeys(number);
    Begin();
    Doc.Set(keys.Section, keys.X, std::to_string(place.X));
    Doc.Set(keys.Section, keys.Y, std::to_string(place.Y));
    Changed();
    Commit();
}

int TEditorModel::AddLabel(const std::string& utf8Text, int x, int y, const TLabelRoom& room)
{
    int number = 0;
    // Takes the lowest unused number, so a removed label's number is used again. It is settled
    // before the place, because label 1 has a different limit for y. Labels count from 1, which
    // leaves 0 to mean that all are taken.
    for (int n = 1; n <= kBriefingLabels && !number; ++n)
        if (!FindLabel(n)) number = n;
    if (!number) return 0;
    const TPoint place = LabelPlaceWithin(number, x, y, room);
    const TLabelKeys keys = LabelKeys(number);
    Begin();
    Doc.Set(keys.Section, keys.Text, utf8Text);
    Doc.Set(keys.Section, keys.X, std::to_string(place.X));
    Doc.Set(keys.Section, keys.Y, std::to_string(place.Y));
    Changed();
    Commit();
    return number;
}

void TEditorModel::RemoveLabel(int number)
{
    if (!FindLabel(number)) return;
    const TLabelKeys keys = LabelKeys(number);
    Begin();
    // The other labels keep their numbers; unlike units, they are not moved down.
    for (const std::string& key : {keys.Text, keys.X, keys.Y}) Doc.Remove(keys.Section, key);
    Changed();
    Commit();
}

// ----- test flights ------------------------------------------------------------------------------

bool TEditorModel::WriteTestFlight(const std::string& utf8Path, std::optional<TPoint> from, std::string& error) const
{
    // Built is written out as it stands, so it must come from a build without problems.
    if (!Found.empty()) {
        error = "the mission has problems; mend them first";
        return false;
    }
    if (from && !InPlayArea(from->X, from->Y)) {
        error = "(" + std::to_string(from->X) + ", " + std::to_string(from->Y) + ") is outside the play area";
        return false;
    }
    // The other start goes into a copy: neither Built nor the document learns of it, and a later
    // Save keeps the mission's own start.
    auto record = std::make_unique<MissionRecord>(*Built);
    if (from) {
        record->PlayerStartX = from->X;
        record->PlayerStartY = from->Y;
    }
    return WriteWhole(utf8Path, std::string(reinterpret_cast<const char*>(record.get()), sizeof(MissionRecord)), error);
}

// Closes the gap a deleted unit of the game compiler's list leaves: the units after it move down.
void TEditorModel::Renumber(const std::string& prefix, int from)
{
    // The name moved to is free each time, having just been deleted or renamed away. After UNIT2
    // is deleted from UNIT0 to UNIT5, UNIT3 becomes UNIT2, then UNIT4 becomes UNIT3 and UNIT5
    // becomes UNIT4. It stops at the first gap, and units numbered from kScriptUnits up keep their
    // numbers.
    for (int n = from; n + 1 < kScriptUnits; ++n) {
        const std::string next = prefix + std::to_string(n + 1);
        if (!Doc.HasSection(next)) break;
        Doc.RenameSection(next, prefix + std::to_string(n));
    }
}

void TEditorModel::Delete(const std::vector<std::string>& sections)
{
    Begin();
    // Highest unit numbers first, so renumbering never moves a section still to be deleted.
    std::vector<std::pair<int, std::string>> order;
    for (const std::string& s : sections) {
        int n = 0;
        // Sections that are not units get -1, which sorts them last and keeps them from
        // renumbering anything.
        order.push_back({NumberedSection(s, "UNIT", n) ? n : -1, s});
    }
    // For UNIT2 and UNIT4, 4 goes first and UNIT5 takes its place; then 2 goes and the rest move
    // down. The other way round, the old UNIT4 would be called UNIT3 by the time UNIT4 was
    // deleted.
    std::sort(order.begin(), order.end(), std::greater<>());
    for (const auto& [n, s] : order) {
        if (s == "GENERAL") continue;
        Doc.RemoveSection(s);
        if (n >= 0 && n < kScriptUnits) Renumber("UNIT", n);
    }
    Changed();
    Commit();
}

std::vector<std::string> TEditorModel::Duplicate(const std::vector<std::string>& sections, int dx, int dy)
{
    std::vector<std::string> made;
    // This outer step holds the steps of the Add calls below, so one Undo takes back all the
    // copies.
    Begin();
    for (const std::string& s : sections) {
        const TEditorItem* found = Find(s);
        if (!found) continue;
        // Copied by value, because the Add calls replace View and found would then point to
        // nothing.
        const TEditorItem item = *found;
        std::string copy;
        if (item.Kind == TEditorItem::Unit) copy = AddUnit(item.Keyword, item.X + dx, item.Y + dy);
        else if (item.Kind == TEditorItem::Trigger) copy = AddTrigger(item.X + dx, item.Y + dy);
        else copy = AddSpawner(item.Keyword, item.X + dx, item.Y + dy);
        // The numbers have run out; the copies made so far stay and are returned.
        if (copy.empty()) break;
        // Every other key as the original has it; positions moved with the copy.
        for (const std::string& key : Doc.Keys(s)) {
            if (key == "START_X" || key == "START_Y" || key == "X" || key == "Y") continue;
            std::string value = *Doc.Get(s, key);
            const bool isX = key.size() > 2 && key.compare(key.size() - 2, 2, "_X") == 0;
            const bool isY = key.size() > 2 && key.compare(key.size() - 2, 2, "_Y") == 0;
            int v = 0;
            // Route positions move with the copy: with dx 100, SUBGOAL1_X=4000 becomes 4100.
            // Orders, and positions that are not integers, are copied as they are.
            if (key.rfind("SUBGOAL", 0) == 0 && (isX || isY) && ParseIniInteger(value, v))
                value = std::to_string(v + (isX ? dx : dy));
            Doc.Set(copy, key, value);
        }
        Changed();
        made.push_back(copy);
    }
    Commit();
    return made;
}

// Refused inside an open step, since the top of the stack is then that step's own starting copy.
// The mission counts as dirty even if this returns it to the saved state, which is not tracked.
bool TEditorModel::Undo()
{
    if (UndoStack.empty() || Grouping > 0) return false;
    RedoStack.push_back(std::move(Doc));
    Doc = std::move(UndoStack.back());
    UndoStack.pop_back();
    Dirty = true;
    Changed();
    return true;
}

// Pushes onto the undo stack itself instead of calling Begin, which would empty the redo stack.
bool TEditorModel::Redo()
{
    if (RedoStack.empty() || Grouping > 0) return false;
    UndoStack.push_back(std::move(Doc));
    Doc = std::move(RedoStack.back());
    RedoStack.pop_back();
    Dirty = true;
    Changed();
    return true;
}

// ----- a compiled mission as a script ------------------------------------------------------------

std::string ScriptOfMission(const MissionRecord& source, std::vector<std::string>& lost)
{
    // A copy is needed because the texts are unscrambled in place and source is const.
    auto record = std::make_unique<MissionRecord>(source);
    UnscrambleText(record->BriefingText);
    UnscrambleText(record->BriefingImageName);
    const std::string briefing = BlockText(record->BriefingText);
    std::vector<std::string> pieces;
    // Splits at blank lines and keeps empty pieces, since the test below goes by position. Even an
    // empty briefing gives one piece.
    for (size_t at = 0;;) {
        const size_t end = briefing.find("\r\n\r\n", at);
        pieces.push_back(briefing.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 4;
    }
    std::string s = "; " + Utf8ToCp932("ミッションファイルから作ったスクリプト") + "\r\n[GENERAL]\r\n";
    auto line = [&s](const std::string& key, const std::string& value) { s += key + "=" + value + "\r\n"; };
    static const char* const kHeads[] = {"任務：", "敵情：", "成功条件：", "失敗条件：", "搭乗機：", "ミッション作成者："};
    // The layout is four plain texts at 0 to 3, then six pairs of heading and text: headings at 4,
    // 6 up to 14, texts at 5, 7 up to 15. A blank line within a text raises the count above 16,
    // and the briefing is then treated as not in this layout.
    bool shaped = pieces.size() == 16;
    // The headings are converted first, because the briefing's pieces are compared in code page
    // 932.
    for (int i = 0; shaped && i < 6; ++i) shaped = pieces[size_t(4 + 2 * i)] == Utf8ToCp932(kHeads[i]);
    if (shaped) {
        static const char* const kKeys[] = {"MAPNAME", "DESC", "DESC2", "DESC3"};
        for (int i = 0; i < 4; ++i)
            if (!pieces[size_t(i)].empty()) line(kKeys[i], pieces[size_t(i)]);
        static const char* const kHeaded[] = {"ORDER", "SITUATION", "CONDITION_WIN", "CONDITION_DEFEAT", "AIRCRAFT", "BY"};
        for (int i = 0; i < 6; ++i) line(kHeaded[i], pieces[size_t(5 + 2 * i)]);
    } else {
        line("MAPNAME", pieces.empty() ? "" : pieces[0].substr(0, pieces[0].find_first_of("\r\n")));
        lost.push_back("the briefing text is not in the compiler's layout: only its first line is kept as MAPNAME");
    }
    const TMapLabel& first = record->MapLabels[0];
    line("MAP_INFO_1", FieldText(first.Name, sizeof first.Name));
    line("MAP_INFO_1_X", std::to_string(first.X));
    line("MAP_INFO_1_Y", std::to_string(first.Y));
    line("DEFEND_MODE", std::to_string(record->DefeatMode));
    const bool sameLoadout = record->GunRounds[0] == record->GunRounds[1] && record->GunRounds[1] == record->GunRounds[2] &&
                             record->Bombs[0] == record->Bombs[1] && record->Bombs[1] == record->Bombs[2] &&
                             record->Rockets[0] == record->Rockets[1] && record->Rockets[1] == record->Rockets[2];
    // GENERAL holds one number for each weapon, so it gets the middle one, the normal difficulty.
    // If the three differ for some weapon, the LOADOUT section below gives all nine.
    line("TAMA_KAZU", std::to_string(record->GunRounds[1]));
    line("BOMB_KAZU", std::to_string(record->Bombs[1]));
    line("ROCKET_KAZU", std::to_string(record->Rockets[1]));
    line("START_X", std::to_string(record->PlayerStartX));
    line("START_Y", std::to_string(record->PlayerStartY));

    s += "\r\n[BRIEFING]\r\n";
    line("IMAGE", BlockText(record->BriefingImageName));
    std::string labels;
    for (int i = 1; i < 10; ++i) {
        const TMapLabel& l = record->MapLabels[i];
        const std::string name = FieldText(l.Name, sizeof l.Name);
        // NIL at (0, 0) marks an unused slot; NIL placed elsewhere is kept as a label. Slot i is
        // label i + 1, as slot 0 was written to GENERAL above.
        if (name == "NIL" && l.X == 0 && l.Y == 0) continue;
        const std::string k = "LABEL" + std::to_string(i + 1);
        labels += k + "=" + name + "\r\n" + k + "_X=" + std::to_string(l.X) + "\r\n" + k + "_Y=" + std::to_string(l.Y) + "\r\n";
    }
    if (!labels.empty()) s += "\r\n[LABELS]\r\n" + labels;
    if (!sameLoadout) {
        s += "\r\n[LOADOUT]\r\n";
        static const char* const kDifficulty[] = {"_EASY", "_NORMAL", "_REAL"};
        for (int d = 0; d < 3; ++d) line(std::string("TAMA_KAZU") + kDifficulty[d], std::to_string(record->GunRounds[d]));
        for (int d = 0; d < 3; ++d) line(std::string("BOMB_KAZU") + kDifficulty[d], std::to_string(record->Bombs[d]));
        for (int d = 0; d < 3; ++d) line(std::string("ROCKET_KAZU") + kDifficulty[d], std::to_string(record->Rockets[d]));
    }
    if (record->WinMode != 0) s += "\r\n[WIN]\r\nWIN_MODE=" + std::to_string(record->WinMode) + "\r\n";

    auto route = [&](const TUnitEntry& e) {
        int last = 0;
        // An unused point has order 0 at (4500, 4500), the same values ReadRoute fills in. Only
        // unused points at the end are left out; those in between are written, so the later ones
        // keep their numbers.
        for (int k = 0; k < kScriptRoutePoints; ++k)
            if (e.Subgoals[k].Order != 0 || e.Subgoals[k].X != 4500 || e.Subgoals[k].Y != 4500) last = k + 1;
        for (int k = 0; k < last; ++k) {
            const std::string key = "SUBGOAL" + std::to_string(k + 1);
            line(key, std::to_string(e.Subgoals[k].Order));
            line(key + "_X", std::to_string(e.Subgoals[k].X));
            line(key + "_Y", std::to_string(e.Subgoals[k].Y));
        }
        for (int k = kScriptRoutePoints; k < 101; ++k)
            if (e.Subgoals[k].Order != 0) {
                lost.push_back("route points past the eighth cannot be written in a script");
                break;
            }
    };
    // Triggers and spawners are numbered afresh from 1 in the order of the record, while units
    // take their slot as number.
    int triggers = 0, spawners = 0;
    for (int i = 0; i < kMaxUnits; ++i) {
        const TUnitEntry& e = record->Units[i];
        if (e.Kind == ukNone) continue;
        if (e.Kind == ukEventTrigger) {
            s += "\r\n[TRIGGER" + std::to_string(++triggers) + "]\r\n";
            line("X", std::to_string(e.X));
            line("Y", std::to_string(e.Y));
            line("WIDTH", std::to_string(e.Width));
            line("HEIGHT", std::to_string(e.Height));
            line("MESSAGE", FieldText(e.Message, sizeof e.Message));
            continue;
        }
        if (e.Kind == ukSpawner) {
            s += "\r\n[SPAWNER" + std::to_string(++spawners) + "]\r\n";
            line("SPAWN_KIND", KeywordOf(e.SpawnKind));
            line("WATCH", std::to_string(e.ExtraValue));
            line("LIMIT", std::to_string(e.SpawnLimit));
            line("X", std::to_string(e.X));
            line("Y", std::to_string(e.Y));
            line("GOAL_WIN", std::to_string(e.IsGoal));
            line("ATTRIBUTE_ENEMY", std::to_string(e.IsEnemy));
            route(e);
            continue;
        }
        const std::string keyword = KeywordOf(e.Kind);
        if (keyword.empty()) {
            lost.push_back("unit " + std::to_string(i) + " has kind code " + std::to_string(e.Kind) +
                           ", which no script keyword names");
            continue;
        }
        // Keeping the slot number can leave gaps among the units where a slot was empty or held a
        // trigger or spawner.
        s += "\r\n[UNIT" + std::to_string(i) + "]\r\n";
        line("KIND", keyword);
        line("GOAL_WIN", std::to_string(e.IsGoal));
        // ReadMission sets the side of the other kinds by itself, so the key would have no effect
        // there.
        if (e.Kind >= ukTruck && e.Kind <= ukLongTent) line("ATTRIBUTE_ENEMY", std::to_string(e.IsEnemy));
        line("START_X", std::to_string(e.X));
        line("START_Y", std::to_string(e.Y));
        if (e.ExtraValue != 0) line("EX_VAL1", std::to_string(e.ExtraValue));
        route(e);
        if (e.Message[0] != 0) lost.push_back("unit " + std::to_string(i) + "'s message cannot be written in a script");
    }
    return s;
}
