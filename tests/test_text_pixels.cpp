// Our text renderer draws every character as SDL_ttf (with HarfBuzz, as Debian builds it) drew
// it for the game before: the same line sizes and the same pixels, for every face and size the
// game uses, so no picture of the game changed when it moved to FreeType of its own.
#include <gtest/gtest.h>

#ifdef MOVRAK_HAVE_SDL_TTF
#include <SDL_ttf.h>
#endif

#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/TextRenderer.h"

namespace {

#ifdef MOVRAK_HAVE_SDL_TTF

// The line as SDL_ttf renders it, in the renderer's mask form.
TTextMask SdlTtfLine(TTF_Font* font, const std::string& cp932)
{
    TTextMask mask;
    // The height is set before either early return, so text that converts to nothing still gives a
    // mask of the font's height with no width and no pixels.
    mask.Height = TTF_FontHeight(font);
    const std::string utf8 = Cp932ToUtf8(cp932);
    if (utf8.empty()) return mask;
    SDL_Surface* surface = TTF_RenderUTF8_Solid(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return mask;
    SDL_LockSurface(surface);
    mask.Width = surface->w;
    mask.Height = surface->h;
    // TTF_RenderUTF8_Solid gives one byte a pixel with index 0 for the background, so a different
    // index is ink. Rows are stepped by the pitch, since a row may be padded beyond its width; the
    // mask itself is packed.
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
            mask.Pixels.push_back(static_cast<const uint8_t*>(surface->pixels)[y * surface->pitch + x] != 0);
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return mask;
}

// Writes the code point as UTF-8 by hand and converts that. Three bytes reach to U+FFFF, so c must
// not be higher. U+FF71 becomes EF BD B1: FF71 >> 12 is F, the middle six bits are 3D and the low
// six 31.
std::string Cp932Of(char32_t c)
{
    std::string utf8;
    if (c < 0x80) {
        utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
        utf8 += static_cast<char>(0xC0 | c >> 6);
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        utf8 += static_cast<char>(0xE0 | c >> 12);
        utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    return Utf8ToCp932(utf8);
}

TEST(TextPixels, EveryCharacterAndLineAsSdlTtfDrewThem)
{
    ASSERT_EQ(TTF_Init(), 0);
    struct Case { const char8_t* face; int size; bool everyCharacter; };
    const std::vector<std::string> lines = {
        Sjis(u8"MISSION ACCOMPLISHED"), Sjis(u8"任務成功！！"), Sjis(u8"　　雲翼記　「モヴラク作戦」　Ver2.11"),
        Sjis(u8"SCORE 0012345  弾 500/500 爆弾 2 ロケット 6"), Sjis(u8"停止中"), "  ", " x ", "Wo AV Ty fi", "\t\r\n",
        "a\x82" "b\xFF", std::string("cut\0here", 8), Sjis(u8"ｱｲｳｴｵ ﾊﾞﾋﾞ ～①Ⅱ髙※★")};
    std::vector<std::string> every;
    for (char32_t c = 0x20; c < 0x7F; ++c) every.push_back(std::string(1, static_cast<char>(c)));
    for (char32_t c : Cp932Repertoire()) every.push_back(Cp932Of(c));

    TTextRenderer ours;
    int compared = 0;
    for (auto c : {Case{u8"ＭＳ Ｐゴシック", 9, true}, Case{u8"ＭＳ Ｐゴシック", 10, true}, Case{u8"ＭＳ Ｐゴシック", 12, true},
                   Case{u8"ＭＳ Ｐゴシック", 55, false}, Case{u8"ＭＳ 明朝", 16, true}, Case{u8"ＭＳ 明朝", 20, true}}) {
        const TFontSpec spec{Sjis(c.face), c.size};
        // Both sides read the same font file. At 96 dpi, 9 points are 9 * 96 / 72 = 12 pixels.
        TTF_Font* font = TTF_OpenFontDPI(ours.FontFileFor(spec.Face).c_str(), c.size, 96, 96);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(ours.TextHeight(spec), TTF_FontHeight(font)) << c.size;
        std::vector<std::string> texts = lines;
        if (c.everyCharacter) texts.insert(texts.end(), every.begin(), every.end());
        int mismatches = 0;
        for (const std::string& text : texts) {
            const TTextMask want = SdlTtfLine(font, text);
            const TTextMask& got = ours.Render(spec, text);
            ++compared;
            if (got.Width != want.Width || got.Height != want.Height || got.Pixels != want.Pixels) {
                // Five mismatches of a size are printed; the rest are still counted for the check
                // after the loop.
                if (++mismatches <= 5)
                    ADD_FAILURE() << "size " << c.size << " \"" << Cp932ToUtf8(text) << "\": " << got.Width << "x"
                                  << got.Height << " against " << want.Width << "x" << want.Height;
            }
        }
        EXPECT_EQ(mismatches, 0) << "size " << c.size;
        TTF_CloseFont(font);
    }
    // Guards against an empty or short repertoire, which would pass with little compared. The 12
    // lines run six times and the 95 ASCII characters five times, 547 in all, so the repertoire
    // must bring at least 5891 characters.
    EXPECT_GT(compared, 30000);
    TTF_Quit();
}

#endif

}  // namespace
