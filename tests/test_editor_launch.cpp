// The game's menu starts the mission editor on the mission being briefed, as a program of its own.
#include "support/GameWorld.h"

TEST(MissionEditorItem, StartsTheEditorWithTheBriefedMissionAndSaysSoWhenItCannot)
{
    TGame g;
    g.Start();
    g.Frames(1);
    ASSERT_TRUE(g.Backend.ClickMenu("MissionEditor"));
    ASSERT_EQ(g.Backend.ShellDev.StartedPrograms.size(), 2u);
    EXPECT_EQ(g.Backend.ShellDev.StartedPrograms[0], g.Form->ExeDir + "movrak-edit");
    EXPECT_EQ(g.Backend.ShellDev.StartedPrograms[1], "  " + g.Form->MissionFileName);
    EXPECT_TRUE(g.Backend.DialogsDev.MessageBoxes.empty());

    g.Backend.ShellDev.ProgramsStart = false;
    ASSERT_TRUE(g.Backend.ClickMenu("MissionEditor"));
    ASSERT_EQ(g.Backend.DialogsDev.MessageBoxes.size(), 1u);
    EXPECT_NE(g.Backend.DialogsDev.MessageBoxes[0].find(g.Form->ExeDir + "movrak-edit"), std::string::npos);
}
