// The error and warning messages in the player's language: composed from a template and its
// pieces, the template translated and then filled, the pieces (file names, bad bytes) kept as they
// are; the originals byte for byte in Japanese play; a damaged translation shows the original.
#include "support/GameWorld.h"

#include <functional>

#include "IniUnit/IniUnit.h"
#include "Level/Compiler.h"
#include "Replay/ReplayFile.h"
#include "platform/ImageArchive.h"
#include "platform/Message.h"
#include "platform/Translation.h"
#include "platform/WaveList.h"

namespace {

constexpr int kSixSeconds = 6000 / 16 + 2;   // frames until a count-down has passed 6000 ms

std::string U(const char8_t* utf8) { return Sjis(utf8); }

// A line of ERRORS.LOG without its date and time.
std::string WithoutTime(const std::string& line)
{
    const size_t open = line.rfind(" (");
    return open == std::string::npos ? line : line.substr(0, open);
}

TEST(Messages, TheOriginalIsTheTemplateFilledAsWritten)
{
    const TMessage m = MessageOf(u8"%1 の %2 行目: %3", {"a.msr", "12", MessageOf(u8"[%1] は知らない節です。", {"X"})});
    EXPECT_EQ(m.Original(), U(u8"a.msr の 12 行目: [X] は知らない節です。"));
    // A piece is never read as a template, and a mark without its piece stays.
    EXPECT_EQ(MessageOf(u8"%1 と %2", {"%2"}).Original(), U(u8"%2 と %2"));
    EXPECT_EQ(MessageOf(u8"%s に %d 件", {"x", "3"}).Original(), U(u8"x に 3 件"));
    EXPECT_EQ(TMessage("%1 100%").Original(), "%1 100%");
    EXPECT_EQ(EGameError(MessageOf(u8"画像 '%1' が見つかりません", {"boat"})).what(), U(u8"画像 'boat' が見つかりません"));
}

TEST(Messages, PlaceholderMarksKeepNumbersInAnyOrderAndPrintfMarksInOrder)
{
    EXPECT_EQ(PlaceholderMarks("%1 of %2"), PlaceholderMarks("%2 then %1"));
    EXPECT_EQ(PlaceholderMarks("[%1] twice [%1]"), PlaceholderMarks("[%1] once"));
    EXPECT_NE(PlaceholderMarks("%1 and %2"), PlaceholderMarks("%1 only"));
    EXPECT_NE(PlaceholderMarks("%1"), PlaceholderMarks("%1 %2"));
    EXPECT_EQ(PlaceholderMarks("%s then %d"), PlaceholderMarks("first %s, then %d"));
    EXPECT_NE(PlaceholderMarks("%s then %d"), PlaceholderMarks("%d before %s"));
    EXPECT_NE(PlaceholderMarks("%s"), PlaceholderMarks("%s %s"));
    EXPECT_EQ(PlaceholderMarks("100% sure"), PlaceholderMarks("quite sure"));
}

// "A damaged or missing translation never shows an empty text": a template whose translation has
// other placeholders (it would fill the wrong pieces or leave a mark) shows its original instead.
TEST(Messages, ADamagedTranslationOfATemplateShowsTheOriginal)
{
    static const TCatalogueEntry entries[] = {
        {u8"%1 の %2 行目", u8"line %2 of %1"},            // reordered: sound
        {u8"%1 と %2", u8"%1 only"},                       // a piece lost
        {u8"%1 だけ", u8"%1 and %2"},                      // a mark that nothing fills
        {u8"%s に %d 件", u8"%d items in %s"},              // printf marks out of order
        {u8"%s から %d 件", u8"%s: %d items"},              // printf marks in order: sound
        {u8"空", u8""},                                   // empty
        {u8"[%1] は知らない節です。", u8"[%1] is unknown."},
    };
    const auto table = CatalogueTable(entries, std::size(entries));
    TTranslation language;
    language.UseTable(&table);
    const struct {
        TMessage Message;
        std::string Shown;
    } cases[] = {
        {MessageOf(u8"%1 の %2 行目", {"a.msr", "7"}), "line 7 of a.msr"},
        {MessageOf(u8"%1 と %2", {"A", "B"}), U(u8"A と B")},
        {MessageOf(u8"%1 だけ", {"A"}), U(u8"A だけ")},
        {MessageOf(u8"%s に %d 件", {"x", "3"}), U(u8"x に 3 件")},
        {MessageOf(u8"%s から %d 件", {"x", "3"}), "x: 3 items"},
        {MessageOf(u8"空"), U(u8"空")},
        // A piece that is a message of its own is shown in the language too; a verbatim one never.
        {MessageOf(u8"%1 の %2 行目", {"a.msr", MessageOf(u8"[%1] は知らない節です。", {"Z"})}), "line [Z] is unknown. of a.msr"},
        {MessageOf(u8"%1 の %2 行目", {U(u8"%1 と %2"), "1"}), "line 1 of " + U(u8"%1 と %2")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(language.ShownMessage(c.Message), c.Shown) << Cp932ToUtf8(c.Message.Original());
        EXPECT_FALSE(language.ShownMessage(c.Message).empty());
    }
    EXPECT_EQ(table.count(U(u8"%1 と %2")), 0u);
    EXPECT_EQ(table.count(U(u8"空")), 0u);
    // Japanese play: every message is its original.
    language.UseTable(nullptr);
    for (const auto& c : cases) EXPECT_EQ(language.ShownMessage(c.Message), c.Message.Original());
}

TEST(Messages, TheCompiledCatalogueHoldsEveryTemplateWithItsMarks)
{
    for (const auto& [original, translated] : EnglishTable())
        EXPECT_EQ(PlaceholderMarks(original), PlaceholderMarks(translated)) << Cp932ToUtf8(original);
    EXPECT_EQ(EnglishTable().count(U(u8"%1 行目: %2")), 1u);
}

// Errors raised below the form, shown through the lookup: English under en, the original under ja.
TEST(Messages, LowerLayersErrorsInBothLanguages)
{
    TTempDir dir("movrak-messages");
    const std::string missingScript = dir.File(U(u8"見本.msr"));   // the name's bytes are kept
    const std::string junk = dir.File("junk.mvr");
    WriteAll(junk, "not a replay at all");
    fs::create_directories(dir.Path() / "settings.ini" / "inside");   // cannot be replaced
    const struct {
        const char* What;
        std::function<void()> Raise;
        std::string Japanese, English;
    } cases[] = {
        {"missing script", [&] { MissionRecord r; CompileMissionScript(missingScript, r, nullptr); },
         U(u8"ミッションスクリプト ") + missingScript + U(u8" が見つかりません。"),
         "The mission script " + missingScript + " was not found."},
        {"picture not found", [] { TImageList list; list.Find("boat"); },
         U(u8"画像 'boat' が見つかりません"), "Picture 'boat' not found"},
        {"sound not found", [] { RaiseMissingWave("horn"); }, U(u8"Wave 'horn' が見つかりません"), "Wave 'horn' not found"},
        {"settings write", [&] { IniWriteString(dir.File("settings.ini"), "GAME", "X", "1"); },
         dir.File("settings.ini") + U(u8" に書き込めません"), dir.File("settings.ini") + " cannot be written"},
        {"picture archive", [&] { ReadImageArchive(dir.File("none.dat")); },
         dir.File("none.dat") + U(u8" を開けません"), dir.File("none.dat") + " cannot be opened"},
        {"damaged replay", [&] { LoadReplay(junk); },
         U(u8"リプレイファイル '") + junk + U(u8"' を読めません: リプレイファイルではありません"),
         "The replay file '" + junk + "' cannot be read: it is no replay file"},
    };
    TTranslation english, japanese;
    english.SetLanguage("en");
    japanese.SetLanguage("ja");
    for (const auto& c : cases) {
        try {
            c.Raise();
            ADD_FAILURE() << c.What << ": no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.Japanese) << c.What;
            EXPECT_EQ(japanese.ShownError(e), c.Japanese) << c.What;
            EXPECT_EQ(english.ShownError(e), c.English) << c.What << ": " << Cp932ToUtf8(english.ShownError(e));
        }
    }
}

// What the player reads in the game's message boxes and in ERRORS.LOG, in each language.
TEST(Messages, ThePlayersErrorPathsInBothLanguages)
{
    struct TSeen {
        std::string Box;        // the last message box, or ""
        std::string LogLine;    // the last ERRORS.LOG line without its time, or ""
    };
    const struct {
        const char* What;
        std::function<void(TGame&)> Before;   // before start-up
        std::function<void(TGame&)> Run;      // after it
        std::function<std::string(const TGame&)> Japanese, English;
        bool InTheLog;
    } cases[] = {
        {"a script with a bad UTF-8 line",
         [](TGame& g) { g.Dir.Save("1.mis", *SmallMission("one")); },
         [](TGame& g) {
             WriteAll(g.Dir.File("bad.msr"), "\xEF\xBB\xBF[GENERAL]\r\nMAPNAME=x\r\nDESC=\xE3\x81\r\n");
             g.Backend.DialogsDev.OpenAnswers.push_back(g.Dir.File("bad.msr"));
             g.Backend.ClickMenu("N18");
         },
         [](const TGame& g) { return g.Dir.File("bad.msr") + U(u8" の 3 行目は UTF-8 として正しくありません（先頭に UTF-8 の印があります）。"); },
         [](const TGame& g) { return "Line 3 of " + g.Dir.File("bad.msr") + " is not valid UTF-8 (the file begins with the UTF-8 mark)."; },
         true},
        {"a script's warnings with their lines",
         [](TGame& g) { g.Dir.Save("1.mis", *SmallMission("one")); },
         [](TGame& g) {
             WriteAll(g.Dir.File("w.msr"), "[UNIT0]\r\nKIND=M3\r\n[GENERAL]\r\nCOLOUR=1\r\n[UNIT0]\r\nKIND=C47\r\n");
             g.Backend.DialogsDev.OpenAnswers.push_back(g.Dir.File("w.msr"));
             g.Backend.ClickMenu("N18");
         },
         [](const TGame& g) {
             return U(u8"オリジナルミッションを") + g.Dir.File("w.mis") + U(u8"として作成しました。") + "\r\n" +
                    U(u8"（スクリプトの文字コード: CP932）") + "\r\n" +
                    U(u8"4 行目: [GENERAL] のキー COLOUR は知らないキーです。読まれません。") + "\r\n" +
                    U(u8"5 行目: [UNIT0] は2つ目の同じ名前の節です。最初の [UNIT0] だけが読まれます。");
         },
         [](const TGame& g) {
             const auto& t = EnglishTable();
             return t.at(U(u8"オリジナルミッションを")) + g.Dir.File("w.mis") + t.at(U(u8"として作成しました。")) +
                    "\r\n(script character set: CP932)\r\n"
                    "Line 4: The key COLOUR in [GENERAL] is an unknown key. It is not read.\r\n"
                    "Line 5: [UNIT0] is a second section of that name. Only the first [UNIT0] is read.";
         },
         false},
        {"a missing script",
         [](TGame& g) { g.Dir.Save("1.mis", *SmallMission("one")); },
         [](TGame& g) {
             g.Backend.DialogsDev.OpenAnswers.push_back(g.Dir.File(U(u8"見本.msr")));
             g.Backend.ClickMenu("N18");
         },
         [](const TGame& g) { return U(u8"ミッションスクリプト ") + g.Dir.File(U(u8"見本.msr")) + U(u8" が見つかりません。"); },
         [](const TGame& g) { return "The mission script " + g.Dir.File(U(u8"見本.msr")) + " was not found."; },
         true},
        {"a damaged mission",
         [](TGame& g) { WriteAll(g.Dir.File("short.mis"), std::string(399795, 'x')); },
         [](TGame& g) {
             g.Backend.DialogsDev.OpenAnswers.push_back(g.Dir.File("short.mis"));
             g.Backend.ClickMenu("N10");
         },
         [](const TGame& g) { return LoadFailureMessage(g.Dir.File("short.mis")); },
         [](const TGame& g) {
             return g.Dir.File("short.mis") + " has the wrong file format. This version cannot read this file. If there is "
                                              "an msr file, build the mis file again. See the help for more.";
         },
         false},
        {"a picture missing at start-up",
         [](TGame& g) {
             TImageArchive archive = ReadImageArchive(std::string(MOVRAK_GAME_DIR) + "/img.dat");
             std::erase_if(archive.Images, [](const TArchiveImage& image) { return image.Name == "Explosion"; });
             WriteImageArchive(g.Dir.File("img.dat"), archive);
         },
         [](TGame& g) { g.Form->FormShown(); },   // the box once the window shows
         [](const TGame& g) { return g.Dir.File("img.dat") + U(u8" に画像「Explosion」がありません。"); },
         [](const TGame& g) { return g.Dir.File("img.dat") + " has no picture \"Explosion\"."; },
         true},
        {"the settings cannot be written",
         [](TGame& g) { fs::create_directories(g.Dir.Path / "movrak.ini" / "inside"); },
         [](TGame& g) { g.Form->FormDestroy(); },
         [](const TGame& g) { return g.Dir.File("movrak.ini") + U(u8" に書き込めません"); },
         [](const TGame& g) { return g.Dir.File("movrak.ini") + " cannot be written"; },
         true},
        {"the score log cannot be written",
         [](TGame& g) { fs::create_directories(g.Dir.Path / "scores.log"); },
         [](TGame& g) {
             g.StartMission();
             g.Frames(kSixSeconds + 2);
         },
         [](const TGame& g) { return g.Dir.File("scores.log") + U(u8" に書き込めません"); },
         [](const TGame& g) { return g.Dir.File("scores.log") + " cannot be written"; },
         true},
        {"a damaged replay",
         [](TGame& g) { WriteAll(g.Dir.File("junk.mvr"), "MVRPLAY\x1a"); },
         [](TGame& g) { g.Form->PlayReplayFile(g.Dir.File("junk.mvr")); },
         [](const TGame& g) { return U(u8"リプレイファイル '") + g.Dir.File("junk.mvr") + U(u8"' を読めません: リプレイファイルではありません"); },
         [](const TGame& g) { return "The replay file '" + g.Dir.File("junk.mvr") + "' cannot be read: it is no replay file"; },
         false},
    };
    for (const auto& c : cases) {
        for (const char* language : {"ja", "en"}) {
            TGame game;
            game.Backend.LocaleChoice = language;   // a first run: the locale's language
            c.Before(game);
            game.Start();
            if (game.Form->Scene == scStart) game.Frames(1);
            c.Run(game);
            TSeen seen;
            if (!game.Backend.DialogsDev.MessageBoxes.empty()) seen.Box = game.Backend.DialogsDev.MessageBoxes.back();
            if (!game.ErrorLines().empty()) seen.LogLine = WithoutTime(game.ErrorLines().back());
            const std::string want = std::string(language) == "en" ? c.English(game) : c.Japanese(game);
            const std::string& got = c.InTheLog ? seen.LogLine : seen.Box;
            EXPECT_EQ(got, want) << c.What << " (" << language << "): " << Cp932ToUtf8(got);
            // What the player reads in a box goes to the log in the same words.
            if (c.InTheLog && !seen.Box.empty()) EXPECT_EQ(seen.Box, want) << c.What << " (" << language << ")";
        }
    }
}

}  // namespace
