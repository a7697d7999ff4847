// The editor's own texts: the original in Japanese, the catalogue's entry in English, the id of a
// label the same in both.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "EditorTexts.h"
#include "platform/Cp932.h"

namespace {

// Checks how TEditorTexts turns a Japanese original into the text shown and into an id that joins
// that text and the original with ###. It is built on a TTranslation and looks there at each call,
// so one object serves across changes of language.
TEST(EditorTexts, ShownInTheLanguageWithTheOriginalAsTheId)
{
    // Table keys are in CP932 while the originals in the code are UTF-8; an unconverted key would
    // not be found and the Japanese would show.
    const std::unordered_map<std::string, std::string> table = {{Utf8ToCp932("経路"), "Route"}};
    struct TCase {
        bool English;
        const char* Original;
        std::string Shown, Id;
    };
    const TCase cases[] = {
        {false, "経路", "経路", "経路###経路"},
        {true, "経路", "Route", "Route###経路"},
        // No entry: the original shows, never an empty text.
        {true, "幅", "幅", "幅###幅"},
    };
    for (const TCase& c : cases) {
        TTranslation language;
        if (c.English) language.UseTable(&table);
        const TEditorTexts texts(language);
        EXPECT_EQ(std::string(texts(c.Original)), c.Shown) << c.Original;
        EXPECT_EQ(std::string(texts.Id(c.Original)), c.Id) << c.Original;
        EXPECT_EQ(texts.Of(c.Original), c.Shown) << c.Original;
    }
}

TEST(EditorTexts, KeptTextsFollowAChangeOfLanguage)
{
    const std::unordered_map<std::string, std::string> table = {{Utf8ToCp932("経路"), "Route"}};
    TTranslation language;
    // Made before any table is set and not made again, so each later answer has to come from the
    // current state of language.
    const TEditorTexts texts(language);
    const char* route = "経路";
    EXPECT_STREQ(texts(route), "経路");
    language.UseTable(&table);
    EXPECT_STREQ(texts(route), "Route");
    EXPECT_STREQ(texts.Id(route), "Route###経路");
    // Without a table the originals show again.
    language.UseTable(nullptr);
    EXPECT_STREQ(texts(route), "経路");
}

TEST(EditorTexts, TheEnglishCatalogueTranslatesTheEditorsMenus)
{
    TTranslation language;
    language.SetLanguage("en");
    const TEditorTexts texts(language);
    EXPECT_STREQ(texts("ファイル"), "File");
    EXPECT_STREQ(texts.Id("部隊と任務"), "Units and mission###部隊と任務");
}

}  // namespace
