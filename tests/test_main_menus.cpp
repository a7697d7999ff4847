// The menu bar: items, mission selection and unlocks, the script compile, score log, web page, music.
#include "support/GameWorld.h"

#include "Main/MainRules.h"

namespace {

// The form here is only constructed, never started, so the order, captions, short cuts and check
// marks tested below must all come from the construction of the form, not from settings or a
// mission.
TEST(MainMenus, ItemsCaptionsShortCutsAndGroups)
{
    THeadlessBackend backend(fs::temp_directory_path().string());
    TMainForm form(backend);
    TMainMenu& menu = form.MainMenu1;
    ASSERT_EQ(menu.Items.size(), 4u);
    EXPECT_EQ(menu.Items[0]->Name, "MenuFile");
    EXPECT_EQ(menu.Items[3]->Name, "HelpMenu") << "the help comes last, after the game's own titles";
    EXPECT_EQ(menu.Items[0]->Caption, Sjis(u8"ゲーム"));
    std::vector<std::string> names;
    for (auto& item : menu.Items[0]->Items) names.push_back(item->Name);
    // The game's own items, and ours: the mission editor beside the compiler's item, the replays
    // beside the score log.
    EXPECT_EQ(names, (std::vector<std::string>{"N7", "N8", "N6", "Load1", "Load2", "Load3", "Load4", "Load5", "N9",
                                               "N10", "N18", "MissionEditor", "N15", "N16", "ReplayList", "N5", "GamePause",
                                               "EXit1"}));
    struct Case { const char* name; const char8_t* caption; };
    // The expected captions are UTF-8 literals and go through Sjis before the comparison, because
    // the menu holds its texts in the double-byte encoding; comparing the raw literal would fail
    // for each Japanese caption.
    for (auto c : {Case{"N7", u8"訓練：格闘戦"}, Case{"N8", u8"訓練：対地攻撃"}, Case{"Load1", u8"一、モヴラク南道封鎖"},
                   Case{"Load2", u8"二、二九二六高地救援"}, Case{"Load3", u8"三、空中補給阻止"},
                   Case{"Load4", u8"四、砲兵陣地急襲"}, Case{"Load5", u8"五、撤退"},
                   Case{"N10", u8"外部ミッションファイル読みこみ"},
                   Case{"N18", u8"外部ミッションスクリプト読みこみ・ミッション作成"}, Case{"N16", u8"スコア記録表示"},
                   Case{"EXit1", u8"終了"}, Case{"N1", u8"オプション"}, Case{"OptionDrawBgd", u8"地上描画"},
                   Case{"N4", u8"難易度"}, Case{"diff_easy", u8"簡単モード"}, Case{"diff_normal", u8"普通モード"},
                   Case{"diff_real", u8"現実モード"}, Case{"WEB1", u8"WEB"}, Case{"WEB2", u8"WEB"},
                   Case{"GamePause", u8"Pause"}, Case{"N6", u8"-"}, Case{"OptionSettings", u8"設定…"},
                   Case{"HelpMenu", u8"ヘルプ"}, Case{"HelpContents", u8"操作と遊び方…"}}) {
        TMenuItem* item = menu.FindItem(c.name);
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->Caption, Sjis(c.caption)) << c.name;
    }
    EXPECT_FALSE(menu.FindItem("GamePause")->Visible);
    EXPECT_EQ(menu.FindShortCut('Q', true), menu.FindItem("EXit1"));
    EXPECT_EQ(menu.FindShortCut(113, false), menu.FindItem("OptionDrawBgd"));
    EXPECT_EQ(menu.FindShortCut(112, false), menu.FindItem("HelpContents"));
    EXPECT_TRUE(menu.FindItem("OptionDrawBgd")->Checked);
    // The three items must share one group, so each GroupIndex is compared with that of diff_easy,
    // whatever its number is. A different index would let two difficulties stay marked at the same
    // time.
    for (const char* d : {"diff_easy", "diff_normal", "diff_real"}) {
        EXPECT_TRUE(menu.FindItem(d)->RadioItem);
        EXPECT_EQ(menu.FindItem(d)->GroupIndex, menu.FindItem("diff_easy")->GroupIndex);
    }
}

TEST(MainMenus, FreshSettingsKeepMissionsTwoToFiveDisabled)
{
    TGame game;
    game.Start();
    game.Form->MenuFileClick();
    // LoadItems counts from 0 and the missions from 1, so index 1 is mission two; the message
    // prints i + 1 for that reason. Mission one is left out of the loop because it needs no
    // unlocking.
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(game.Form->LoadItems[i]->Enabled) << i + 1;
    EXPECT_TRUE(game.Form->LoadItems[0]->Enabled);
    EXPECT_TRUE(game.Form->MainMenu1.FindItem("N7")->Enabled);
    EXPECT_TRUE(game.Form->MainMenu1.FindItem("N8")->Enabled);
    EXPECT_FALSE(game.Backend.ClickMenu("Load3")) << "a disabled item cannot be chosen";
}

// An unlock is compared as text, not as a number. "048213" and "0xBC55" both have the numeric
// value 48213, yet neither may enable mission two. A value that is right for one key is also
// refused under another: 71905 opens mission three under key 3 and nothing under key 2.
TEST(MainMenus, OnlyTheExactUnlockTextEnablesItsItem)
{
    struct Case { const char* key; const char* value; int enabled; };   // enabled: Load index or -1
    for (auto c : {Case{"2", "48213", 1}, Case{"2", "048213", -1}, Case{"2", "4821", -1}, Case{"2", "0xBC55", -1},
                   Case{"3", "71905", 2}, Case{"4", "26537", 3}, Case{"5", "93164", 4}, Case{"2", "71905", -1},
                   Case{"5", "0", -1}}) {
        TGame game;
        WriteAll(game.Dir.File("movrak.ini"), std::string("[missions]\r\n") + c.key + "=" + c.value + "\r\n");
        game.Start();
        game.Form->MenuFileClick();
        // All four lockable items are checked in each case, so a right value must enable its own
        // item and no other. With enabled at -1 no index can match, and the same comparison then
        // demands that all four stay disabled.
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(game.Form->LoadItems[i]->Enabled, i == c.enabled) << c.key << "=" << c.value << " item " << i;
    }
}

TEST(MainMenus, ChoosingAnEnabledMissionShowsItsBriefing)
{
    TGame game;
    game.Dir.Save("5.mis", *SmallMission("five"));
    // The unlock for mission five goes into the settings first, because ClickMenu refuses a
    // disabled item and the assertion on the click would then stop the test.
    WriteAll(game.Dir.File("movrak.ini"), "[missions]\r\n5=93164\r\n");
    game.Start();
    game.Frames(1);
    // The backend's clock is read on both sides of the click. No frame is run in between, so the
    // 100 or more that must pass are spent inside the handling of the choice itself.
    const uint32_t before = game.Backend.ClockDev.Now;
    ASSERT_TRUE(game.Backend.ClickMenu("Load5"));
    EXPECT_GE(game.Backend.ClockDev.Now - before, 100u);
    EXPECT_EQ(game.Form->MissionFileName, game.Dir.File("5.mis"));
    EXPECT_EQ(game.Form->Scene, scBriefing);
    EXPECT_EQ(game.Form->PanelModel.MissionMemoText, "five");
    EXPECT_FALSE(game.Form->DXDraw.FullScreenOption());
}

TEST(MainMenus, TrainingItemsSelectTheirFiles)
{
    TGame game;
    game.Dir.Save("tgnd.mis", *SmallMission("ground"));
    game.Start();
    game.Frames(1);
    // N8 comes before N7 because tair.mis is already the selected file after a start. Clicking N7
    // first would change nothing, and the check of its file name would pass even if the item did
    // no work.
    game.Backend.ClickMenu("N8");
    EXPECT_EQ(game.Form->MissionFileName, game.Dir.File("tgnd.mis"));
    EXPECT_EQ(game.Form->PanelModel.MissionMemoText, "ground");
    game.Backend.ClickMenu("N7");
    EXPECT_EQ(game.Form->MissionFileName, game.Dir.File("tair.mis"));
}

TEST(MainMenus, ExternalFileDialogCancelChangesNothing)
{
    TGame game;
    game.Start();
    game.Frames(1);
    // A stale name is planted here so that the recorded request can show it was emptied before the
    // dialog opened. Without it the field might be empty just because nothing had set it yet.
    game.Form->OpenDialog.FileName = "old";
    game.Backend.DialogsDev.OpenAnswers.push_back("");
    game.Backend.ClickMenu("N10");
    ASSERT_EQ(game.Backend.DialogsDev.OpenRequests.size(), 1u);
    EXPECT_EQ(game.Backend.DialogsDev.OpenRequests[0].FileName, "") << "cleared before the dialog";
    // The index counts from 1 in the dialog's filter, where *.mis stands before *.msr. Opening a
    // mission therefore asks for 1, and the script item N18 asks for 2.
    EXPECT_EQ(game.Backend.DialogsDev.OpenRequests[0].FilterIndex, 1);
    EXPECT_EQ(game.Form->MissionFileName, game.Dir.File("tair.mis"));
    // The 1 is the single frame run before the click. The count going on from there, and not from
    // a new beginning, is the sign that the briefing was left as it was.
    EXPECT_EQ(game.Form->SceneFrame, 1) << "no new briefing";
}

TEST(MainMenus, CompilingAScriptWritesTheMisBesideItAndSaysSo)
{
    TGame game;
    // Compiling a script needs mission one in the game folder, even when the script names no
    // mission; CompileWithoutMissionOneIsReportedOnce shows the failure that follows when it is
    // absent.
    game.Dir.Save("1.mis", *SmallMission("one"));
    fs::create_directories(game.Dir.Path / "scripts");
    // The script lies in a subfolder so that the test can tell "beside the script" from "in the
    // game folder". With both in one place a wrong target folder would go unnoticed.
    const std::string script = game.Dir.File("scripts/test.msr");
    WriteAll(script, "[GENERAL]\r\nMAPNAME=My mission\r\n");
    game.Start();
    game.Frames(1);
    game.Backend.DialogsDev.OpenAnswers.push_back(script);
    game.Backend.ClickMenu("N18");
    EXPECT_EQ(game.Backend.DialogsDev.OpenRequests.back().FilterIndex, 2);
    const std::string target = game.Dir.File("scripts/test.mis");
    ASSERT_TRUE(fs::exists(target));
    // The script sets one value only, but what is written is a complete mission that LoadMission
    // accepts further down, not just the part the script mentions.
    EXPECT_EQ(fs::file_size(target), 399796u);
    ASSERT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u);
    EXPECT_EQ(game.Backend.DialogsDev.MessageBoxes[0],
              Sjis(u8"オリジナルミッションを") + target + Sjis(u8"として作成しました。") + "\r\n" +
                  Sjis(u8"（スクリプトの文字コード: CP932）"));
    EXPECT_EQ(game.Form->MissionFileName, game.Dir.File("tair.mis")) << "the scene and file stay";
    EXPECT_EQ(game.Form->Scene, scBriefing);
    MissionRecord record;
    ASSERT_TRUE(LoadMission(target, record, nullptr));
    // The briefing text is stored scrambled, so it has to be unscrambled in the loaded record
    // before BlockText can read it. The rfind with position 0 can match at the very start only,
    // which makes it a test for a prefix.
    UnscrambleText(record.BriefingText);
    EXPECT_EQ(BlockText(record.BriefingText).rfind("My mission", 0), 0u);
}

TEST(MainMenus, AFailedSaveIsReportedAndNoSuccessShown)
{
    TGame game;
    game.Dir.Save("1.mis", *SmallMission("one"));
    game.Start();
    game.Frames(1);
    fs::create_directories(game.Dir.Path / "x.mis" / "inside");   // the target cannot be replaced
    const std::string script = game.Dir.File("x.msr");
    WriteAll(script, "[GENERAL]\r\nMAPNAME=My mission\r\n");
    game.Backend.DialogsDev.OpenAnswers.push_back(script);
    game.Backend.ClickMenu("N18");
    ASSERT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u);
    // The success message begins with this phrase, so its absence from the one box shown proves
    // that the box reports the failure. The error log must name the target as well.
    EXPECT_EQ(game.Backend.DialogsDev.MessageBoxes[0].find(Sjis(u8"オリジナルミッションを")), std::string::npos);
    ASSERT_EQ(game.ErrorLines().size(), 1u);
    EXPECT_NE(game.ErrorLines()[0].find("x.mis"), std::string::npos) << game.ErrorLines()[0];
}

// mended: the menu compiled a missing script or a mission file into an empty mission and said it succeeded.
TEST(MainMenus, CompilingWhatIsNoScriptSaysWhyAndWritesNothing)
{
    TGame game;
    game.Dir.Save("1.mis", *SmallMission("one"));
    game.Dir.Save("3.mis", *SmallMission("three"));
    const std::string mission = game.Dir.File("3.mis");
    // Replacing the extension of 3.mis gives 3.mis again, so source and target are the same file.
    // A compile that went ahead would overwrite the player's mission; the bytes are kept here to
    // compare them at the end.
    const std::string before = ReadAll(mission);
    game.Start();
    game.Frames(1);
    struct Case { std::string script, messagePart; };
    for (const Case& c : {Case{game.Dir.File("typo.msr"), Sjis(u8"が見つかりません")},
                          Case{mission, Sjis(u8"ミッションスクリプトそのもの")}}) {
        // The boxes are cleared in each round, so that a size of 1 speaks of the current case
        // alone. The error log is not cleared, which is why it holds two lines after the loop, one
        // for each case.
        game.Backend.DialogsDev.MessageBoxes.clear();
        game.Backend.DialogsDev.OpenAnswers.push_back(c.script);
        game.Backend.ClickMenu("N18");
        ASSERT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u) << c.script;
        EXPECT_NE(game.Backend.DialogsDev.MessageBoxes[0].find(c.messagePart), std::string::npos)
            << Cp932ToUtf8(game.Backend.DialogsDev.MessageBoxes[0]);
        EXPECT_EQ(game.Backend.DialogsDev.MessageBoxes[0].find(Sjis(u8"オリジナルミッションを")), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(game.Dir.File("typo.mis")));
    EXPECT_EQ(ReadAll(mission), before);
    EXPECT_EQ(game.ErrorLines().size(), 2u);
}

TEST(MainMenus, CompileWithoutMissionOneIsReportedOnce)
{
    TGame game;
    game.Start();
    game.Frames(1);
    // The script itself exists, so mission one is the only thing absent. The box must carry the
    // same text as a failed load of 1.mis, and the game must run on.
    WriteAll(game.Dir.File("a.msr"), "[GENERAL]\r\n");
    game.Backend.DialogsDev.OpenAnswers.push_back(game.Dir.File("a.msr"));
    game.Backend.ClickMenu("N18");
    ASSERT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u);
    EXPECT_EQ(game.Backend.DialogsDev.MessageBoxes[0], LoadFailureMessage(game.Dir.File("1.mis")));
    EXPECT_FALSE(fs::exists(game.Dir.File("a.mis")));
    EXPECT_FALSE(game.Backend.Terminated());
    EXPECT_EQ(game.ErrorLines().size(), 1u);
}

TEST(MainMenus, TargetPathReplacesTheExtension)
{
    struct Case { const char* script; const char* want; };
    // Only what follows the last dot of the file name is replaced: x.tar.msr keeps its .tar, and
    // the dot in the folder a.b does not count. A name that is all extension, such as .msr,
    // becomes .mis, whereas std::filesystem would see no extension there and append one.
    for (auto c : {Case{"/a/test.msr", "/a/test.mis"}, Case{"/a/test", "/a/test.mis"},
                   Case{"/a.b/test", "/a.b/test.mis"}, Case{"/a/x.tar.msr", "/a/x.tar.mis"},
                   Case{"/a/T.MSR", "/a/T.mis"}, Case{"/a/.msr", "/a/.mis"}})
        EXPECT_EQ(MissionTargetPath(c.script), c.want) << c.script;
    // The second byte of 表 is a backslash; it is no folder separator.
    EXPECT_EQ(MissionTargetPath(Sjis(u8"/a/x.表")), "/a/x.mis");
    // Here the double-byte character belongs to the name and not to the extension, so both its
    // bytes must come through unchanged.
    EXPECT_EQ(MissionTargetPath(Sjis(u8"/a/表.msr")), Sjis(u8"/a/表.mis"));
}

TEST(MainMenus, ScoreRecordWithoutALogSaysSoAndCreatesNothing)
{
    TGame game;
    game.Start();
    ASSERT_FALSE(fs::exists(game.Dir.File("scores.log")));
    game.Backend.ClickMenu("N16");
    TFormWindow& w = game.Form->ScoreWindow;
    EXPECT_TRUE(w.Visible);
    EXPECT_FALSE(fs::exists(game.Dir.File("scores.log")));
    ASSERT_NE(w.Find("NoScore"), nullptr);
    EXPECT_NE(w.Find("NoScore")->Caption.find(Sjis(u8"まだ記録されていません")), std::string::npos);
    EXPECT_FALSE(w.Find("OpenInEditor")->Enabled);
    // The button is clicked although it is disabled, to show that the click has no effect, and not
    // just that the button is marked so.
    w.Click("OpenInEditor");
    EXPECT_TRUE(game.Backend.ShellDev.OpenedFiles.empty());
    w.Close();

    // From here on a log exists. The menu item is chosen again so that the window is opened anew
    // with the file present; the button that did nothing before must now open it and leave its
    // bytes alone.
    WriteAll(game.Dir.File("scores.log"), "line\r\n");
    game.Backend.ClickMenu("N16");
    game.Form->ScoreWindow.Click("OpenInEditor");
    ASSERT_EQ(game.Backend.ShellDev.OpenedFiles.size(), 1u);
    EXPECT_EQ(game.Backend.ShellDev.OpenedFiles[0], game.Dir.File("scores.log"));
    EXPECT_EQ(ReadAll(game.Dir.File("scores.log")), "line\r\n") << "an existing log is left alone";
    EXPECT_TRUE(game.Backend.DialogsDev.MessageBoxes.empty());

    // An opener that fails: the player is told where the file is.
    game.Backend.ShellDev.OpenerWorks = false;
    game.Form->ScoreWindow.Click("OpenInEditor");
    ASSERT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u);
    EXPECT_NE(game.Backend.DialogsDev.MessageBoxes[0].find(game.Dir.File("scores.log")), std::string::npos);
}

TEST(MainMenus, WebPageFromTheSettingsOnlyHttp)
{
    struct Case { const char* ini; const char* opened; };
    // An empty line in the settings leads to the default page, and an http address is opened as
    // given. Any other scheme opens nothing at all: there is no fall back to the default, and the
    // file address must not reach OpenedFiles either.
    for (auto c : {Case{"", "https://movrak.example.org/"}, Case{"WEB_URL=http://example.com/x", "http://example.com/x"},
                   Case{"WEB_URL=file:///etc/passwd", nullptr}, Case{"WEB_URL=javascript:alert(1)", nullptr}}) {
        TGame game;
        WriteAll(game.Dir.File("movrak.ini"), std::string("[GAME]\r\n") + c.ini + "\r\n");
        game.Start();
        game.Backend.ClickMenu("WEB2");
        if (c.opened) {
            ASSERT_EQ(game.Backend.ShellDev.OpenedURLs.size(), 1u) << c.ini;
            EXPECT_EQ(game.Backend.ShellDev.OpenedURLs[0], c.opened);
        } else {
            EXPECT_TRUE(game.Backend.ShellDev.OpenedURLs.empty()) << c.ini;
        }
        EXPECT_TRUE(game.Backend.ShellDev.OpenedFiles.empty());
    }
}

TEST(MainMenus, MusicButtonPlaysTheChosenFileAndRemembersIt)
{
    TGame game;
    WriteAll(game.Dir.File("song.ogg"), "OggS");
    game.Start();
    game.Frames(1);
    game.Backend.DialogsDev.OpenAnswers.push_back(game.Dir.File("song.ogg"));
    game.Backend.ClickButton(game.Form->PanelModel.Open);
    ASSERT_EQ(game.Backend.DialogsDev.OpenRequests.size(), 1u);
    EXPECT_EQ(game.Backend.DialogsDev.OpenRequests[0].Filter, Sjis(u8"音楽ファイル|*.ogg;*.mp3;*.flac;*.wav"));
    EXPECT_EQ(game.Backend.MusicDev.Playing, game.Dir.File("song.ogg"));
    EXPECT_EQ(IniReadString(game.Dir.File("movrak.ini"), "GAME", "BGM", ""), game.Dir.File("song.ogg"));
    // Music and missions are chosen through dialogs with different filters. If the music filter
    // were left in OpenDialog, the filter indexes 1 and 2 used by N10 and N18 would no longer mean
    // missions and scripts.
    EXPECT_EQ(game.Form->OpenDialog.Filter, Sjis(u8"雲翼記ミッションファイル|*.mis|雲翼記ミッションスクリプト|*.msr"))
        << "the mission dialog keeps its filter";
    game.Close();
    // The backend outlives Close and Start, so Playing would still hold the song from the first
    // run. It is emptied so that the last check can only be met by the second start playing the
    // remembered file.
    game.Backend.MusicDev.Playing.clear();
    game.Start();
    EXPECT_EQ(game.Backend.MusicDev.Playing, game.Dir.File("song.ogg")) << "again at the next start";
}

TEST(MainMenus, AFileThatCannotBePlayedChangesNothing)
{
    TGame game;
    WriteAll(game.Dir.File("notes.txt"), "x");
    game.Start();
    game.Backend.DialogsDev.OpenAnswers.push_back(game.Dir.File("notes.txt"));
    game.Backend.ClickButton(game.Form->PanelModel.Open);
    EXPECT_EQ(game.Backend.MusicDev.Playing, "");
    ASSERT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u);
    EXPECT_NE(game.Backend.DialogsDev.MessageBoxes[0].find("notes.txt"), std::string::npos);
    // The default "none" comes back only if the key is absent, so this also rules out that an
    // empty BGM was written.
    EXPECT_EQ(IniReadString(game.Dir.File("movrak.ini"), "GAME", "BGM", "none"), "none");
}

TEST(MainMenus, GroundOptionExitAndDifficultyItems)
{
    TGame game;
    game.Start();
    // The ground option starts out checked, so the first click must clear it and the second set it
    // again; a handler that only cleared the mark would fail at the second.
    game.Backend.ClickMenu("OptionDrawBgd");
    EXPECT_FALSE(game.Form->OptionDrawBgd->Checked);
    game.Backend.ClickMenu("OptionDrawBgd");
    EXPECT_TRUE(game.Form->OptionDrawBgd->Checked);
    game.Backend.ClickMenu("diff_normal");
    EXPECT_EQ(game.Form->Difficulty, 1);
    EXPECT_TRUE(game.Form->DiffItems[1]->Checked);
    EXPECT_FALSE(game.Form->DiffItems[0]->Checked);
    // Leaving is only a request to the window at this point, which is what the test looks at; the
    // game is not closed here.
    game.Backend.ClickMenu("EXit1");
    EXPECT_TRUE(game.Backend.WindowDev.CloseRequested);
}

}  // namespace
