// The mission editor's model: compiled missions open as scripts that build back to the same
// record, and every edit can be undone.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "EditorModel.h"
#include "Level/Mission.h"
#include "platform/Text.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

TBuildContext Context()
{
    return PrepareBuild(std::string(MOVRAK_GAME_DIR) + "/../gen/tilemap.bin", std::string(MOVRAK_GAME_DIR) + "/mapimg.dat");
}

std::string Bytes(const MissionRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

struct TScratch {
    TTempDir Folder{"movrak-editor"};
    std::string File(const std::string& name) const { return Folder.File(name); }
    const fs::path Path = Folder.Path();
};

}  // namespace

TEST(EditorModel, EveryBuiltInMissionOpensAsAScriptThatBuildsBackToTheSameRecord)
{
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
    const auto pick = model.PickAt(4630, 2700, 30);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->Section, "UNIT0");
}

TEST(EditorModel, EditsUndoAndRedoStepByStep)
{
    TEditorModel model(Context());
    const std::string before = model.Document().ToBytes();
    const std::string tank = model.AddUnit("M3", 1000, 2000);
    const std::string gun = model.AddUnit("TAIKU_MG", 3000, 3000);
    EXPECT_EQ(tank, "UNIT0");
    EXPECT_EQ(gun, "UNIT1");
    model.Begin();                          // a drag: many moves, one step
    for (int x = 1000; x <= 1500; x += 100) model.MoveItem(tank, x, 2000);
    model.Commit();
    model.InsertPoint(tank, 0, {1, 4000, 4000});
    model.InsertPoint(tank, 1, {5, 4200, 4000});
    model.MovePoint(tank, 1, 4300, 4100);
    EXPECT_EQ(model.Find(tank)->X, 1500);
    ASSERT_EQ(model.Find(tank)->Route.size(), 2u);
    EXPECT_EQ(model.Find(tank)->Route[1].X, 4300);
    EXPECT_TRUE(model.Problems().empty()) << Cp932ToUtf8(model.Problems().front().Reason);

    model.Delete({tank});                   // the gun moves down: the list has no gap
    EXPECT_EQ(model.Find("UNIT0")->Keyword, "TAIKU_MG");
    EXPECT_EQ(model.Find("UNIT1"), nullptr);

    EXPECT_TRUE(model.Undo());               // the delete
    EXPECT_EQ(model.Find("UNIT0")->Keyword, "M3");
    EXPECT_TRUE(model.Undo());               // the point moved
    EXPECT_EQ(model.Find(tank)->Route[1].X, 4200);
    EXPECT_TRUE(model.Undo());
    EXPECT_TRUE(model.Undo());
    EXPECT_TRUE(model.Find(tank)->Route.empty());
    EXPECT_TRUE(model.Undo());               // the whole drag at once
    EXPECT_EQ(model.Find(tank)->X, 1000);
    EXPECT_TRUE(model.Redo());
    EXPECT_EQ(model.Find(tank)->X, 1500);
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
    const std::vector<std::string> copies = model.Duplicate({truck}, 100, 50);
    ASSERT_EQ(copies.size(), 1u);
    const TEditorItem* copy = model.Find(copies[0]);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->X, 1100);
    ASSERT_EQ(copy->Route.size(), 2u);
    EXPECT_EQ(copy->Route[1].X, 3100);
    EXPECT_EQ(copy->Route[1].Y, 1050);
    EXPECT_EQ(copy->Route[1].Order, 2);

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
    ASSERT_TRUE(model.Save(dir.File("tgnd.msr"), message)) << message;
    std::ifstream a(source, std::ios::binary), b(dir.File("tgnd.msr"), std::ios::binary);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    EXPECT_EQ(sa.str(), sb.str());           // unedited: byte for byte
    auto built = std::make_unique<MissionRecord>(), shipped = std::make_unique<MissionRecord>();
    ASSERT_TRUE(LoadMission(dir.File("tgnd.mis"), *built, nullptr));
    ASSERT_TRUE(LoadMission(std::string(MOVRAK_GAME_DIR) + "/tgnd.mis", *shipped, nullptr));
    EXPECT_EQ(Bytes(*built), Bytes(*shipped));
    EXPECT_FALSE(model.ChangedOnDisk());
    {
        std::ofstream touch(dir.File("tgnd.msr"), std::ios::app);
        touch << "; changed by another program\n";
    }
    EXPECT_TRUE(model.ChangedOnDisk());

    // A folder that cannot be written: a message, and the model keeps the work.
    model.MoveItem("UNIT0", 1234, 2345);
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
        bin << std::string("MZ\0\0\x90", 5);
    }
    TEditorModel model(Context());
    std::string message;
    for (const char* name : {"short.mis", "binary.msr", "missing.msr"}) {
        message.clear();
        EXPECT_FALSE(model.Open(dir.File(name), message)) << name;
        EXPECT_FALSE(message.empty()) << name;
    }
}
