/*
 * Renders CP932 text into one-byte-per-pixel masks with SDL_ttf, finds a Japanese font file
 * through fontconfig, and folds ASCII letter case in CP932 strings. A request passes from
 * TTextRenderer to TImpl, which opens the font for the face and size on first use, converts the
 * line to UTF-8, renders it and keeps the mask. Widths come from the same masks, so measuring a
 * line also prepares it for drawing. A mask reference holds only until a later new line finds the
 * cache full and clears it.
 */
#include "Text.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <functional>
#include <unordered_map>

#include "Types.h"

namespace {

std::string FontError(const std::string& detail)
{
    return "No Japanese font found (" + detail +
           "): install the packages fonts-ipafont-gothic and fonts-ipafont-mincho";
}

// A string hash usable with string_view lookups, so a cache hit allocates nothing.
struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

constexpr size_t kCacheLimit = 512;

}  // namespace

std::string AsciiUpper(std::string_view cp932)
{
    std::string out(cp932);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (IsCp932LeadByte(c)) {
            ++i;   // the trail byte may look like a letter; it is not one
        } else if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool SameTextIgnoreCase(std::string_view a, std::string_view b)
{
    // Equal lengths also keep b[i] in range below. Lead and trail bytes must match exactly: 0x83
    // 0x61 and 0x83 0x41 differ, although 0x61 and 0x41 alone are 'a' and 'A'.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (IsCp932LeadByte(x)) {
            if (x != y || i + 1 >= a.size()) return x == y;
            ++i;
            if (a[i] != b[i]) return false;
            continue;
        }
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

struct TTextRenderer::TImpl {
    struct TFont {
        TTF_Font* Handle = nullptr;
        std::unordered_map<std::string, TTextMask, TTextHash, std::equal_to<>> Lines;
    };
    // Fonts by face, then size.
    std::unordered_map<std::string, std::unordered_map<int, TFont>, TTextHash, std::equal_to<>> Fonts;
    std::unordered_map<std::string, std::string, TTextHash, std::equal_to<>> FaceFiles;
    // Counts the masks of all fonts together, so the limit bounds the whole cache.
    size_t CachedLines = 0;
    bool TtfStarted = false;
    TTextMask Empty;

    ~TImpl()
    {
        // Fonts are closed before TTF_Quit, because SDL_ttf must still be running to close them.
        for (auto& [face, sizes] : Fonts)
            for (auto& [size, font] : sizes)
                if (font.Handle) TTF_CloseFont(font.Handle);
        if (TtfStarted) TTF_Quit();
    }

    void StartTtf()
    {
        // The flag is set only after success, so a failed start is tried again on the next call
        // and the destructor quits only what was started.
        if (TtfStarted) return;
        if (TTF_Init() != 0) throw EGameError(std::string("SDL_ttf cannot start: ") + TTF_GetError());
        TtfStarted = true;
    }

    TFont& Font(TTextRenderer& owner, const TFontSpec& wanted)
    {
        auto faceIt = Fonts.find(std::string_view(wanted.Face));
        if (faceIt == Fonts.end()) faceIt = Fonts.emplace(wanted.Face, std::unordered_map<int, TFont>{}).first;
        auto& sizes = faceIt->second;
        auto sizeIt = sizes.find(wanted.Size);
        if (sizeIt != sizes.end()) return sizeIt->second;

        std::string file = owner.FontFileFor(wanted.Face);
        StartTtf();
        // A size of zero or less opens at 1 point but is stored under the size asked for. At 96
        // DPI, 12 points make an em of 12 * 96 / 72 = 16 pixels.
        int points = wanted.Size > 0 ? wanted.Size : 1;
        TTF_Font* handle = TTF_OpenFontDPI(file.c_str(), points, 96, 96);
        if (!handle) throw EGameError("Cannot open the font " + file + ": " + TTF_GetError());
        // The size entry is made only once the font is open, so an exception above leaves no entry
        // with a null handle behind.
        TFont& font = sizes[wanted.Size];
        font.Handle = handle;
        return font;
    }

    static TTextMask RenderLine(TTF_Font* font, const std::string& utf8)
    {
        TTextMask mask;
        // Set first so that an empty or undrawable line still reports the font's height, with zero
        // width and no pixels.
        mask.Height = TTF_FontHeight(font);
        if (utf8.empty()) return mask;
        SDL_Surface* surface = TTF_RenderUTF8_Solid(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) return mask;   // nothing drawable (e.g. only glyphs the font lacks)
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        mask.Width = surface->w;
        mask.Height = surface->h;
        mask.Pixels.resize(static_cast<size_t>(mask.Width) * static_cast<size_t>(mask.Height));
        const auto* base = static_cast<const uint8_t*>(surface->pixels);
        for (int y = 0; y < mask.Height; ++y) {
            // Rows are found by pitch because SDL may pad them, while the mask is packed. Index 0
            // is the background, so any other value becomes ink.
            const uint8_t* row = base + static_cast<ptrdiff_t>(y) * surface->pitch;
            uint8_t* out = mask.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(mask.Width);
            for (int x = 0; x < mask.Width; ++x) out[x] = row[x] != 0 ? 1 : 0;
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
        return mask;
    }

    const TTextMask& Line(TTextRenderer& owner, const TFontSpec& wanted, std::string_view cp932)
    {
        TFont& font = Font(owner, wanted);
        auto it = font.Lines.find(cp932);
        if (it != font.Lines.end()) return it->second;
        // Tested before the new line is stored, so at most 512 masks are held. Only the line maps
        // are emptied; the TFont entries stay, which keeps the reference font valid below.
        if (CachedLines >= kCacheLimit) {
            // Clear when full: a frame draws far fewer distinct lines than the limit.
            for (auto& [face, sizes] : Fonts)
                for (auto& [size, f] : sizes) f.Lines.clear();
            CachedLines = 0;
        }
        TTextMask mask = RenderLine(font.Handle, Cp932ToUtf8(cp932));
        ++CachedLines;
        return font.Lines.emplace(std::string(cp932), std::move(mask)).first->second;
    }
};

TTextRenderer::TTextRenderer() : Impl(std::make_unique<TImpl>()) {}
TTextRenderer::~TTextRenderer() = default;

int TTextRenderer::TextWidth(const TFontSpec& font, std::string_view cp932)
{
    return Render(font, cp932).Width;
}

int TTextRenderer::TextHeight(const TFontSpec& font)
{
    return TTF_FontHeight(Impl->Font(*this, font).Handle);
}

const TTextMask& TTextRenderer::Render(const TFontSpec& font, std::string_view cp932)
{
    return Impl->Line(*this, font, cp932);
}

namespace {

// The file of the best match for family with Japanese coverage, or "" when fontconfig has none
// of that family.
std::string MatchFamily(FcConfig* config, const char* family, bool requireFamily)
{
    FcPattern* pattern = FcPatternCreate();
    if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    // Both substitutions must come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        FcChar8* found = nullptr;
        // fontconfig answers with its nearest font even when the family is absent, so the match's
        // own family names are compared with the one asked for; one exact match among them is
        // enough. Without requireFamily the loop does not run, so a null family never reaches
        // strcmp.
        bool familyOk = !requireFamily;
        for (int i = 0; requireFamily && FcPatternGetString(match, FC_FAMILY, i, &found) == FcResultMatch; ++i)
            if (std::strcmp(reinterpret_cast<const char*>(found), family) == 0) familyOk = true;
        FcLangSet* have = nullptr;
        bool japanese = FcPatternGetLangSet(match, FC_LANG, 0, &have) == FcResultMatch &&
                        FcLangSetHasLang(have, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
        // The path belongs to match, so it is copied before match is destroyed.
        if (familyOk && japanese && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    return file;
}

}  // namespace

std::string TTextRenderer::FontFileFor(const std::string& cp932Face)
{
    // Only a found file is remembered, so a failed search is repeated on the next call.
    auto known = Impl->FaceFiles.find(std::string_view(cp932Face));
    if (known != Impl->FaceFiles.end()) return known->second;

    static const std::string kMincho = Sjis(u8"ＭＳ 明朝");
    // The comparison is byte for byte: a face that differs at all from kMincho asks for the Gothic
    // family.
    const char* family = cp932Face == kMincho ? "IPAMincho" : "IPAPGothic";
    // A configuration of our own, freed again: the library's shared one is never released.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) throw EGameError(FontError("fontconfig cannot start"));
    std::string file = MatchFamily(config, family, true);
    if (file.empty()) file = MatchFamily(config, nullptr, false);   // any font that covers Japanese
    // Freed before the throw below, so a failed search does not leak the configuration.
    FcConfigDestroy(config);
    if (file.empty()) throw EGameError(FontError(std::string("wanted ") + family));
    Impl->FaceFiles.emplace(cp932Face, file);
    return file;
}
