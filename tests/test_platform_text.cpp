// CP932 conversion, ASCII-only case rules and the font renderer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Text.h"
#include "platform/Types.h"

namespace {

TEST(Cp932, RoundTripsTheCharactersShiftJisLoses)
{
    for (const char8_t* text : {u8"～①Ⅱ髙", u8"雲翼記 「モヴラク作戦」 Ver2.11", u8"C:\\path\\ソ表", u8"★※"}) {
        std::string utf8(reinterpret_cast<const char*>(text));
        std::string cp932 = Utf8ToCp932(utf8);
        EXPECT_NE(cp932, utf8);
        EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
    }
    EXPECT_EQ(Sjis(u8"任務失敗"), "\x94\x43\x96\xB1\x8E\xB8\x94\x73");
    EXPECT_EQ(Sjis(u8"\\"), "\\");   // 0x5C stays a backslash
}

TEST(Cp932, BadBytesBecomeReplacementsAndNeverStopTheConversion)
{
    // A lone lead byte at the end, an unassigned byte, a lead byte followed by a control character.
    EXPECT_EQ(Cp932ToUtf8("ab\x82"), "ab\xEF\xBF\xBD");
    EXPECT_EQ(Cp932ToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    std::string mixed = Cp932ToUtf8("\x82\x0A" "c");
    EXPECT_NE(mixed.find("c"), std::string::npos);
    // UTF-8 that CP932 cannot hold, and broken UTF-8.
    EXPECT_EQ(Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");
    EXPECT_EQ(Utf8ToCp932("x\xC3y"), "x?y");
    EXPECT_EQ(Utf8ToCp932(""), "");
}

TEST(Cp932, UpperCaseAndComparisonTouchAsciiLettersOnly)
{
    // 0x82 0x61 is a double-byte character whose trail byte looks like 'a'.
    EXPECT_EQ(AsciiUpper("abc\x82\x61z"), "ABC\x82\x61Z");
    struct Case { const char* a; const char* b; bool same; };
    for (auto c : {Case{"Explosion", "explosion", true}, Case{"kan", "KAN", true}, Case{"kan", "kan ", false},
                   Case{"\x82\x61", "\x82\x41", false}, Case{"a\x82\x61", "A\x82\x61", true},
                   Case{"\x83\x5C", "\x83\x5C", true}, Case{"", "", true}})
        EXPECT_EQ(SameTextIgnoreCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(TextRenderer, FacesResolveToTheIpaFonts)
{
    TTextRenderer r;
    // Distribution links (fonts-japanese-*.ttf) may stand for the files.
    auto file = [&](const std::string& face) { return std::filesystem::canonical(r.FontFileFor(face)).filename().string(); };
    EXPECT_EQ(file(Sjis(u8"ＭＳ Ｐゴシック")), "ipagp.ttf");
    EXPECT_EQ(file(Sjis(u8"ＭＳ 明朝")), "ipam.ttf");
    EXPECT_EQ(file("Arial"), "ipagp.ttf");
}

TEST(TextRenderer, WidthsGrowWithTheTextAndRepeatExactly)
{
    TTextRenderer r;
    const TFontSpec font{Sjis(u8"ＭＳ 明朝"), 20};
    int shortWidth = r.TextWidth(font, "MISSION");
    int longWidth = r.TextWidth(font, "MISSION ACCOMPLISHED");
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(longWidth, shortWidth);
    EXPECT_EQ(r.TextWidth(font, "MISSION"), shortWidth);
    EXPECT_EQ(r.TextWidth(font, ""), 0);
    EXPECT_GT(r.TextWidth(TFontSpec{font.Face, 40}, "MISSION"), shortWidth);
    EXPECT_GT(r.TextHeight(font), 0);
}

TEST(TextRenderer, JapaneseTextRendersInk)
{
    TTextRenderer r;
    const TTextMask& mask = r.Render(TFontSpec{Sjis(u8"ＭＳ Ｐゴシック"), 55}, Sjis(u8"停止中"));
    EXPECT_GT(mask.Width, 55);
    EXPECT_EQ(mask.Pixels.size(), static_cast<size_t>(mask.Width) * static_cast<size_t>(mask.Height));
    int ink = 0;
    for (uint8_t p : mask.Pixels) ink += p != 0;
    EXPECT_GT(ink, 100);
}

TEST(TextRenderer, ManyDistinctTextsStayCorrectPastTheCache)
{
    TTextRenderer r;
    const TFontSpec font{"", 12};
    int first = r.TextWidth(font, "0");
    for (int i = 0; i < 1200; ++i) r.TextWidth(font, std::to_string(i));
    EXPECT_EQ(r.TextWidth(font, "0"), first);
    EXPECT_GT(r.TextWidth(font, "11111"), r.TextWidth(font, "1"));
}

}  // namespace
