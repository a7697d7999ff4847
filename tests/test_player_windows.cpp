// The help window, the score window and the scores on the end text.
#include "support/GameWorld.h"

#include "Main/ScoreLog.h"

namespace {

// Each caption ends in a newline, so a search for a text without a newline can only match within
// one control, not across two neighbours.
std::string AllText(TFormWindow& w)
{
    std::string all;
    for (const TControl& c : w.Controls) all += c.Caption + "\n";
    return all;
}

TEST(HelpWindow, ShowsThePlayersOwnBindings)
{
    TGame game;
    // Written before Start, so the settings are there from the first frame. Each entry replaces
    // one half of a line: KEY_BOMB changes the key of the bomb line and leaves its pad button,
    // PAD_WINGMEN changes the pad button of the wingmen line and leaves its key.
    WriteAll(game.Dir.File("movrak.ini"), "[OPTIONS]\r\nKEY_BOMB=N\r\nPAD_WINGMEN=6\r\n");
    game.Start();
    game.Frames(1);
    ASSERT_NE(game.Form->MainMenu1.FindShortCut(0x70, false), nullptr);
    ASSERT_TRUE(game.Backend.ClickMenu("HelpContents"));
    TFormWindow& w = game.Form->HelpWindow;
    ASSERT_TRUE(w.Visible);
    EXPECT_EQ(w.Find("Control_BOMB")->Caption, Sjis(u8"・爆弾投下：N　パッド: X"));
    EXPECT_EQ(w.Find("Control_WINGMEN")->Caption, Sjis(u8"・僚機呼び寄せ/散開：F　パッド: RB"));
    EXPECT_EQ(w.Find("Control_TURN_LEFT")->Caption, Sjis(u8"・左旋回：LEFT, H　パッド: スティック／十字キー"));
    for (const char* section : {"GoalHead", "HudHead", "WingmenHead", "MissionsHead", "FilesHead", "WritingHead"})
        EXPECT_NE(w.Find(section), nullptr) << section;
    EXPECT_NE(AllText(w).find(game.Dir.Str()), std::string::npos) << "where the files are";
    w.Click("CloseHelp");
    EXPECT_FALSE(w.Visible);
}

TEST(ScoreLog, LinesNewestFirstAndTheBestPerMission)
{
    TGame game;
    // Five lines go in and four entries come out, because the line without the score format is
    // skipped. The best score of 1.MIS, 7300, is neither its first nor its last entry, so taking
    // the oldest or the latest one would fail.
    WriteAll(game.Dir.File("scores.log"),
             "2026/12/01 10:00:00,1.MIS,5200\r\n"
             "not a score line\r\n"
             "2026/12/02 11:00:00,MINE.MIS,800\r\n"
             "2026/12/03 12:00:00,1.MIS,7300\r\n"
             "2026/12/04 13:00:00,1.MIS,6100\r\n");
    const auto entries = ReadScoreLog(game.Dir.File("scores.log"));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(BestScore(entries, "1.MIS"), 7300);
    // The log holds MINE.MIS, so the mission name is matched without regard to case.
    EXPECT_EQ(BestScore(entries, "mine.mis"), 800);
    // A mission without entries gives no value at all, which keeps it apart from one whose best
    // score is 0.
    EXPECT_EQ(BestScore(entries, "2.MIS"), std::nullopt);

    game.Start();
    game.Backend.ClickMenu("N16");
    const TControl* table = game.Form->ScoreWindow.Find("ScoreTable");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Rows.size(), 4u);
    // The log is in order of time and the table turns it round: row 0 is the last line of the file
    // with 6100, although 7300 is the better score. A mission file without a known title, as in
    // row 2, leaves the title column empty.
    EXPECT_EQ(table->Rows[0], (std::vector<std::string>{"2026/12/04 13:00:00", Sjis(u8"一、モヴラク南道封鎖"), "1.MIS", "6100"}));
    EXPECT_EQ(table->Rows[2], (std::vector<std::string>{"2026/12/02 11:00:00", "", "MINE.MIS", "800"}));
    EXPECT_EQ(table->Rows[3][0], "2026/12/01 10:00:00");
}

// The texts the end scene shows, in order.
std::vector<std::string> EndTexts(TGame& game)
{
    // The order is that of the engine's sprite list. The tests compare whole vectors, so a
    // missing, additional or moved text fails them.
    std::vector<std::string> texts;
    for (int32_t i = 0; i < game.Form->SpriteEngine.AllCount(); ++i)
        if (auto* moji = dynamic_cast<TMojiSprite*>(game.Form->SpriteEngine.Items(i))) texts.push_back(moji->Text);
    return texts;
}

TEST(EndText, ShowsTheScoreAndOnSuccessTheBestAndANewBest)
{
    // With no log, 0 is the best score and a new one. With 900 logged, 0 does not beat it, so the
    // best line stays without the mark. With SHOW_BEST_SCORE=0 the third text is left out
    // altogether.
    struct Case { const char* log; const char* options; std::vector<std::string> want; };
    // The small mission has no units: won at once with the start score of the easy difficulty, 0.
    const std::vector<Case> cases = {
        {"", "", {Sjis(u8"任務成功！！"), Sjis(u8"スコア：0"), Sjis(u8"最高スコア：0　新記録！")}},
        {"d,MINE.MIS,900\r\n", "", {Sjis(u8"任務成功！！"), Sjis(u8"スコア：0"), Sjis(u8"最高スコア：900")}},
        {"d,MINE.MIS,900\r\n", "SHOW_BEST_SCORE=0\r\n", {Sjis(u8"任務成功！！"), Sjis(u8"スコア：0")}},
    };
    for (const Case& c : cases) {
        TGame game;
        // An empty log text writes no file, so the first case runs without a scores.log rather
        // than with an empty one.
        if (*c.log) WriteAll(game.Dir.File("scores.log"), c.log);
        WriteAll(game.Dir.File("movrak.ini"), std::string("[OPTIONS]\r\n") + c.options);
        // Saved in small letters while the log says MINE.MIS, so the 900 is found only if case is
        // ignored here too.
        game.Dir.Save("mine.mis", *SmallMission("mine"));
        game.Start();
        game.StartMission("mine.mis");
        // The limit of 2000 frames lets a mission that is never won fail at the check below
        // instead of looping for ever.
        for (int i = 0; i < 2000 && game.Form->Scene != scSuccess; ++i) game.Frames(1);
        ASSERT_EQ(game.Form->Scene, 5);
        game.Frames(5);
        EXPECT_EQ(EndTexts(game), c.want) << c.log << c.options;
    }

    TGame game;
    game.Start();
    game.StartMission();
    ASSERT_EQ(game.Form->Scene, 4);
    // A score other than 0 shows that the text takes the current value. The exact comparison below
    // also proves that a failure shows no best score.
    game.Form->Score = 1234;
    game.Backend.KeyDown(27);   // abort: the failure scene
    game.Frames(5);
    ASSERT_EQ(game.Form->Scene, 6);
    EXPECT_EQ(EndTexts(game), (std::vector<std::string>{Sjis(u8"任務失敗"), Sjis(u8"スコア：1234")}));
}

}  // namespace

namespace {

TEST(Music, AFileWithAnyNameIsPlayedAndKeptBesideTheOriginalKey)
{
    TGame game;
    // The name holds characters that CP932 lacks. The cast passes on the plain UTF-8 bytes, since
    // a u8 literal has the type char8_t in C++20 and cannot be joined to a std::string.
    const std::string song = game.Dir.Str() + reinterpret_cast<const char*>(u8"café ♫.ogg");
    WriteAll(song, "OggS");
    WriteAll(game.Dir.File("plain.ogg"), "OggS");
    WriteAll(game.Dir.File("movrak.ini"), "[GAME]\r\nBGM=" + game.Dir.File("plain.ogg") + "\r\n");
    game.Start();
    EXPECT_EQ(game.Backend.MusicDev.Playing, game.Dir.File("plain.ogg"));
    // The answer has to be queued before the click, because the click opens the dialog that takes
    // it.
    game.Backend.DialogsDev.OpenAnswers.push_back(song);
    game.Backend.ClickButton(game.Form->PanelModel.Open);
    EXPECT_TRUE(game.Backend.DialogsDev.OpenRequests.back().AnyFileName);
    EXPECT_EQ(game.Backend.MusicDev.Playing, song);
    const std::string ini = game.Dir.File("movrak.ini");
    EXPECT_EQ(IniReadString(ini, "OPTIONS", "BGM_UTF8", ""), song);
    EXPECT_EQ(IniReadString(ini, "GAME", "BGM", ""), game.Dir.File("plain.ogg")) << "the original key stays";
    game.Close();

    TGame again;
    fs::copy_file(ini, again.Dir.File("movrak.ini"));
    WriteAll(again.Dir.File("plain.ogg"), "OggS");
    again.Start();
    // The copied file holds both names, plain.ogg in BGM and the song in BGM_UTF8, so this also
    // shows that the UTF-8 name goes before the original key.
    EXPECT_EQ(again.Backend.MusicDev.Playing, song) << "the next start plays it again";
    // A music file named in CP932 again: the original key, and no UTF-8 name left behind.
    again.Backend.DialogsDev.OpenAnswers.push_back(again.Dir.File("plain.ogg"));
    again.Backend.ClickButton(again.Form->PanelModel.Open);
    EXPECT_EQ(again.Backend.MusicDev.Playing, again.Dir.File("plain.ogg"));
    // The default is "x", so an empty result means that the key is there with an empty value, not
    // that it is missing.
    EXPECT_EQ(IniReadString(again.Dir.File("movrak.ini"), "OPTIONS", "BGM_UTF8", "x"), "");
}

}  // namespace

namespace {

// The picture the display showed after a few mission frames, with or without the outline.
TSurface HudPicture(bool outline, uint8_t& white, uint8_t& black)
{
    TGame game;
    WriteAll(game.Dir.File("movrak.ini"), std::string("[OPTIONS]\r\nTEXT_OUTLINE=") + (outline ? "1" : "0") + "\r\n");
    game.Start();
    game.StartMission();
    game.Frames(3);
    // Set by hand with age 0 just before the last frame, so the message line is in the picture
    // that is returned.
    game.Form->HQMessage = Sjis(u8"司令部：通信テスト");
    game.Form->HQMessageAge = 0;
    game.Frames(1);
    white = game.Form->ColorWhite;
    black = game.Form->ColorBlack;
    return game.Backend.DisplayDev.Presented;
}

TEST(TextOutline, ADarkOutlineBehindTheHudTextsOnlyWhenAskedFor)
{
    uint8_t white = 0, black = 0;
    const TSurface plain = HudPicture(false, white, black);
    // This call overwrites both colours. The plain picture is judged by them too, which needs the
    // same colour numbers in both runs.
    const TSurface outlined = HudPicture(true, white, black);
    ASSERT_EQ(plain.Data().size(), outlined.Data().size());
    int whitePlain = 0, whiteOutlined = 0, changed = 0, changedToOther = 0;
    for (size_t i = 0; i < plain.Data().size(); ++i) {
        whitePlain += plain.Data()[i] == white;
        whiteOutlined += outlined.Data()[i] == white;
        // The whole pictures are compared, so apart from the outline both runs must draw the same;
        // anything else that differed would count as a change.
        if (plain.Data()[i] != outlined.Data()[i]) {
            ++changed;
            if (outlined.Data()[i] != black) ++changedToOther;
        }
    }
    EXPECT_EQ(whiteOutlined, whitePlain) << "the texts themselves are the same";
    EXPECT_GT(changed, 200) << "an outline around the HUD texts, the sight and the message line";
    EXPECT_EQ(changedToOther, 0) << "only dark pixels are added";
}

}  // namespace

namespace {

TEST(WebItem, ABrowserThatCannotStartIsReported)
{
    TGame game;
    game.Start();
    // Makes the start of the browser fail. The menu click itself still counts as handled, and the
    // player gets exactly one message, which has to name the address.
    game.Backend.ShellDev.OpenerWorks = false;
    ASSERT_TRUE(game.Backend.ClickMenu("WEB2"));
    ASSERT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u);
    EXPECT_NE(game.Backend.DialogsDev.MessageBoxes[0].find("https://movrak.example.org/"), std::string::npos);
}

}  // namespace
