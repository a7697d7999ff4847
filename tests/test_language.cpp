// The player's language: the locale's choice, the setting kept and read back, the catalogue's
// lookups, and a change taking effect at once in the menus, the briefing and its picture.
#include "support/GameWorld.h"

#include <optional>

#include "IniUnit/IniUnit.h"
#include "Main/Options.h"
#include "platform/ImageArchive.h"
#include "platform/Translation.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlBrowser.h"

// Follows the player's language from a locale name or the ini file into the options, then into the
// translation object, and from there to the menus, windows, briefing and game picture. The texts
// stay in their CP932 originals and are looked up when shown, so most checks pass a stored text
// through the translation and compare the result. Some tests drive the translation alone; others
// start a whole game and change the option. kEnglishCatalogueSize is the count that the table in
// the program is held to.
extern const size_t kEnglishCatalogueSize;

namespace {

TEST(Language, LocaleNamesGiveTheirLanguage)
{
    // Only the language part decides: territory, charset and modifier change nothing. The neutral
    // names and the empty one give Japanese, and a language other than Japanese gives English, so
    // "de_DE" reads as "en".
    const struct {
        const char* Locale;
        const char* Language;
    } cases[] = {
        {"", "ja"},          {"C", "ja"},          {"POSIX", "ja"},          {"C.UTF-8", "ja"},
        {"ja_JP.UTF-8", "ja"}, {"ja", "ja"},       {"en_US.UTF-8", "en"},    {"en", "en"},
        {"de_DE", "en"},     {"fr_FR@euro", "en"}, {"zh_CN.GB18030", "en"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocaleLanguage(c.Locale), c.Language) << c.Locale;
}

// LC_ALL before LC_MESSAGES before LANG, an empty one skipped, as the C library reads them.
TEST(Language, TheEnvironmentsLocaleInItsOrder)
{
    const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
    // The environment belongs to the whole process and outlives this test, so the old values are
    // kept. They are copied into strings because a later setenv may invalidate what getenv
    // returned, and nullopt keeps "not set" apart from "set but empty".
    for (const char* n : names) saved.push_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
    // A null means the variable is unset. In the last row LC_ALL is "C", which is not empty and so
    // ends the search: the result is "ja" although both other variables say English.
    const struct {
        const char* All;
        const char* Messages;
        const char* Lang;
        const char* Language;
    } cases[] = {
        {nullptr, nullptr, nullptr, "ja"},          {nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", "ja"}, {"de_DE", "ja_JP.UTF-8", "C", "en"},
        {"", "", "fr_FR", "en"},                     {"C", "en_GB", "en_GB", "ja"},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.All, c.Messages, c.Lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) setenv(names[i], values[i], 1);
            else unsetenv(names[i]);
        }
        EXPECT_EQ(EnvironmentLanguage(), c.Language)
            << (c.All ? c.All : "-") << " / " << (c.Messages ? c.Messages : "-") << " / " << (c.Lang ? c.Lang : "-");
    }
    // This must run even after a mismatch, which is why the loop above uses EXPECT; an ASSERT
    // there would return with the environment still changed.
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
        else unsetenv(names[i]);
    }
}

TEST(Language, KeptInTheOptionsAndABadValueMeansTheLocalesChoice)
{
    TGameDir dir;
    const std::string ini = dir.File("movrak.ini");
    EXPECT_EQ(ReadOptions(ini, "ja").Language, "ja") << "first run, Japanese locale";
    // The second read uses the same missing file with another default. It gives "en" only if the
    // first read did not store its own "ja".
    EXPECT_EQ(ReadOptions(ini, "en").Language, "en") << "first run, another locale";

    TGameOptions o;
    o.Language = "en";
    WriteOptions(ini, o);
    EXPECT_EQ(IniReadString(ini, "OPTIONS", "LANGUAGE", ""), "en");
    EXPECT_EQ(ReadOptions(ini, "ja"), o) << "the choice wins over the locale";
    o.Language = "ja";
    WriteOptions(ini, o);
    EXPECT_EQ(ReadOptions(ini, "en").Language, "ja");

    // The stored code must match exactly, so another case, a longer word or an empty value is
    // refused. Each one is read with both defaults, because a single read could not tell the
    // locale's choice from a fixed fallback.
    for (const char* bad : {"fr", "EN", "", " english"}) {
        IniWriteString(ini, "OPTIONS", "LANGUAGE", bad);
        EXPECT_EQ(ReadOptions(ini, "en").Language, "en") << bad;
        EXPECT_EQ(ReadOptions(ini, "ja").Language, "ja") << bad;
    }
}

TEST(Language, TextsShowTranslatedOrAsWrittenNeverEmpty)
{
    TTranslation t;
    // The table's keys are CP932 bytes, so the UTF-8 literals have to be converted before a lookup
    // can find them.
    const std::string shotDown = Sjis(u8"撃墜されてしまった。");
    const std::string unknown = Sjis(u8"ユーザーのミッションの文");
    EXPECT_EQ(t.Shown(shotDown), shotDown) << "Japanese until a language is set";
    t.SetLanguage("en");
    EXPECT_EQ(t.Shown(shotDown), "You have been shot down.");
    EXPECT_EQ(t.Shown(unknown), unknown) << "a text without a translation shows as written";
    EXPECT_EQ(t.Shown(""), "");
    // A block is looked up line by line; a label keeps its id.
    const std::string block = Sjis(u8"任務：\r\n") + unknown + "\r\n" + Sjis(u8"敵情：");
    // The outer lines have entries and the middle one has none. One unknown line must not stop the
    // others from being translated, and the CR LF breaks stay as they were.
    EXPECT_EQ(t.ShownLines(block), "Orders:\r\n" + unknown + "\r\nEnemy situation:");
    EXPECT_EQ(t.ShownLines(Sjis(u8"設定##Options")), "Settings##Options");
    // Taken before the change, so that the last check can see the number move. Only a difference
    // is asked for, not a certain step.
    const uint32_t generation = t.Generation();
    t.SetLanguage("xx");
    EXPECT_EQ(t.Language(), "ja") << "an unknown code reads as Japanese";
    EXPECT_EQ(t.Shown(shotDown), shotDown);
    EXPECT_NE(t.Generation(), generation);
}

TEST(Language, EveryEntryOfTheCatalogueIsCarriedAndHoldsAText)
{
    // Each entry compiled from the catalogue, none lost in the conversion to the game's CP932.
    EXPECT_EQ(EnglishTable().size(), kEnglishCatalogueSize);
    for (const auto& [original, translated] : EnglishTable()) {
        EXPECT_FALSE(translated.empty()) << Cp932ToUtf8(original);
        // The translation goes to UTF-8 and back and must return as the same bytes, which a
        // character without a proper CP932 form would not. The cast changes only the pointer type,
        // from char to the char8_t that Sjis takes.
        EXPECT_EQ(Sjis(reinterpret_cast<const char8_t*>(Cp932ToUtf8(translated).c_str())), translated);
    }
}

// The briefing of mission 1 (the game's own file) open in the program.
struct TBriefingGame {
    TGame Game;
    TBriefingGame()
    {
        Game.Start();
        Game.Frames(1);
        // The dialog's answer is queued before the click, because the menu item asks for the file
        // while the click is being handled.
        Game.Backend.DialogsDev.OpenAnswers.push_back(std::string(MOVRAK_GAME_DIR) + "/1.mis");
        Game.Backend.ClickMenu("N10");
    }
    // Captions and memo are held untranslated, so they pass through the backend's translation as
    // they would for display. ShownLines serves a one-line caption and a whole block alike, and
    // UTF-8 makes the result comparable with plain literals.
    std::string Shown(const std::string& text) const { return Cp932ToUtf8(Game.Backend.Translation.ShownLines(text)); }
};

TEST(Language, AChangeInTheOptionsWindowShowsAtOnceInTheMenusAndTheBriefing)
{
    TBriefingGame b;
    TGame& game = b.Game;
    ASSERT_EQ(game.Form->Scene, scBriefing);
    ASSERT_TRUE(game.Form->PanelModel.Visible);
    // A copy, not a reference, since the picture is painted anew later. It serves twice: the
    // English picture must differ from it, and the one after the return to Japanese must equal it
    // byte for byte.
    const std::vector<uint8_t> japanesePicture = game.Form->PanelModel.PaintBoxPicture.Data();
    const int pictureVersion = game.Form->PanelModel.PaintBoxVersion;
    EXPECT_EQ(b.Shown(game.Form->MainMenu1.FindItem("MenuFile")->Caption), Cp932ToUtf8(Sjis(u8"ゲーム")));

    // Opened before the language changes, so the test covers a window that is already on screen.
    game.Form->OpenHelpWindow();
    ASSERT_TRUE(game.Backend.ClickMenu("OptionSettings"));
    TFormWindow& w = game.Form->OptionsWindow;
    // Item 1 of the list is English and item 0, chosen at the end, is Japanese.
    w.Choose("Language", 1);
    // Looked up only after the choice: the window's controls are made again, so a pointer taken
    // earlier could be left dangling.
    const TControl* goal = game.Form->HelpWindow.Find("Goal");
    ASSERT_NE(goal, nullptr);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(Cp932ToUtf8(goal->Caption).rfind("Fly the Hayabusa", 0), 0u) << "the open help window is made again";
    EXPECT_EQ(game.Form->Options.Language, "en");
    EXPECT_EQ(IniReadString(game.Dir.File("movrak.ini"), "OPTIONS", "LANGUAGE", ""), "en");
    EXPECT_EQ(game.Form->Scene, scBriefing) << "the briefing stays open";

    const struct {
        const char* Item;
        const char* Shown;
    } menus[] = {
        {"MenuFile", "Game"}, {"N7", "Training: dogfight"}, {"Load1", "1. Block the Movrak South Road"},
        {"N1", "Options"},   {"diff_real", "Real mode"},    {"OptionSettings", "Settings..."},
    };
    for (const auto& m : menus) EXPECT_EQ(b.Shown(game.Form->MainMenu1.FindItem(m.Item)->Caption), m.Shown) << m.Item;
    EXPECT_EQ(b.Shown(game.Form->PanelModel.SpeedButton1.Caption), "Take off");
    EXPECT_EQ(b.Shown(w.Caption), "Settings");
    EXPECT_EQ(b.Shown(w.Find("WindowScale")->Items[1]), "1280x960 (2x)") << "a text made with a number";

    const std::string memo = b.Shown(game.Form->PanelModel.MissionMemoText);
    EXPECT_EQ(memo.rfind("1. Block the Movrak South Road\r\n", 0), 0u) << memo;
    EXPECT_NE(memo.find("Orders:"), std::string::npos);
    // One byte of 0x80 or more would mean that a line stayed Japanese. The loop variable is
    // unsigned because a signed char would make such bytes negative and let them pass.
    for (unsigned char c : memo) ASSERT_LT(c, 0x80) << memo;
    EXPECT_NE(game.Form->PanelModel.PaintBoxVersion, pictureVersion) << "the picture is drawn again";
    EXPECT_NE(game.Form->PanelModel.PaintBoxPicture.Data(), japanesePicture) << "its labels are English";

    w.Choose("Language", 0);
    EXPECT_EQ(b.Shown(game.Form->MainMenu1.FindItem("MenuFile")->Caption), Cp932ToUtf8(Sjis(u8"ゲーム")));
    EXPECT_EQ(game.Form->PanelModel.PaintBoxPicture.Data(), japanesePicture);
    // Read directly, without Shown, to look at the stored text and not at its translation.
    EXPECT_EQ(game.Form->PanelModel.MissionMemoText.find("Orders"), std::string::npos) << "the record is never changed";
}

TEST(Language, TheSettingIsTakenAtStartAndTheGamePictureTextsFollowIt)
{
    {
        TGame game;
        // Written before Start, which is when the setting is read.
        IniWriteString(game.Dir.File("movrak.ini"), "OPTIONS", "LANGUAGE", "en");
        game.Start();
        EXPECT_EQ(game.Backend.Translation.Language(), "en");
        // The message line and the end text are looked up where they are drawn.
        EXPECT_EQ(game.Form->ShownText(Sjis(u8"司令部：任務完了。ただちに帰還せよ。")), "HQ: Mission complete. Return to base at once.");
        EXPECT_EQ(game.Form->ShownText(Sjis(u8"任務成功！！")), "Mission accomplished!!");
        EXPECT_EQ(game.Form->ShownText(Sjis(u8"停止中")), "PAUSED");
    }
}

TEST(Language, TheWindowsFrontEndShowsTheLanguageInForceAtOnce)
{
    // The dummy drivers let SDL run without a display or sound device. They must be set before the
    // backend is built, since SDL reads them when it initialises.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TSdlBackend backend;
    TSdlGui& gui = backend.Gui();
    const std::string caption = Sjis(u8"設定");
    const std::string memo = Sjis(u8"任務：\r\n") + Sjis(u8"ユーザーの文");
    EXPECT_EQ(gui.Utf8Of(&caption, caption), Cp932ToUtf8(caption));
    backend.Translation.SetLanguage("en");
    // The same string at the same address as before the change: a conversion remembered from the
    // Japanese call must not be returned here.
    EXPECT_EQ(gui.Utf8Of(&caption, caption), "Settings") << "the same text, already converted, shows in English";
    const std::string& block = gui.Utf8Of(&memo, memo);
    EXPECT_EQ(block.rfind("Orders:", 0), 0u) << block;
    EXPECT_NE(block.find(Cp932ToUtf8(Sjis(u8"ユーザーの文"))), std::string::npos) << "a user's own text as written";
    backend.Translation.SetLanguage("ja");
    EXPECT_EQ(gui.Utf8Of(&caption, caption), Cp932ToUtf8(caption));
}

// The English texts drawn into the game picture fit their places there, measured with the game's
// own fonts: the message line and the end texts centred on 640 pixels, the pause mark from x 220,
// the HUD column left of the wide map.
TEST(Language, EnglishPictureTextsFitTheirPlaces)
{
    TGame game;
    game.Start();
    TSurface& canvas = game.Form->DXDraw.BackBuffer();
    const TFontSpec gothic{Sjis(u8"ＭＳ Ｐゴシック"), 12}, mincho{Sjis(u8"ＭＳ 明朝"), 20}, pause{Sjis(u8"ＭＳ Ｐゴシック"), 55};
    // A reference to the backend's own object, so lookups further down see the language that
    // ApplyLanguage sets after this line.
    const TTranslation& t = game.Backend.Translation;
    game.Form->Options.Language = "en";
    game.Form->ApplyLanguage();
    // With missing fonts the widths could all be 0, and every "fits" check below would pass
    // without measuring anything.
    ASSERT_GT(canvas.TextWidth("Mission failed", mincho), 0) << "the fonts are found";

    // Every message the headquarters, an instructor or a garrison sends, and the player's own.
    std::vector<std::string> messages;
    for (const auto& [original, translated] : EnglishTable())
        for (const char8_t* speaker : {u8"司令部：", u8"教官：", u8"守備隊：", u8"友軍機に"})
            if (original.rfind(Sjis(speaker), 0) == 0) messages.push_back(translated);
    // This message has no speaker in front, so the prefix search above does not collect it.
    messages.push_back(t.Shown(Sjis(u8"撃墜されてしまった。")));
    // Guards against prefixes that match nothing, which would leave the width loop with next to
    // nothing to check.
    ASSERT_GE(messages.size(), 15u);
    for (const std::string& m : messages) EXPECT_LE(canvas.TextWidth(m, gothic), 640) << m;

    // Room is the width left for the text: 640 for a centred one, and 640 - 220 = 420 for the
    // pause mark.
    const struct {
        const char8_t* Original;
        const TFontSpec* Font;
        int Room;
    } places[] = {
        {u8"任務成功！！", &mincho, 640}, {u8"任務失敗", &mincho, 640}, {u8"停止中", &pause, 420},
    };
    for (const auto& p : places) {
        const std::string& shown = t.Shown(Sjis(p.Original));
        EXPECT_LE(canvas.TextWidth(shown, *p.Font), p.Room) << shown;
    }
    // Measured as one joined line with a six-digit score. It starts at x 200, which leaves 440
    // pixels.
    const std::string bestLine = t.Shown(Sjis(u8"最高スコア：")) + "123456" + t.Shown(Sjis(u8"　新記録！"));
    EXPECT_LE(200 + canvas.TextWidth(bestLine, mincho), 640) << bestLine;
    // Both counts have two digits. The line starts at x 10 and must end by x 460, so it has 450
    // pixels.
    const std::string hudLine = t.Shown(Sjis(u8"爆弾: ")) + "14" + t.Shown(Sjis(u8" ロケット: ")) + "14";
    EXPECT_LE(10 + canvas.TextWidth(hudLine, gothic), 460) << hudLine;
}

// The briefing pictures have their place names drawn in: each has an English twin of the same size
// with the same marks, and English play shows it.
TEST(Language, EveryBriefingPictureHasAnEnglishTwinThatEnglishPlayShows)
{
    const TImageArchive archive = ReadImageArchive(std::string(MOVRAK_GAME_DIR) + "/mapimg.dat");
    // Returns a pointer into archive.Images, valid as long as the unchanged archive lives, or null
    // when no image has the name.
    auto find = [&](const std::string& name) -> const TArchiveImage* {
        for (const TArchiveImage& i : archive.Images)
            if (i.Name == name) return &i;
        return nullptr;
    };
    for (const char* name : {"movrak1", "brief_tair", "brief_tgnd", "brief_1", "brief_2", "brief_3", "brief_4", "brief_5"}) {
        const TArchiveImage* japanese = find(name);
        const TArchiveImage* english = find(std::string(name) + kEnglishTwin);
        ASSERT_NE(japanese, nullptr) << name;
        ASSERT_NE(english, nullptr) << name;
        EXPECT_EQ(english->Width, japanese->Width) << name;
        EXPECT_EQ(english->Height, japanese->Height) << name;
        EXPECT_NE(english->Pixels, japanese->Pixels) << name << ": its names are drawn in English";
    }

    TBriefingGame b;
    b.Game.Form->Options.Language = "en";
    b.Game.Form->ApplyLanguage();
    TSurface& shown = b.Game.Form->PanelModel.PaintBoxPicture;
    const TArchiveImage& twin = *find(std::string("brief_1") + kEnglishTwin);
    // With equal widths, one pixel offset means the same place in both buffers.
    ASSERT_EQ(shown.Width(), twin.Width);
    // The mission's labels are drawn on top; the bottom frame row is the twin's own.
    const size_t row = size_t(twin.Height - 1) * size_t(twin.Width);
    // row is the offset of the first pixel in the bottom row, so exactly one row is compared.
    EXPECT_TRUE(std::equal(twin.Pixels.begin() + row, twin.Pixels.end(), shown.Data().begin() + row));
    // Labels cover some pixels, so equality is counted and not demanded. For a picture of 100
    // pixels the bound is 90, and at least 91 would have to agree.
    size_t same = 0;
    for (size_t i = 0; i < twin.Pixels.size(); ++i) same += twin.Pixels[i] == shown.Data()[i];
    EXPECT_GT(same, twin.Pixels.size() * 9 / 10) << "the English twin is the picture shown";
}

}  // namespace

// The page's notices come from the program in the player's language, as one JSON object.
TEST(Language, ThePagesTextsFollowTheLanguage)
{
    TTranslation translation;
    translation.SetLanguage("ja");
    const std::string japanese = BrowserPageTextsJson(translation);
    translation.SetLanguage("en");
    const std::string english = BrowserPageTextsJson(translation);
    for (const std::string& json : {japanese, english}) {
        EXPECT_EQ(json.front(), '{');
        EXPECT_EQ(json.back(), '}');
        for (const char* key : {"\"no-storage\":", "\"save-full\":", "\"save-failed\":", "\"save-interrupted\":"})
            EXPECT_NE(json.find(key), std::string::npos) << key;
        EXPECT_EQ(json.find('\n'), std::string::npos);
    }
    // The page's JSON is UTF-8, so the literal is compared as it is, without Sjis.
    EXPECT_NE(japanese.find(reinterpret_cast<const char*>(u8"保存領域がいっぱい")), std::string::npos);
    EXPECT_NE(english.find("storage is full"), std::string::npos);
    EXPECT_NE(english.find("({0})"), std::string::npos) << "the detail's place is kept";
}
