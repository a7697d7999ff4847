// The mission editor's model: the script being edited, what it says (units, routes, triggers,
// spawners, the start), the builder's problems with it, and undo. No window: the tests drive it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Level/MissionRecord.h"
#include "MissionBuilder.h"
#include "ScriptDocument.h"
#include "platform/Types.h"

// Route orders as the scripts write them.
enum TRouteOrder : int {
    roStartOver = 0, roGo = 1, roFailMission = 2, roStartBombing = 3, roStopBombing = 4, roStop = 5,
    roMessage = 6, roBlowUp = 7
};
constexpr int kScriptRoutePoints = 8;     // SUBGOAL1 .. SUBGOAL8
constexpr int kScriptUnits = 51;          // UNIT0 .. UNIT50 are the game compiler's; the builder goes to 255
constexpr int kMaxUnits = 256;
constexpr int kMapPixels = 9000;
constexpr int kBriefingLabels = 10;       // MAP_INFO_1 of [GENERAL], LABEL2 .. LABEL10 of [LABELS]

struct TRoutePoint {
    int Order = roGo;
    int X = 4500;
    int Y = 4500;
};

// One placed thing of the mission: a unit, a trigger area or a spawner.
struct TEditorItem {
    enum TKind { Unit, Trigger, Spawner } Kind = Unit;
    std::string Section;          // "UNIT3", "TRIGGER1", "SPAWNER2"
    int Number = 0;
    std::string Keyword;          // unit kind (KIND or SPAWN_KIND), e.g. "M3"
    uint8_t KindCode = 0;         // the record's kind code of Keyword, 0 when unknown
    bool Enemy = true;
    bool Goal = false;
    int X = 4500, Y = 4500;
    int Facing = 0;               // EX_VAL1 of guns (degrees)
    int Width = 300, Height = 300;   // triggers
    std::string Message;          // triggers (UTF-8)
    int Watch = 1, Limit = 3;     // spawners
    std::vector<TRoutePoint> Route;
};

// A label of the briefing picture, as the script writes it.
struct TEditorLabel {
    int Number = 1;               // 1 .. kBriefingLabels
    std::string Text;             // UTF-8
    int X = 0, Y = 0;             // the top-left of its text on the picture
};

// The script's keys of a label.
struct TLabelKeys {
    std::string Section, Text, X, Y;
};
TLabelKeys LabelKeys(int number);

// Where a label may stand: the size of the part of the picture the briefing shows, and the size of
// the label's text on it.
struct TLabelRoom {
    int ShownWidth = 0, ShownHeight = 0;
    int TextWidth = 0, TextHeight = 0;
};
// The nearest place to (x, y) where the label's text stays on the shown picture (its top-left
// where the text is larger) and within the builder's ranges (those alone without a picture).
TPoint LabelPlaceWithin(int number, int x, int y, const TLabelRoom& room);

struct TEditorMission {
    std::vector<TEditorItem> Items;
    std::vector<TEditorLabel> Labels;     // the labels written, by number
    int StartX = 0, StartY = 0;
    std::string BriefingImage;
    bool UsesBuilderSections = false;   // labels, loadouts, win mode, units past 50, triggers, spawners
};

// A selectable place: an item, or one point of its route (Point >= 0).
struct TPick {
    std::string Section;
    int Point = -1;
    bool operator==(const TPick&) const = default;
};

class TEditorModel {
public:
    // The build context gives the ground and the briefing pictures the checks know.
    explicit TEditorModel(TBuildContext context);

    // A script (.msr, CP932 or UTF-8) or a compiled mission (.mis, turned into a script).
    // False with a message (UTF-8) when the file cannot be read; a script with errors opens.
    bool Open(const std::string& utf8Path, std::string& error);
    void New();
    // Saves the script in its encoding, then the compiled mission beside it, as the builder
    // writes it. False with a message when nothing could be written; the model is unchanged.
    bool Save(const std::string& utf8Path, std::string& error);
    // True when the file on disk changed since it was opened or saved here.
    bool ChangedOnDisk() const;

    const std::string& Path() const { return FilePath; }
    bool Modified() const { return Dirty; }
    const TScriptDocument& Document() const { return Doc; }
    const TEditorMission& Mission() const { return View; }
    const std::vector<TBuildProblem>& Problems() const { return Found; }
    // The mission the builder makes of the script now (valid when Problems() is empty).
    const MissionRecord& Record() const { return *Built; }
    const TEditorItem* Find(const std::string& section) const;
    // The item or point under a map position, within `reach` map pixels (nearest first).
    std::optional<TPick> PickAt(int x, int y, int reach) const;

    // Edits: each is one step of undo (a drag is one step between Begin and Commit).
    void Begin();
    void Commit();
    void SetValue(const std::string& section, const std::string& key, const std::string& utf8Value);
    void MoveItem(const std::string& section, int x, int y);
    void MovePoint(const std::string& section, int point, int x, int y);
    void SetRoute(const std::string& section, const std::vector<TRoutePoint>& route);
    void InsertPoint(const std::string& section, int before, TRoutePoint point);
    void DeletePoint(const std::string& section, int point);
    // A new unit of this kind at a place; its section name ("" when all 256 are taken).
    std::string AddUnit(const std::string& keyword, int x, int y);
    std::string AddTrigger(int x, int y);
    std::string AddSpawner(const std::string& keyword, int x, int y);
    void Delete(const std::vector<std::string>& sections);
    // Briefing labels: moved (kept within the room), added at the first free number (0 when all
    // ten are written) and removed. A label's text is set through SetValue with LabelKeys.
    void MoveLabel(int number, int x, int y, const TLabelRoom& room);
    int AddLabel(const std::string& utf8Text, int x, int y, const TLabelRoom& room);
    void RemoveLabel(int number);
    const TEditorLabel* FindLabel(int number) const;

    // The mission a test flight flies: the record built now, its start moved to `from` when one is
    // given, written to a scratch file (utf8Path); the script and its saved files are not touched.
    // False with a message when the mission has problems or the point is outside the play area.
    bool WriteTestFlight(const std::string& utf8Path, std::optional<TPoint> from, std::string& error) const;

    // Goes up with every change of the script (undo and redo too), so views know to draw again.
    uint64_t Revision() const { return Revisions; }

    // Copies of these items, moved by (dx, dy); the new sections' names.
    std::vector<std::string> Duplicate(const std::vector<std::string>& sections, int dx, int dy);

    bool Undo();
    bool Redo();
    bool CanUndo() const { return !UndoStack.empty(); }
    bool CanRedo() const { return !RedoStack.empty(); }

    // Where the next autosave goes (beside the file, or in the folder given for a new one).
    static std::string AutosavePath(const std::string& utf8Path);
    bool WriteAutosave(const std::string& utf8Path, std::string& error) const;

private:
    void Changed();                  // re-reads the view and runs the checks
    void Step();                     // an edit outside Begin/Commit: one undo step
    void Renumber(const std::string& prefix, int from);
    int FreeNumber(const std::string& prefix, int low, int high) const;
    void WriteItem(const TEditorItem& item);

    TBuildContext Context;
    TScriptDocument Doc;
    TEditorMission View;
    std::vector<TBuildProblem> Found;
    std::unique_ptr<MissionRecord> Built;
    std::string FilePath;
    std::optional<long long> DiskStamp;
    bool Dirty = false;
    int Grouping = 0;
    uint64_t Revisions = 0;
    std::vector<TScriptDocument> UndoStack, RedoStack;
};

// The script that compiles to this record, with the builder's sections for what a plain script
// cannot say. `lost` lists what not even those can say (UTF-8).
std::string ScriptOfMission(const MissionRecord& record, std::vector<std::string>& lost);
