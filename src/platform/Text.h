// Text as the game keeps it: CP932 bytes, their conversion, ASCII-only case rules, and the font
// renderer the canvas draws with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cp932.h"

// Upper-cases ASCII letters only; CP932 lead and trail bytes are left alone.
std::string AsciiUpper(std::string_view cp932);
bool SameTextIgnoreCase(std::string_view a, std::string_view b);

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

// Finds fonts through fontconfig, opens them with FreeType (SDL_ttf) at 96 dpi and caches
// rendered lines, so a text drawn every frame is rendered once.
class TTextRenderer {
public:
    TTextRenderer();
    ~TTextRenderer();
    TTextRenderer(const TTextRenderer&) = delete;
    TTextRenderer& operator=(const TTextRenderer&) = delete;

    // The width in pixels of a CP932 text in the font.
    int TextWidth(const TFontSpec& font, std::string_view cp932);
    int TextHeight(const TFontSpec& font);
    // The rendered line; the reference stays valid until the next call.
    const TTextMask& Render(const TFontSpec& font, std::string_view cp932);

    // The file that a face resolves to (throws EGameError naming the packages to install when none is found).
    std::string FontFileFor(const std::string& cp932Face);

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};

// The file-system name of a game path. Game paths are CP932 bytes; Linux names files in UTF-8.
// A path that already is in file-system bytes (a caller that did not convert) is used as it is
// when only that reading names something.
std::string NativePath(const std::string& cp932Path);
