// The game's menu starts the mission editor on the mission being briefed, as a program of its own.
#include "support/GameWorld.h"

#include "Main/Options.h"

TEST(MissionEditorItem, StartsTheEditorWithTheBriefedMissionAndSaysSoWhenItCannot)
{
    TGame g;
    g.Start();
    g.Frames(1);
    ASSERT_TRUE(g.Backend.ClickMenu("MissionEditor"));
    // The player's language first, then the mission.
    EXPECT_EQ(g.Backend.ShellDev.StartedPrograms,
              (std::vector<std::string>{g.Form->ExeDir + "movrak-edit", "  --lang", "  ja", "  " + g.Form->MissionFileName}));
    EXPECT_TRUE(g.Backend.DialogsDev.MessageBoxes.empty());
    TGameOptions english = g.Form->Options;
    english.Language = "en";
    g.Form->ChangeOptions(english);
    g.Backend.ShellDev.StartedPrograms.clear();
    ASSERT_TRUE(g.Backend.ClickMenu("MissionEditor"));
    ASSERT_EQ(g.Backend.ShellDev.StartedPrograms.size(), 4u);
    EXPECT_EQ(g.Backend.ShellDev.StartedPrograms[2], "  en");
    EXPECT_TRUE(g.Backend.DialogsDev.MessageBoxes.empty());

    g.Backend.ShellDev.ProgramsStart = false;
    ASSERT_TRUE(g.Backend.ClickMenu("MissionEditor"));
    ASSERT_EQ(g.Backend.DialogsDev.MessageBoxes.size(), 1u);
    EXPECT_NE(g.Backend.DialogsDev.MessageBoxes[0].find(g.Form->ExeDir + "movrak-edit"), std::string::npos);
}
