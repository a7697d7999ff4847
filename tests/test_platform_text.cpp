// CP932 conversion, ASCII-only case rules, font discovery and the font renderer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TextRenderer.h"
#include "platform/Types.h"
#include "platform/sdl/SdlFonts.h"

namespace {

// Turns text between UTF-8 and CP932, looks up font files by face name, then measures and draws
// text with them. Sjis makes CP932 bytes out of u8 literals, the form in which Japanese face names
// and text reach the locators and the renderer. TFontFolders and TDesktopFonts both answer
// FontFileFor, and a TTextRenderer can be handed a locator through SetFontLocator. The font tests
// need the IPA fonts installed, since the shipped folders are filled by copying them. Those
// folders lie in the temp directory under a name with the process id and are deleted at the end of
// their tests.
TEST(Cp932, RoundTripsTheCharactersShiftJisLoses)
{
    // In CP932 both ソ (0x83 0x5C) and 表 (0x95 0x5C) end in the byte of a backslash, so the path
    // mixes real separators with trail bytes of the same value. The inequality check catches a
    // conversion that just hands its input back, which would pass the round trip.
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
    // The literal is split because b is a hex digit: written in one piece, the escape would run on
    // and take the letter in. The same goes for the c in the next input.
    EXPECT_EQ(Cp932ToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    // Just the survival of the c is checked, so what the lead byte and the control character turn
    // into is left open.
    std::string mixed = Cp932ToUtf8("\x82\x0A" "c");
    EXPECT_NE(mixed.find("c"), std::string::npos);
    // UTF-8 that CP932 cannot hold, and broken UTF-8.
    EXPECT_EQ(Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");
    // 0xC3 opens a two-byte sequence, but y cannot continue it. The lead byte alone becomes the
    // question mark and y must not be swallowed with it.
    EXPECT_EQ(Utf8ToCp932("x\xC3y"), "x?y");
    EXPECT_EQ(Utf8ToCp932(""), "");
}

TEST(Cp932, UpperCaseAndComparisonTouchAsciiLettersOnly)
{
    // 0x82 0x61 is a double-byte character whose trail byte looks like 'a'.
    EXPECT_EQ(AsciiUpper("abc\x82\x61z"), "ABC\x82\x61Z");
    struct Case { const char* a; const char* b; bool same; };
    // The pair 0x82 0x61 and 0x82 0x41 differs just in its trail byte, which looks like a and A.
    // They are two different characters, so folding byte by byte would wrongly match them. The
    // trailing space in "kan " shows that length counts too.
    for (auto c : {Case{"Explosion", "explosion", true}, Case{"kan", "KAN", true}, Case{"kan", "kan ", false},
                   Case{"\x82\x61", "\x82\x41", false}, Case{"a\x82\x61", "A\x82\x61", true},
                   Case{"\x83\x5C", "\x83\x5C", true}, Case{"", "", true}})
        EXPECT_EQ(SameTextIgnoreCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

namespace fs = std::filesystem;

// The file a locator gives, as the font packages name it (distribution links such as
// fonts-japanese-gothic.ttf may stand for the files).
std::string FileNameOf(TFontLocator& fonts, const std::string& face)
{
    // canonical follows links to the real file and throws if the path does not exist, so a locator
    // that names a missing file fails the test here.
    return fs::canonical(fs::path(fonts.FontFileFor(face))).filename().string();
}

TEST(FontLocators, FacesResolveToTheIpaFontsOnTheSystem)
{
    TFontFolders folders(TFontFolders::SystemFolders());
    TDesktopFonts desktop("/nonexistent/");   // nothing shipped beside it: fontconfig
    for (TFontLocator* fonts : std::initializer_list<TFontLocator*>{&folders, &desktop}) {
        EXPECT_EQ(FileNameOf(*fonts, Sjis(u8"ＭＳ Ｐゴシック")), "ipagp.ttf");
        EXPECT_EQ(FileNameOf(*fonts, Sjis(u8"ＭＳ 明朝")), "ipam.ttf");
        // A face that is not Japanese gets the proportional gothic too.
        EXPECT_EQ(FileNameOf(*fonts, "Arial"), "ipagp.ttf");
    }
}

TEST(FontLocators, FontsShippedBesideTheProgramComeFirstAndAMissingOneIsNamed)
{
    const fs::path exe = fs::temp_directory_path() / ("movrak-fonts-" + std::to_string(::getpid()));
    // A folder left by an earlier run that had the same process id must go first, because
    // copy_file throws when its target already exists.
    fs::remove_all(exe);
    fs::create_directories(exe / "fonts" / "ipa");
    const std::string gothic = TFontFolders(TFontFolders::SystemFolders()).FontFileFor("Arial");
    // Just the gothic is shipped, so a mincho lookup in this folder has to fail.
    fs::copy_file(gothic, exe / "fonts" / "ipa" / "ipagp.ttf");
    const std::string exeDir = exe.string() + "/";

    TFontFolders shipped({TFontFolders::BundledFolder(exeDir)});
    EXPECT_EQ(shipped.FontFileFor(Sjis(u8"ＭＳ Ｐゴシック")), (exe / "fonts" / "ipa" / "ipagp.ttf").string());
    try {
        shipped.FontFileFor(Sjis(u8"ＭＳ 明朝"));
        // Reached when nothing was thrown; without it a lookup that succeeds would pass unnoticed.
        ADD_FAILURE() << "a missing font must be reported";
    } catch (const EGameError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("ipam.ttf"), std::string::npos) << message;
        EXPECT_NE(message.find("fonts-ipafont-mincho"), std::string::npos) << message;
    }
    // A folder with Japanese in its name is named as the player sees it.
    const fs::path japanese = exe / fs::path(u8"雲翼記 フォント");
    fs::create_directories(japanese);
    try {
        TFontFolders({PathToUtf8(japanese) + "/"}).FontFileFor(Sjis(u8"ＭＳ 明朝"));
        ADD_FAILURE() << "a missing font must be reported";
    } catch (const EGameError& e) {
        // The message text is CP932, so it is turned back before it is searched for the UTF-8
        // folder name.
        const std::string shown = Cp932ToUtf8(e.what());
        EXPECT_NE(shown.find(PathToUtf8(japanese)), std::string::npos) << shown;
    }
    // The desktop takes the shipped font, and the system's for the face that was not shipped.
    TDesktopFonts desktop(exeDir);
    EXPECT_EQ(desktop.FontFileFor(Sjis(u8"ＭＳ Ｐゴシック")), (exe / "fonts" / "ipa" / "ipagp.ttf").string());
    // TDesktopFonts falls back to the system where TFontFolders throws for the same face.
    EXPECT_EQ(FileNameOf(desktop, Sjis(u8"ＭＳ 明朝")), "ipam.ttf");
    // And so does the renderer once told where to look.
    TTextRenderer r;
    r.SetFontLocator(std::make_unique<TFontFolders>(std::vector<std::string>{TFontFolders::BundledFolder(exeDir)}));
    EXPECT_GT(r.TextWidth(TFontSpec{"", 12}, "MISSION"), 0);
    // The lookup error passes through the renderer to the caller of TextWidth.
    EXPECT_THROW(r.TextWidth(TFontSpec{Sjis(u8"ＭＳ 明朝"), 12}, "MISSION"), EGameError);
    fs::remove_all(exe);
}

TEST(FontLocators, ShippedCutDownFontsServeTheirFacesAndTheOriginalsComeFirst)
{
    const fs::path exe = fs::temp_directory_path() / ("movrak-cut-fonts-" + std::to_string(::getpid()));
    fs::remove_all(exe);
    fs::create_directories(exe / "fonts");
    TFontFolders system(TFontFolders::SystemFolders());
    // The copies are whole system fonts under the cut-down names, as the checks look at which file
    // name is chosen and not at the glyphs inside.
    fs::copy_file(system.FontFileFor(Sjis(u8"ＭＳ Ｐゴシック")), exe / "fonts" / "movrak-pgothic.ttf");
    fs::copy_file(system.FontFileFor(Sjis(u8"ＭＳ 明朝")), exe / "fonts" / "movrak-mincho.ttf");
    const std::string exeDir = exe.string() + "/";
    {
        TFontFolders shipped({TFontFolders::BundledFolder(exeDir)});
        EXPECT_EQ(FileNameOf(shipped, Sjis(u8"ＭＳ Ｐゴシック")), "movrak-pgothic.ttf");
        EXPECT_EQ(FileNameOf(shipped, Sjis(u8"ＭＳ 明朝")), "movrak-mincho.ttf");
        EXPECT_EQ(FileNameOf(shipped, "Arial"), "movrak-pgothic.ttf");
    }
    // Now both names for the mincho lie side by side and the original must win. The gothic has no
    // original here and keeps its cut-down file. A new locator is made afterwards, so the answer
    // cannot come from an earlier lookup.
    fs::copy_file(system.FontFileFor(Sjis(u8"ＭＳ 明朝")), exe / "fonts" / "ipam.ttf");
    TFontFolders shipped({TFontFolders::BundledFolder(exeDir)});
    EXPECT_EQ(FileNameOf(shipped, Sjis(u8"ＭＳ 明朝")), "ipam.ttf");
    EXPECT_EQ(FileNameOf(shipped, Sjis(u8"ＭＳ Ｐゴシック")), "movrak-pgothic.ttf");
    fs::remove_all(exe);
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
    // One byte for each pixel, with no padding at the row ends.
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
    // "0" comes round again at i = 0, then 1199 new texts follow. The widths are thrown away; the
    // loop is there to push the first entry out before it is measured again.
    for (int i = 0; i < 1200; ++i) r.TextWidth(font, std::to_string(i));
    EXPECT_EQ(r.TextWidth(font, "0"), first);
    EXPECT_GT(r.TextWidth(font, "11111"), r.TextWidth(font, "1"));
}

}  // namespace
