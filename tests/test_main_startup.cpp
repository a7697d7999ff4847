// Start-up, settings, the debris images, the window caption, the display mode and the error log.
#include "support/GameWorld.h"

#include <clocale>
#include <cstdlib>
#include <functional>

#include "DDUtls/DDUtls.h"
#include "platform/ImageArchive.h"

namespace {

// Without a settings file the stored difficulty counts as 0, which replaces the mark on item 1
// that the constructor sets. Closing the form then writes the file.
TEST(MainStartup, NoSettingsFileMarksEasyAndWritesTheDifficultyAtExit)
{
    TGame game;
    ASSERT_FALSE(fs::exists(game.Dir.File("movrak.ini")));
    game.Start();
    TMainForm& form = *game.Form;
    EXPECT_EQ(form.Difficulty, 0);
    EXPECT_TRUE(form.DiffItems[0]->Checked);
    EXPECT_FALSE(form.DiffItems[1]->Checked);
    EXPECT_FALSE(form.DiffItems[2]->Checked);
    EXPECT_EQ(form.Scene, scStart);
    EXPECT_EQ(form.MissionFileName, game.Dir.File("tair.mis"));
    EXPECT_TRUE(game.Backend.WindowDev.CursorHidden);
    EXPECT_TRUE(game.ErrorLines().empty());
    game.Close();
    const std::string ini = game.Dir.File("movrak.ini");
    ASSERT_TRUE(fs::exists(ini));
    // The default "none" tells a missing key apart from a stored 0.
    EXPECT_EQ(IniReadString(ini, "GAME", "DIFFICULTY", "none"), "0");
}

TEST(MainStartup, ChosenDifficultySurvivesARestart)
{
    TGame game;
    game.Start();
    game.Backend.ClickMenu("diff_real");
    EXPECT_EQ(game.Form->Difficulty, 2);
    EXPECT_TRUE(game.Form->DiffItems[2]->Checked);
    EXPECT_FALSE(game.Form->DiffItems[0]->Checked);
    game.Close();
    // The game folder is the same as before Close, so the ini file written there is what brings
    // the 2 back.
    game.Start();
    EXPECT_EQ(game.Form->Difficulty, 2);
    EXPECT_TRUE(game.Form->DiffItems[2]->Checked);
    EXPECT_FALSE(game.Form->DiffItems[1]->Checked);
}

// The form is only constructed here and FormCreate is not called, which shows the state before
// movrak.ini is read: item 1 marked and the short caption.
TEST(MainStartup, NormalIsMarkedUntilTheSettingsAreRead)
{
    THeadlessBackend backend(fs::temp_directory_path().string());
    TMainForm form(backend);
    EXPECT_TRUE(form.DiffItems[1]->Checked);
    EXPECT_FALSE(form.DiffItems[0]->Checked);
    EXPECT_EQ(backend.WindowDev.Caption(), Sjis(u8"雲翼記"));
}

TEST(MainStartup, StoredDifficultyOutsideTheRangeIsClamped)
{
    struct Case { const char* stored; int want; };
    // Too large becomes 2 and negative becomes 0. "0x2" is read as hexadecimal, and text that is
    // no number falls back to 0. The value also picks the entry of DiffItems to mark, so it has to
    // stay within 0 to 2.
    for (auto c : {Case{"0", 0}, Case{"1", 1}, Case{"2", 2}, Case{"5", 2}, Case{"-1", 0}, Case{"0x2", 2},
                   Case{"abc", 0}}) {
        TGame game;
        WriteAll(game.Dir.File("movrak.ini"), std::string("[GAME]\r\nDIFFICULTY=") + c.stored + "\r\n");
        game.Start();
        EXPECT_EQ(game.Form->Difficulty, c.want) << c.stored;
        EXPECT_TRUE(game.Form->DiffItems[c.want]->Checked) << c.stored;
    }
}

TEST(MainStartup, CaptionFollowsActivation)
{
    TGame game;
    // Built by hand and not through Start, so that the caption can be read between construction,
    // FormCreate and activation.
    game.Form = std::make_unique<TMainForm>(game.Backend);
    game.Backend.Attach(*game.Form);
    EXPECT_EQ(game.Backend.WindowDev.Caption(), Sjis(u8"雲翼記"));
    game.Form->FormCreate();
    game.Backend.SetActive(true);
    const std::string title = Sjis(u8"雲翼記 「モヴラク作戦」 Ver2.11");
    EXPECT_EQ(game.Backend.WindowDev.Caption(), title);
    game.Backend.SetActive(false);
    // The suffix is added to the full title and disappears again on activation; it must not pile
    // up over several changes.
    EXPECT_EQ(game.Backend.WindowDev.Caption(), title + Sjis(u8" [停止中]"));
    EXPECT_EQ(game.Frames(3), 0) << "no frame runs while the application is inactive";
    game.Backend.SetActive(true);
    EXPECT_EQ(game.Backend.WindowDev.Caption(), title);
    EXPECT_EQ(game.Frames(1), 1);
    // The pause does not change the caption.
    game.Backend.KeyDown('P');
    EXPECT_EQ(game.Backend.WindowDev.Caption(), title);
}

// The start-up steps run in a fixed order, img.dat before mapimg.dat, and an error ends the
// sequence. The first archive is therefore loaded, while no scene is started.
TEST(MainStartup, MissingArchiveEndsStartUpAtThatStepAndIsLogged)
{
    TGame game;
    fs::remove(game.Dir.File("mapimg.dat"));
    game.Start();
    EXPECT_EQ(game.Form->Scene, scNone) << "the steps after the failing one are not done";
    EXPECT_GT(game.Form->ImageList.Count(), 0) << "img.dat was loaded before";
    const auto lines = game.ErrorLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("mapimg.dat"), std::string::npos) << lines[0];
    EXPECT_TRUE(game.Backend.DisplayDev.Initialized()) << "the window still opens";
}

// An error during start-up goes to the log at once, but its message box waits for FormShown,
// because there is no window to show it over before that.
TEST(MainStartup, FailedStartUpIsToldOnceTheWindowShows)
{
    struct Case {
        const char* what;
        // Runs after TGame has set up its folder and before Start reads it.
        std::function<void(const TGameDir&)> damage;
        const char* named;
    };
    for (const Case& c : {Case{"damaged img.dat", [](const TGameDir& d) { fs::resize_file(d.File("img.dat"), 1000); }, "img.dat"},
                          Case{"no mapimg.dat", [](const TGameDir& d) { fs::remove(d.File("mapimg.dat")); }, "mapimg.dat"}}) {
        TGame game;
        c.damage(game.Dir);
        game.Start();
        EXPECT_TRUE(game.Backend.DialogsDev.MessageBoxes.empty()) << c.what << ": nothing before the window shows";
        game.Form->FormShown();
        ASSERT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u) << c.what;
        const std::string& box = game.Backend.DialogsDev.MessageBoxes[0];
        EXPECT_NE(box.find(c.named), std::string::npos) << c.what << ": " << box;
        ASSERT_EQ(game.ErrorLines().size(), 1u) << c.what;
        // The log line is the text of the box with the time added, so the box is searched for
        // within the line and not the other way round.
        EXPECT_NE(game.ErrorLines()[0].find(box), std::string::npos) << c.what << ": the log says the same";
        // FormShown may come again, so the kept message has to be dropped once it has been told.
        game.Form->FormShown();
        EXPECT_EQ(game.Backend.DialogsDev.MessageBoxes.size(), 1u) << c.what << ": told once";
    }
    TGame good;
    good.Start();
    good.Form->FormShown();
    EXPECT_TRUE(good.Backend.DialogsDev.MessageBoxes.empty()) << "a good start-up says nothing";
}

// An archive with the named images, each w x h, with a pattern size of pw x ph (0 = none).
void WriteArchive(const std::string& path, const std::vector<TArchiveImage>& images)
{
    TImageArchive archive;
    // A grey ramp, with entry i being (i, i, i), fills the whole palette.
    for (int i = 0; i < 256; ++i) archive.Palette.Entries[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    archive.Images = images;
    WriteImageArchive(path, archive);
}

// Every pixel has index 3 and the transparent index is 7, so nothing in the picture is
// see-through. The 7 serves as a mark that can be found again in images made from this one.
TArchiveImage Picture(const std::string& name, int w, int h, int pw = 0, int ph = 0)
{
    TArchiveImage image;
    image.Name = name;
    image.Width = w;
    image.Height = h;
    image.PatternWidth = pw;
    image.PatternHeight = ph;
    image.Transparent = true;
    image.TransparentColor = 7;
    image.Pixels.assign(static_cast<size_t>(w * h), 3);
    return image;
}

// mended: a picture missing from img.dat ("Explosion") failed every blast, every frame; start-up
// now names the missing picture and ends there, as the archive's other errors do.
TEST(MainStartup, APictureTheSpritesNeedMissingFromTheArchiveEndsStartUp)
{
    // Reads the archive of the built game, so the names below are tested against the real set of
    // pictures. Each round writes a copy with one picture taken out.
    const TImageArchive full = ReadImageArchive(std::string(MOVRAK_GAME_DIR) + "/img.dat");
    for (const std::string missing : {"Explosion", "spitfire_JIB", "M3_hou"}) {
        TGame game;
        TImageArchive archive = full;
        std::erase_if(archive.Images, [&](const TArchiveImage& image) { return image.Name == missing; });
        // Makes sure that exactly one picture went. A name spelt differently from the archive's,
        // or present twice, stops the test here. It also shows that spitfire_JIB is stored in the
        // archive, unlike the _JIB images that start-up makes itself.
        ASSERT_EQ(archive.Images.size() + 1, full.Images.size()) << missing;
        WriteImageArchive(game.Dir.File("img.dat"), archive);
        game.Start();
        // Scene 0 means no scene was started; a complete start-up ends in scene 1, as checked
        // below.
        EXPECT_EQ(game.Form->Scene, 0) << missing;
        EXPECT_EQ(game.ErrorLines(), (std::vector<std::string>{game.Dir.File("img.dat") + Sjis(u8" に画像「") + missing +
                                                               Sjis(u8"」がありません。") + " (2026/12/18 12:00:00)"}));
    }
    TGame whole;   // the archive the build makes holds them all
    whole.Start();
    EXPECT_TRUE(whole.ErrorLines().empty());
    EXPECT_EQ(whole.Form->Scene, 1);
}

// The names are compared exactly: "bottle" and "Fletcher" get a debris image, while "fletcher" and
// "DAM" do not. The pattern sizes of the debris are random, so the test repeats the random numbers
// from the same seed and works out the sizes again.
TEST(MainStartup, DebrisImagesForExactlyTheThreeNames)
{
    std::set<int> widths, heights;
    // Forty seeds are enough for each of the three results of Random(3) to turn up, which the two
    // sets confirm at the end.
    for (uint32_t tick = 1000; tick < 1040; ++tick) {
        TGame game;
        WriteArchive(game.Dir.File("img.dat"),
                     {Picture("fletcher", 64, 48), Picture("bottle", 64, 48), Picture("DAM", 64, 48),
                      Picture("Fletcher", 300, 112, 300, 56), Picture("other", 10, 10)});
        WriteArchive(game.Dir.File("mapimg.dat"), {Picture("movrak1", 300, 305)});
        // Start seeds the generator from the clock, so the tick has to be set first.
        game.Backend.ClockDev.Now = tick;
        game.Start();
        TImageList& images = game.Form->ImageList;
        // Five pictures from img.dat plus two debris images. The new ones are appended in the
        // order of their sources, so they have the indices 5 and 6.
        ASSERT_EQ(images.Count(), 7);
        const TPictureItem& bottle = images.Item(5);
        const TPictureItem& fletcher = images.Item(6);
        EXPECT_EQ(bottle.Name, "bottle_JIB");
        EXPECT_EQ(fletcher.Name, "Fletcher_JIB");
        // A lookup that ignores case returns the image made from "Fletcher", even though the plain
        // "fletcher" comes first in the archive.
        EXPECT_EQ(images.TryFind("fletcher_JIB"), &fletcher) << "lookup ignores case; only one was made";
        EXPECT_EQ(images.TryFind("DAM_JIB"), nullptr);
        EXPECT_TRUE(bottle.Transparent);
        EXPECT_EQ(bottle.TransparentColor, 7);
        EXPECT_EQ(bottle.Picture.Width(), 64);
        EXPECT_EQ(fletcher.Picture.Height(), 112);
        // R1 then R2 for each image in archive order, from the clock's seed.
        SetRandSeed(tick);
        // The declarators are evaluated from left to right, so r1 and r2 belong to the bottle and
        // r3 and r4 to the Fletcher.
        const int r1 = Random(3), r2 = Random(3), r3 = Random(3), r4 = Random(3);
        // The bottle has no pattern size, so its whole 64 x 48 is divided. With r1 from 0 to 2 the
        // width is 64/3 = 21, 64/4 = 16 or 64/5 = 12. The height is 48/5 = 9, 48/6 = 8 or 48/7 =
        // 6.
        EXPECT_EQ(bottle.PatternWidth, 64 / (3 + r1));
        EXPECT_EQ(bottle.PatternHeight, 48 / (5 + r2));
        EXPECT_EQ(fletcher.PatternWidth, 300 / (3 + r3));
        // From 56 the results are 11, 9 or 8. Dividing the full height of 112 would give 22, 18 or
        // 16.
        EXPECT_EQ(fletcher.PatternHeight, 56 / (5 + r4)) << "the frame size, not the whole picture";
        widths.insert(bottle.PatternWidth);
        heights.insert(bottle.PatternHeight);
    }
    EXPECT_EQ(widths, (std::set<int>{21, 16, 12}));
    EXPECT_EQ(heights, (std::set<int>{9, 8, 6}));
}

TEST(MainStartup, PaletteAndHudColours)
{
    TGame game;
    game.Start();
    TMainForm& form = *game.Form;
    EXPECT_EQ(form.DXDraw.CurrentPalette(), form.ImageList.Palette());
    EXPECT_EQ(form.DXDraw.DefaultPalette(), form.ImageList.Palette());
    const TPalette& pal = form.DXDraw.CurrentPalette();
    // The HUD colours are indices into the palette of img.dat, and the entries must match exactly.
    // An archive whose palette lacks one of these pure colours fails here.
    EXPECT_EQ(pal.Entries[form.ColorWhite], (TPaletteEntry{255, 255, 255, 0}));
    EXPECT_EQ(pal.Entries[form.ColorYellow], (TPaletteEntry{255, 255, 0, 0}));
    EXPECT_EQ(pal.Entries[form.ColorAqua], (TPaletteEntry{0, 255, 255, 0}));
}

TEST(MainStartup, ErrorLogAppendsInOrderAndKeepsEarlierLines)
{
    TGame game;
    WriteAll(game.Dir.File("ERRORS.LOG"), "earlier line\r\n");
    game.Start();
    game.Form->LogException("first");
    game.Form->LogException(Sjis(u8"二つ目"));
    const auto lines = game.ErrorLines();
    // One line from before and the two logged here: a good start-up adds none of its own.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_EQ(lines[1], "first (2026/12/18 12:00:00)");
    EXPECT_EQ(lines[2], Sjis(u8"二つ目") + " (2026/12/18 12:00:00)");
    // The line end belongs to the entry, so the next one starts on a line of its own.
    EXPECT_EQ(ReadAll(game.Dir.File("ERRORS.LOG")).back(), '\n');
}

// mended: each line rewrote the whole log; now the earlier bytes are never touched, whatever they are.
TEST(MainStartup, ErrorLogLinesAreAppendedAndEarlierBytesStayAsTheyWere)
{
    TGame game;
    // The zero byte is appended as a character, because inside the literal it would end the
    // string. The text stops in the middle of a line, without a line end.
    const std::string earlier = std::string("lf line\nodd \x80\xFF bytes\r\n") + '\0' + "cut sh";
    WriteAll(game.Dir.File("ERRORS.LOG"), earlier);
    game.Start();
    // Two control bytes and a text longer than a log line may be, so both the escaping and the
    // cutting are exercised.
    game.Form->LogException("bad file: \x01\x02" + std::string(700, 'x'));
    const std::string all = ReadAll(game.Dir.File("ERRORS.LOG"));
    ASSERT_EQ(all.substr(0, earlier.size()), earlier);
    const std::string added = all.substr(earlier.size());
    ASSERT_EQ(added.substr(0, 2), "\r\n");   // the line cut short is ended first
    const std::string line = added.substr(2);
    // The limit of 512 bytes covers the whole line, including the time and the line end.
    EXPECT_LE(line.size(), 512u);
    // Control bytes appear as readable escapes, four characters for each byte. rfind with position
    // 0 checks the start of the line only.
    EXPECT_EQ(line.rfind("bad file: \\x01\\x02xxx", 0), 0u) << line;
    // The first line break is the one at the very end, so the entry is a single line.
    EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2);
    // The tail has 27 bytes: 4 for the dots and the space, 21 for the time in brackets and 2 for
    // the line end. The message is cut to make room, so the time is kept even for a text that is
    // too long.
    EXPECT_EQ(line.substr(line.size() - 27), "... (2026/12/18 12:00:00)\r\n");
}

// mended: a locale of another character set (EUC-JP) wrote its own bytes into the CP932 logs.
TEST(MainStartup, DateAndTimeOfAnyLocaleAreWrittenInCp932)
{
    // A Japanese EUC-JP locale of our own, built from the system's locale sources.
    const TTempDir folder("movrak_locales");
    const fs::path& locales = folder.Path();
    const std::string build = "localedef -i ja_JP -f EUC-JP " + (locales / "ja_JP.EUC-JP").string() + " >/dev/null 2>&1";
    // Without the tool or its sources there is nothing to test with. Skipping here is harmless, as
    // neither the environment nor the locale has been changed yet.
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef or the ja_JP locale sources are missing";
    const char* oldPath = std::getenv("LOCPATH");
    // Copied because the pointer from getenv may no longer be valid after setenv. Later oldPath is
    // only compared with null.
    const std::string restorePath = oldPath ? oldPath : "";
    ::setenv("LOCPATH", locales.string().c_str(), 1);
    // setlocale returns a buffer that the next call may overwrite, so the name is copied before
    // the locale is changed.
    const std::string oldLocale = std::setlocale(LC_TIME, nullptr);
    const bool set = std::setlocale(LC_TIME, "ja_JP.EUC-JP") != nullptr;

    TGame game;
    game.Start();
    // The text is taken while the locale is in force, but a failure is not reported yet.
    const std::string text = set ? game.Form->DateTimeText() : "";
    std::setlocale(LC_TIME, oldLocale.c_str());
    if (oldPath) ::setenv("LOCPATH", restorePath.c_str(), 1);
    else ::unsetenv("LOCPATH");
    // Asserted only after the locale and LOCPATH are restored: ASSERT leaves the function, and the
    // tests after this one would otherwise run with the changed settings.
    ASSERT_TRUE(set);
    // The locale's short date and long time, as CP932 text.
    EXPECT_EQ(text, Sjis(u8"2026年12月18日 12時00分00秒")) << Cp932ToUtf8(text);
}

// The test clock stands at 12:00:00, so hour 0 makes it exactly midnight and only the date is
// written. One second later the full time is back.
TEST(MainStartup, AtMidnightTheTimeIsLeftOut)
{
    TGame game;
    game.Start();
    game.Backend.ClockDev.FixedTime.tm_hour = 0;
    game.Form->LogException("midnight");
    game.Backend.ClockDev.FixedTime.tm_sec = 1;
    game.Form->LogException("later");
    const auto lines = game.ErrorLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "midnight (2026/12/18)");
    EXPECT_EQ(lines[1], "later (2026/12/18 00:00:01)");
}

// A call for the mode already in force must not initialise the surface again. The counters show
// this for the window at the start and for the second full-screen call, which leaves the count at
// one more than before.
TEST(MainStartup, SetFullScreenInTheStateInForceDoesNothing)
{
    TGame game;
    game.Start();
    THeadlessDisplay& display = game.Backend.DisplayDev;
    const int inits = display.Initializations, finals = display.Finalizations;
    game.Form->SetFullScreen(false);
    EXPECT_EQ(display.Initializations, inits);
    EXPECT_EQ(display.Finalizations, finals);
    // The border is Single until the first change of mode. Coming back from full screen makes it
    // Sizeable, so the window does not return to quite the state it started in.
    EXPECT_EQ(game.Backend.WindowDev.Border(), TWindow::TBorder::Single);

    game.Form->SetFullScreen(true);
    EXPECT_TRUE(display.IsFullScreenNow());
    EXPECT_EQ(game.Backend.WindowDev.Border(), TWindow::TBorder::None);
    // The window's placement is saved on the way into full screen and restored on the way out,
    // once each.
    EXPECT_EQ(game.Backend.WindowDev.PlacementSaves, 1);
    EXPECT_FALSE(game.Form->MainMenu1.Visible);
    game.Form->SetFullScreen(true);
    EXPECT_EQ(display.Initializations, inits + 1);
    game.Form->SetFullScreen(false);
    EXPECT_FALSE(display.IsFullScreenNow());
    EXPECT_EQ(game.Backend.WindowDev.Border(), TWindow::TBorder::Sizeable) << "sizeable after full screen";
    EXPECT_EQ(game.Backend.WindowDev.PlacementRestores, 1);
    EXPECT_TRUE(game.Form->MainMenu1.Visible);
    EXPECT_TRUE(game.Form->DXTimer.Enabled()) << "initialising starts the frames again";
}

TEST(MainStartup, FormCloseStopsTheTimerAndFreesTheSchedule)
{
    TGame game;
    game.Start();
    EXPECT_TRUE(game.Form->DXTimer.Enabled());
    // Called directly instead of through game.Close, so that the form can still be looked at
    // afterwards.
    game.Form->FormClose();
    EXPECT_FALSE(game.Form->DXTimer.Enabled());
    EXPECT_EQ(game.Form->Advents.AdventList, nullptr);
}

TEST(MainStartup, HelpTextLines)
{
    // Converted to UTF-8 so that the lines can be compared with the literals of this source.
    const std::string text = Cp932ToUtf8(TMainForm::HelpText());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // The rest after the last line break is a line too. The text must not end with a break, or the
    // last line would be empty and not the rule.
    lines.push_back(text.substr(start));
    // Guards the indices below, which go up to 16 from the front and 7 back from the end, with at
    // least one line between the two rules.
    ASSERT_GT(lines.size(), 24u);
    const std::string d12 = "・・・・・・・・・・・・", d10 = "・・・・・・・・・・";
    EXPECT_EQ(lines[0], "　　★操作キー概略（詳しくはヘルプをご覧下さい）★");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "　←又は→キー" + d12 + "左又は右旋回");
    EXPECT_EQ(lines[3], "　↑又は↓" + d12 + "推進力アップ又はダウン");
    EXPECT_EQ(lines[4], "　スペースキー" + d12 + "前方機関銃発射");
    EXPECT_EQ(lines[5], "　\"V\"キー" + d12 + "ロケット弾発射");
    EXPECT_EQ(lines[6], "　\"B\"キー" + d12 + "爆弾投下");
    EXPECT_EQ(lines[7], "  \"C\"キー" + d12 + "急上昇（回避行動）");
    EXPECT_EQ(lines[8], "  \"F\"キー" + d10 + "僚機呼び寄せ/散開(いる場合)");
    EXPECT_EQ(lines[9], "  \"M\"キー" + d12 + "広域マップ表示切替");
    EXPECT_EQ(lines[10], "  \"ESC\"キー" + d12 + "作戦中止");
    EXPECT_EQ(lines[11], "  \"PAUSE\"キー" + d12 + "ゲーム一時停止");
    EXPECT_EQ(lines[12], "  \"CTRL+Q\"キー" + d12 + "ゲーム緊急終了");
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], "DirectInputに対応したジョイスティックやゲームパッドな");
    EXPECT_EQ(lines[15], "どもご利用になれます。");
    const std::string rule(46, '-');
    EXPECT_EQ(lines[16], rule);
    // From here on the lines are counted from the end, because the block between the rules has no
    // fixed length.
    const size_t n = lines.size();
    EXPECT_EQ(lines[n - 1], rule);
    EXPECT_EQ(lines[n - 2], "");
    EXPECT_EQ(lines[n - 3], "　　雲翼記　「モヴラク作戦」　Ver2.11");
    EXPECT_EQ(lines[n - 4], "");
    EXPECT_EQ(lines[n - 5], "　　　　　　　　★バージョン情報★");
    EXPECT_EQ(lines[n - 6], "");
    EXPECT_EQ(lines[n - 7], rule);
    EXPECT_GT(n - 7, 17u) << "a contact block between the rules";
}

// All of these values come from the constructor; FormCreate is not called.
TEST(MainStartup, PanelModel)
{
    THeadlessBackend backend(fs::temp_directory_path().string());
    TMainForm form(backend);
    EXPECT_TRUE(form.PanelModel.Visible);
    EXPECT_EQ(form.PanelModel.SpeedButton1.Caption, Sjis(u8"作戦発動"));
    EXPECT_EQ(form.PanelModel.SpeedButton1.Hint, Sjis(u8"ゲームを開始します"));
    EXPECT_EQ(form.PanelModel.SpeedButton1.Place.Left, 192);
    EXPECT_EQ(form.PanelModel.SpeedButton1.Place.Width(), 449);
    EXPECT_EQ(form.PanelModel.Open.Caption, Sjis(u8"CDプレーヤを開く"));
    EXPECT_EQ(form.PanelModel.Open.Hint, Sjis(u8"お好みのBGMでプレイできます"));
    EXPECT_EQ(form.PanelModel.Open.Place.Height(), 33);
    EXPECT_EQ(form.PanelModel.MsgMemoText, TMainForm::HelpText());
    // The filter alternates between a description and its pattern, separated by bars.
    EXPECT_EQ(form.OpenDialog.Filter, Sjis(u8"雲翼記ミッションファイル|*.mis|雲翼記ミッションスクリプト|*.msr"));
}

TEST(MainStartup, AnInstalledGameWritesToTheUserFolderEvenWhereItsFolderIsWritable)
{
    TGame game;
    // Set before Start, so that the settings and the log both go by it from the beginning.
    game.Backend.UserDataOnly = true;   // the back end of a game in PREFIX/share/movrak
    game.Start();
    game.Form->LogException("x");
    // movrak.ini is written on closing, so the game has to be closed before its files are looked
    // for.
    game.Close();
    // The folder and the name are joined with a plain +, so UserDataDir must end with a separator.
    EXPECT_TRUE(fs::exists(game.Backend.UserDataDir() + "movrak.ini"));
    EXPECT_TRUE(fs::exists(game.Backend.UserDataDir() + "ERRORS.LOG"));
    EXPECT_FALSE(fs::exists(game.Dir.File("movrak.ini")));
    EXPECT_FALSE(fs::exists(game.Dir.File("ERRORS.LOG")));
}

TEST(MainStartup, WrittenFilesGoToTheUserFolderWhenTheGameFolderIsReadOnly)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TGame game;
    // Done only after TGame has filled the folder. Creating a file needs write permission on the
    // folder itself, so this is enough to send the writes elsewhere.
    fs::permissions(game.Dir.Path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    game.Start();
    game.Form->LogException("x");
    game.Close();
    // Put back before the checks, as the files in a folder without write permission could not be
    // removed when the test is over.
    fs::permissions(game.Dir.Path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(fs::exists(game.Backend.UserDataDir() + "movrak.ini"));
    EXPECT_TRUE(fs::exists(game.Backend.UserDataDir() + "ERRORS.LOG"));
    EXPECT_FALSE(fs::exists(game.Dir.File("movrak.ini")));
}

}  // namespace
