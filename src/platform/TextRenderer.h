// The font renderer the canvas draws text with: FreeType at 96 dpi, one-bit glyphs laid out
// on whole pixels, with rendered lines cached so a text drawn every frame is rendered once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Fonts.h"

// A font as the rules name it: face (CP932, e.g. "ＭＳ Ｐゴシック" or "ＭＳ 明朝") and size in points (96 dpi).
struct TFontSpec {
    std::string Face;
    int Size = 12;
    bool operator==(const TFontSpec&) const = default;
};

// One line of text rendered to a coverage mask: 0 = background, non-zero = ink.
struct TTextMask {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;   // Width * Height bytes
};

class TTextRenderer {
public:
    // Fonts come from the system's font folders until the back end names its own source.
    TTextRenderer();
    ~TTextRenderer();
    TTextRenderer(const TTextRenderer&) = delete;
    TTextRenderer& operator=(const TTextRenderer&) = delete;

    // Where font files are found; fonts opened before stay open.
    void SetFontLocator(std::unique_ptr<TFontLocator> fonts);

    // The width in pixels of a CP932 text in the font.
    int TextWidth(const TFontSpec& font, std::string_view cp932);
    int TextHeight(const TFontSpec& font);
    // The rendered line; the reference stays valid until the next call. A text ends at its first zero byte.
    const TTextMask& Render(const TFontSpec& font, std::string_view cp932);

    // Called with each line as it is rendered anew (a line from the cache is not): a tool lists
    // the texts a run drew. None by default.
    void SetNewLineHook(std::function<void(std::string_view cp932)> hook);

    // The file that a face resolves to (throws EGameError naming the packages to install when none is found).
    std::string FontFileFor(const std::string& cp932Face);

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};
