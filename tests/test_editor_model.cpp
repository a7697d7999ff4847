// The mission editor's model: compiled missions open as scripts that build back to the same
// record, and every edit can be undone.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "EditorModel.h"
#include "Level/Mission.h"
#include "platform/Text.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Takes TEditorModel through opening, editing, undoing, saving and test flights. Open reads a
// script or turns a compiled mission into one; edits change the script, and the items, labels,
// problems and compiled record seen afterwards follow from it. The tests therefore compare bytes,
// of the script to prove an undo and of the record to prove a build. Context supplies the tile map
// and pictures a build needs, and each test makes its own model, so no undo steps carry over
// between tests.
TBuildContext Context()
{
    return PrepareBuild(std::string(MOVRAK_GAME_DIR) + "/../gen/tilemap.bin", std::string(MOVRAK_GAME_DIR) + "/mapimg.dat");
}

// Copies the record's raw memory, so one comparison covers every field, and padding too if the
// type has it. That is meaningful only while the record is plain data without pointers.
std::string Bytes(const MissionRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

struct TScratch {
    TTempDir Folder{"movrak-editor"};
    std::string File(const std::string& name) const { return Folder.File(name); }
    // Has to stay declared below Folder: members are initialised in the order of their
    // declaration, and this one is taken from Folder.
    const fs::path Path = Folder.Path();
};

}  // namespace

TEST(EditorModel, EveryBuiltInMissionOpensAsAScriptThatBuildsBackToTheSameRecord)
{
    // One model opens all the missions in turn, so anything left over from the mission before
    // would show up in the byte comparison.
    TEditorModel model(Context());
    for (const char* name : {"tair", "tgnd", "1", "2", "3", "4", "5"}) {
        const std::string path = std::string(MOVRAK_GAME_DIR) + "/" + name + ".mis";
        auto original = std::make_unique<MissionRecord>();
        ASSERT_TRUE(LoadMission(path, *original, nullptr)) << name;
        std::string message;
        ASSERT_TRUE(model.Open(path, message)) << message;
        EXPECT_TRUE(message.empty()) << name << ": " << message;
        ASSERT_TRUE(model.Problems().empty()) << name << ": " << model.Problems().front().Line << " "
                                              << Cp932ToUtf8(model.Problems().front().Reason);
        EXPECT_EQ(Bytes(model.Record()), Bytes(*original)) << name;
        // After opening tair.mis the model's path names tair.msr: from then on the work is the
        // script, not the compiled file.
        EXPECT_NE(model.Path().find(std::string(name) + ".msr"), std::string::npos);
    }
}

TEST(EditorModel, SourcesOpenWithTheirUnitsRoutesAndChecks)
{
    TEditorModel model(Context());
    std::string message;
    ASSERT_TRUE(model.Open(std::string(MOVRAK_SOURCE_DIR) + "/data/missions/1.msr", message));
    EXPECT_TRUE(model.Problems().empty());
    const TEditorItem* truck = model.Find("UNIT0");
    ASSERT_TRUE(truck);
    EXPECT_EQ(truck->Keyword, "AF_TRUCK");
    EXPECT_TRUE(truck->Goal);
    EXPECT_EQ(truck->X, 4626);
    ASSERT_GE(truck->Route.size(), 2u);
    EXPECT_EQ(truck->Route[0].Y, 3126);
    EXPECT_TRUE(model.Mission().UsesBuilderSections);
    // 4630 lies 4 to the right of the truck's X of 4626, so a pick close to an item has to find
    // it, not just one on its exact point.
    const auto pick = model.PickAt(4630, 2700, 30);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->Section, "UNIT0");
}

TEST(EditorModel, EditsUndoAndRedoStepByStep)
{
    TEditorModel model(Context());
    // The script of a model that has opened nothing; the last check expects to be back at these
    // bytes once every step is undone.
    const std::string before = model.Document().ToBytes();
    const std::string tank = model.AddUnit("M3", 1000, 2000);
    const std::string gun = model.AddUnit("TAIKU_MG", 3000, 3000);
    EXPECT_EQ(tank, "UNIT0");
    EXPECT_EQ(gun, "UNIT1");
    model.Begin();                          // a drag: many moves, one step
    // Six moves, the first to where the tank already stands and the last to 1500.
    for (int x = 1000; x <= 1500; x += 100) model.MoveItem(tank, x, 2000);
    model.Commit();
    // The number before the point is its place in the route, counted from 0. In the next call 1
    // equals the length of the route, so that point goes at the end. A point is written as order,
    // X, Y.
    model.InsertPoint(tank, 0, {1, 4000, 4000});
    model.InsertPoint(tank, 1, {5, 4200, 4000});
    model.MovePoint(tank, 1, 4300, 4100);
    EXPECT_EQ(model.Find(tank)->X, 1500);
    ASSERT_EQ(model.Find(tank)->Route.size(), 2u);
    EXPECT_EQ(model.Find(tank)->Route[1].X, 4300);
    EXPECT_TRUE(model.Problems().empty()) << Cp932ToUtf8(model.Problems().front().Reason);

    model.Delete({tank});                   // the gun moves down: the list has no gap
    // The name kept in tank now means the gun, until the delete is undone. A section name held
    // across a Delete may belong to another unit.
    EXPECT_EQ(model.Find("UNIT0")->Keyword, "TAIKU_MG");
    EXPECT_EQ(model.Find("UNIT1"), nullptr);

    EXPECT_TRUE(model.Undo());               // the delete
    EXPECT_EQ(model.Find("UNIT0")->Keyword, "M3");
    EXPECT_TRUE(model.Undo());               // the point moved
    EXPECT_EQ(model.Find(tank)->Route[1].X, 4200);
    // These two take back the inserts, the later point first, which leaves the route empty.
    EXPECT_TRUE(model.Undo());
    EXPECT_TRUE(model.Undo());
    EXPECT_TRUE(model.Find(tank)->Route.empty());
    EXPECT_TRUE(model.Undo());               // the whole drag at once
    EXPECT_EQ(model.Find(tank)->X, 1000);
    EXPECT_TRUE(model.Redo());
    EXPECT_EQ(model.Find(tank)->X, 1500);
    // Three steps are left: the redone drag, the gun and the tank. The fourth Undo has nothing to
    // take back and answers false.
    EXPECT_TRUE(model.Undo());
    EXPECT_TRUE(model.Undo());
    EXPECT_TRUE(model.Undo());
    EXPECT_FALSE(model.Undo());
    EXPECT_EQ(model.Document().ToBytes(), before);
}

TEST(EditorModel, CopiesKeepTheirRouteMovedAlongAndProblemsPointAtTheirLine)
{
    TEditorModel model(Context());
    const std::string truck = model.AddUnit("AF_TRUCK", 1000, 1000);
    model.SetRoute(truck, {{1, 2000, 1000}, {2, 3000, 1000}});
    // The offset applies to the unit and to each point of its route, while the orders stay: point
    // 2 goes from 3000, 1000 to 3100, 1050 and keeps order 2.
    const std::vector<std::string> copies = model.Duplicate({truck}, 100, 50);
    ASSERT_EQ(copies.size(), 1u);
    const TEditorItem* copy = model.Find(copies[0]);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->X, 1100);
    ASSERT_EQ(copy->Route.size(), 2u);
    EXPECT_EQ(copy->Route[1].X, 3100);
    EXPECT_EQ(copy->Route[1].Y, 1050);
    EXPECT_EQ(copy->Route[1].Order, 2);

    // SetValue writes a value that is out of range all the same; the fault appears in Problems,
    // with the line on which the key stands.
    model.SetValue(truck, "SUBGOAL1_X", "12000");
    ASSERT_FALSE(model.Problems().empty());
    EXPECT_EQ(model.Problems().front().Line, model.Document().LineOf(truck, "SUBGOAL1_X"));
}

TEST(EditorModel, SavingWritesTheScriptInItsEncodingAndTheMissionBeside)
{
    TScratch dir;
    const std::string source = std::string(MOVRAK_SOURCE_DIR) + "/data/missions/tgnd.msr";
    TEditorModel model(Context());
    std::string message;
    ASSERT_TRUE(model.Open(source, message));
    // Saved into the scratch folder, so the source that serves as the reference is not written to.
    ASSERT_TRUE(model.Save(dir.File("tgnd.msr"), message)) << message;
    std::ifstream a(source, std::ios::binary), b(dir.File("tgnd.msr"), std::ios::binary);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    EXPECT_EQ(sa.str(), sb.str());           // unedited: byte for byte
    auto built = std::make_unique<MissionRecord>(), shipped = std::make_unique<MissionRecord>();
    // Saving tgnd.msr also wrote tgnd.mis next to it, under the same name with the other ending.
    ASSERT_TRUE(LoadMission(dir.File("tgnd.mis"), *built, nullptr));
    ASSERT_TRUE(LoadMission(std::string(MOVRAK_GAME_DIR) + "/tgnd.mis", *shipped, nullptr));
    EXPECT_EQ(Bytes(*built), Bytes(*shipped));
    EXPECT_FALSE(model.ChangedOnDisk());
    {
        // The enclosing block closes the stream, so the added line is on disk before ChangedOnDisk
        // looks.
        std::ofstream touch(dir.File("tgnd.msr"), std::ios::app);
        touch << "; changed by another program\n";
    }
    EXPECT_TRUE(model.ChangedOnDisk());

    // A folder that cannot be written: a message, and the model keeps the work.
    model.MoveItem("UNIT0", 1234, 2345);
    // The folders in this path do not exist, and Save has to fail rather than create them.
    // Modified must stay true, or the unsaved move would pass for saved.
    EXPECT_FALSE(model.Save(dir.File("no/such/folder/x.msr"), message));
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(model.Modified());
    EXPECT_EQ(model.Find("UNIT0")->X, 1234);
}

TEST(EditorModel, FilesThatAreNoMissionOrScriptAreRefusedWithAMessage)
{
    TScratch dir;
    {
        std::ofstream(dir.File("short.mis"), std::ios::binary) << "not a mission";
        std::ofstream bin(dir.File("binary.msr"), std::ios::binary);
        // The length is given because of the zero bytes: made from the literal alone, the string
        // would end after MZ.
        bin << std::string("MZ\0\0\x90", 5);
    }
    TEditorModel model(Context());
    std::string message;
    for (const char* name : {"short.mis", "binary.msr", "missing.msr"}) {
        // Emptied each time, so that a message from the file before cannot satisfy the check.
        message.clear();
        EXPECT_FALSE(model.Open(dir.File(name), message)) << name;
        EXPECT_FALSE(message.empty()) << name;
    }
}

TEST(EditorModel, DraggingABriefingLabelIsOneStepAndReachesTheMission)
{
    TEditorModel model(Context());
    std::string message;
    ASSERT_TRUE(model.Open(std::string(MOVRAK_SOURCE_DIR) + "/data/missions/1.msr", message));
    const std::string before = model.Document().ToBytes();
    // With a text of 48 by 12 the limits are 300 - 48 = 252 and 305 - 12 = 293, so no point of the
    // drag below is pulled back.
    const TLabelRoom room{300, 305, 48, 12};
    const int undoable = model.CanUndo();
    model.Begin();                       // a drag: many moves, one step
    // Seven moves from 160, 238 up and to the left; at the last one x is 40 and y is 238 - 120 / 2
    // = 178.
    for (int x = 160; x >= 40; x -= 20) model.MoveLabel(2, x, 238 - (160 - x) / 2, room);
    model.Commit();
    ASSERT_TRUE(model.FindLabel(2));
    EXPECT_EQ(model.FindLabel(2)->X, 40);
    EXPECT_EQ(model.FindLabel(2)->Y, 178);
    EXPECT_EQ(model.Document().Get("LABELS", "LABEL2_X"), "40");
    ASSERT_TRUE(model.Problems().empty());
    // The record counts its labels from 0, so label 2 is entry 1.
    EXPECT_EQ(model.Record().MapLabels[1].X, 40);
    EXPECT_EQ(model.Record().MapLabels[1].Y, 178);
    EXPECT_TRUE(model.Undo());
    EXPECT_EQ(model.Document().ToBytes(), before) << "one undo takes the whole drag back";
    EXPECT_EQ(model.CanUndo(), bool(undoable));
    EXPECT_TRUE(model.Redo());
    EXPECT_EQ(model.FindLabel(2)->X, 40);
}

TEST(EditorModel, ALabelStaysOnThePictureAndWithinTheBuildersRanges)
{
    // The number belongs to the case because label 1 has a limit of its own for Y,
    // kFirstLabelYMax, while the others go by kLabelYMax.
    struct TCase {
        int Number, X, Y;
        TLabelRoom Room;
        int WantX, WantY;
    };
    // A label may go as far as the picture's size less the text's, never below 0 and never beyond
    // the builder's limit. In the second case 300 - 60 gives 240 and 305 - 12 gives 293; in the
    // fourth 300 - 400 is negative, so X is 0. A picture of no size sets no limit, and the
    // builder's range alone applies.
    const TCase cases[] = {
        {2, -40, -7, {300, 305, 60, 12}, 0, 0},          // off the top-left
        {2, 290, 300, {300, 305, 60, 12}, 240, 293},      // the text kept whole at the far edges
        {2, 120, 80, {300, 305, 60, 12}, 120, 80},        // inside: unchanged
        {3, 50, 10, {300, 305, 400, 12}, 0, 10},          // wider than the picture: at its left edge
        {2, 500, 500, {200, 150, 30, 14}, 170, 136},      // a smaller picture
        {1, 10, 400, {300, 305, 40, 2}, 10, kFirstLabelYMax},   // label 1's range is the builder's
        {2, 10, 400, {300, 305, 40, 0}, 10, kLabelYMax},
        {2, 400, 10, {320, 305, 0, 0}, kLabelXMax, 10},
        {3, 290, 250, {0, 0, 40, 12}, 290, 250},         // no picture: the numbers stand
        {3, 900, -9, {0, 0, 40, 12}, kLabelXMax, 0},
    };
    for (const TCase& c : cases) {
        TEditorModel model(Context());
        // A label takes the first free number, so label 3 can exist only after 1 and 2 have been
        // added.
        for (int n = 1; n <= c.Number; ++n) ASSERT_EQ(model.AddLabel(std::to_string(n) + "L", 1, 1, c.Room), n);
        model.MoveLabel(c.Number, c.X, c.Y, c.Room);
        ASSERT_TRUE(model.FindLabel(c.Number));
        EXPECT_EQ(model.FindLabel(c.Number)->X, c.WantX) << c.Number << " " << c.X << "," << c.Y;
        EXPECT_EQ(model.FindLabel(c.Number)->Y, c.WantY) << c.Number << " " << c.X << "," << c.Y;
        EXPECT_TRUE(model.Problems().empty()) << c.Number << " " << c.X << "," << c.Y;
    }
}

TEST(EditorModel, LabelsAreAddedAtTheFirstFreeNumberAndRemoved)
{
    TEditorModel model(Context());
    const TLabelRoom room{300, 305, 40, 12};
    EXPECT_TRUE(model.Mission().Labels.empty());
    EXPECT_EQ(model.AddLabel("橋", 100, 50, room), 1);
    // Label 1 is kept in GENERAL under MAP_INFO_1, the later ones in LABELS under their number.
    EXPECT_EQ(model.Document().Get("GENERAL", "MAP_INFO_1"), "橋");
    EXPECT_EQ(model.Document().Get("GENERAL", "MAP_INFO_1_X"), "100");
    EXPECT_EQ(model.AddLabel("町", 999, 50, room), 2);
    // 999 is pulled back to 300 - 40 = 260.
    EXPECT_EQ(model.Document().Get("LABELS", "LABEL2_X"), "260") << "added within the picture";
    const std::string withTwo = model.Document().ToBytes();
    // Unlike units, the labels behind a removed one keep their numbers: label 2 stays label 2 and
    // number 1 falls free.
    model.RemoveLabel(1);
    EXPECT_FALSE(model.FindLabel(1));
    EXPECT_FALSE(model.Document().Get("GENERAL", "MAP_INFO_1_X"));
    EXPECT_EQ(model.AddLabel("丘", 10, 10, room), 1) << "the freed number is taken again";
    for (int n = 3; n <= kBriefingLabels; ++n) EXPECT_EQ(model.AddLabel("x", 10, 10 + n, room), n);
    // 0 means that no label was added, as numbers start at 1.
    EXPECT_EQ(model.AddLabel("x", 10, 10, room), 0) << "ten labels at most";
    EXPECT_EQ(model.Mission().Labels.size(), size_t(kBriefingLabels));
    ASSERT_TRUE(model.Problems().empty());
    for (int n = 1; n <= kBriefingLabels; ++n) EXPECT_EQ(model.Record().MapLabels[n - 1].X, n <= 2 ? (n == 1 ? 10 : 260) : 10);
    // Since withTwo there was one remove, one add at number 1 and eight adds for 3 to 10, ten
    // steps in all. The refused add must not count as a step, or the script would end one undo
    // short of withTwo.
    for (int n = 0; n < kBriefingLabels; ++n) EXPECT_TRUE(model.Undo());   // the remove, and nine adds
    EXPECT_EQ(model.Document().ToBytes(), withTwo) << "adding and removing are steps of undo";
}

TEST(EditorModel, ATestFlightFromAPointStartsThereAndLeavesTheMissionAlone)
{
    TScratch dir;
    const std::string script = dir.File("1.msr");
    fs::copy_file(std::string(MOVRAK_SOURCE_DIR) + "/data/missions/1.msr", script);
    TEditorModel model(Context());
    std::string message;
    ASSERT_TRUE(model.Open(script, message));
    // Saving first puts 1.mis beside the script as the reference and leaves the model unmodified,
    // which the checks after the flights rely on.
    ASSERT_TRUE(model.Save(script, message)) << message;
    const std::string savedScript = [&] { std::ifstream in(script, std::ios::binary); std::stringstream s; s << in.rdbuf(); return s.str(); }();
    auto saved = std::make_unique<MissionRecord>();
    ASSERT_TRUE(LoadMission(dir.File("1.mis"), *saved, nullptr));
    const std::string document = model.Document().ToBytes();
    const int startX = model.Mission().StartX, startY = model.Mission().StartY;

    struct TCase {
        // Empty means the flight starts where the mission itself does.
        std::optional<TPoint> From;
        int WantX, WantY;
    };
    // -300 and 9299 are the outermost numbers accepted; the refused points further down, -301 and
    // 9300, lie one beyond them.
    for (const TCase& c : {TCase{TPoint{4321, 1234}, 4321, 1234}, TCase{std::nullopt, startX, startY},
                           TCase{TPoint{-300, 9299}, -300, 9299}}) {
        const std::string flight = dir.File("flight.mis");
        ASSERT_TRUE(model.WriteTestFlight(flight, c.From, message)) << message;
        auto flown = std::make_unique<MissionRecord>();
        ASSERT_TRUE(LoadMission(flight, *flown, nullptr));
        EXPECT_EQ(flown->PlayerStartX, c.WantX);
        EXPECT_EQ(flown->PlayerStartY, c.WantY);
        // Everything else is the mission as saved.
        flown->PlayerStartX = saved->PlayerStartX;
        flown->PlayerStartY = saved->PlayerStartY;
        EXPECT_EQ(Bytes(*flown), Bytes(*saved));
    }
    EXPECT_EQ(model.Document().ToBytes(), document);
    EXPECT_FALSE(model.Modified());
    EXPECT_FALSE(model.CanUndo());
    EXPECT_EQ(model.Mission().StartX, startX);
    // The other start goes into the written file only; the model's own record keeps the mission's.
    EXPECT_EQ(model.Record().PlayerStartX, startX);
    std::ifstream in(script, std::ios::binary);
    std::stringstream now;
    now << in.rdbuf();
    EXPECT_EQ(now.str(), savedScript);
    auto after = std::make_unique<MissionRecord>();
    ASSERT_TRUE(LoadMission(dir.File("1.mis"), *after, nullptr));
    EXPECT_EQ(Bytes(*after), Bytes(*saved)) << "the saved mission is unchanged";

    // Off the play area, or a mission with problems: a message and no flight.
    for (const TPoint off : {TPoint{9300, 100}, TPoint{100, -301}}) {
        // No accepted flight used this name, so finding no file speaks for this call alone.
        const std::string flight = dir.File("off.mis");
        message.clear();
        EXPECT_FALSE(model.WriteTestFlight(flight, off, message));
        EXPECT_FALSE(message.empty());
        EXPECT_FALSE(fs::exists(flight));
    }
    model.SetValue("UNIT0", "START_X", "99999");
    ASSERT_FALSE(model.Problems().empty());
    message.clear();
    // With no point given, the refusal can come only from the unit's START_X of 99999.
    EXPECT_FALSE(model.WriteTestFlight(dir.File("bad.mis"), std::nullopt, message));
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(fs::exists(dir.File("bad.mis")));
}
