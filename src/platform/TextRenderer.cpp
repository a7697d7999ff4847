/*
 * Draws lines of CP932 text into masks of 0 and 1 bytes with FreeType, caching fonts, glyphs and
 * finished lines. TImpl opens a TFont for a face and size on first use, with the file its locator
 * names; the TFont converts the line to UTF-32, places glyphs by their advances and merges their
 * ink into one mask. Masks are counted across all fonts and dropped together at the limit, which
 * ends the references handed out before, while glyphs stay as long as their font.
 */
#include "platform/TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "platform/Cp932.h"
#include "platform/Types.h"

namespace {

// Hinted outlines as FreeType's default hinting gives them, drawn one bit deep.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;
constexpr unsigned kDpi = 96;
constexpr size_t kCacheLimit = 512;

// Converts 1/64 pixels to whole pixels. Masking the low six bits first rounds negative values down
// too: -1 becomes -64, then -1. Ceil26(65) is Floor26(128), so 2.
int Floor26(FT_Pos x) { return static_cast<int>((x & -64) / 64); }
int Ceil26(FT_Pos x) { return Floor26(x + 63); }

// A string hash usable with string_view lookups, so a cache hit allocates nothing.
struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::FILE* OpenFile(const std::string& utf8Path)
{
    const std::filesystem::path path(std::u8string(reinterpret_cast<const char8_t*>(utf8Path.data()), utf8Path.size()));
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

unsigned long ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    auto* file = static_cast<std::FILE*>(stream->descriptor.pointer);
    // FreeType also calls this with count 0 merely to seek, and then a nonzero result means
    // failure. For a real read the result is the number of bytes read, so 0 reports the failed
    // seek.
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return count == 0 ? 1 : 0;
    if (count == 0) return 0;
    return static_cast<unsigned long>(std::fread(buffer, 1, count, file));
}

// A glyph's place in a line and its one-bit picture.
struct TGlyph {
    // Set last in Glyph, so it stays false after any failed step; RenderLine then leaves the whole
    // line blank.
    bool Usable = false;
    FT_Pos Advance = 0;                        // 1/64 pixel
    int BoxLeft = 0, BoxTop = 0, BoxWidth = 0, BoxRows = 0;   // the box the line's size is taken from
    int Left = 0, Top = 0, Width = 0, Rows = 0;               // the picture
    std::vector<uint8_t> Ink;                  // Width * Rows, 0 or 1
};

class TFont {
public:
    TFont(FT_Library library, const std::string& file, int points)
    {
        // A constructor that throws runs no destructor, so each failure after the file is open
        // calls Close itself. FreeType keeps reading through the address of Stream while Face is
        // open, so a TFont must not be copied or moved.
        File = OpenFile(file);
        if (!File) throw EGameError("Cannot open the font " + file);
        std::fseek(File, 0, SEEK_END);
        Stream.size = static_cast<unsigned long>(std::max(0L, std::ftell(File)));
        Stream.descriptor.pointer = File;
        Stream.read = ReadStream;
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = &Stream;
        if (FT_Open_Face(library, &args, 0, &Face) != 0 || !Face) {
            Face = nullptr;
            Close();
            throw EGameError("Cannot read the font " + file);
        }
        SelectUnicodeMap();
        if (!FT_IS_SCALABLE(Face) || FT_Set_Char_Size(Face, 0, static_cast<FT_F26Dot6>(points) * 64, kDpi, kDpi) != 0) {
            Close();
            throw EGameError("Cannot use the font " + file + " at " + std::to_string(points) + " points");
        }
        // The scale turns font units into 1/64 pixels. With 2048 units per em at 12 points (16
        // pixels) it is one half: ascender 1800 gives 900, so Ascent is 15; with descender -248
        // the sum 2048 gives 1024, so Height is 16. Rounding the two parts separately would give
        // 17.
        const FT_Fixed scale = Face->size->metrics.y_scale;
        Ascent = Ceil26(FT_MulFix(Face->ascender, scale));
        Height = Ceil26(FT_MulFix(Face->ascender - Face->descender, scale));
    }
    ~TFont() { Close(); }
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    int Ascent = 0;
    int Height = 0;
    std::unordered_map<std::string, TTextMask, TTextHash, std::equal_to<>> Lines;

    TTextMask RenderLine(std::string_view cp932)
    {
        TTextMask mask;
        mask.Height = Height;
        std::u32string text = Cp932ToUtf32(cp932);
        // Text ends at the first NUL; without one, find gives npos and min keeps the full size.
        text.resize(std::min(text.size(), text.find(U'\0')));
        if (text.empty()) return mask;

        // Glyphs side by side from their advances; the line's box holds every glyph's box and
        // the pen's end, with the baseline at the ascent.
        Placed.clear();
        const FT_Pos baseline = static_cast<FT_Pos>(Ascent) * 64;
        FT_Pos x = 0;
        // The box starts at the font's height with no width and only grows. A first glyph with
        // BoxLeft -1, BoxWidth 9 and an advance of 8 pixels gives minX -1 and maxX 8, so Width is
        // 9 and drawing shifts right by 1.
        int minX = 0, maxX = 0, minY = 0, maxY = Height;
        for (char32_t c : text) {
            const TGlyph& g = Glyph(FT_Get_Char_Index(Face, c));
            if (!g.Usable) return mask;
            // The pointer stays valid while later glyphs are added, because unordered_map does not
            // move its elements.
            Placed.push_back({&g, x});
            const int left = Floor26(x) + g.BoxLeft;
            const int top = Floor26(baseline) - g.BoxTop;
            minX = std::min(minX, left);
            maxX = std::max(maxX, left + g.BoxWidth);
            minY = std::min(minY, top);
            maxY = std::max(maxY, top + g.BoxRows);
            x += g.Advance;
        }
        // Counting the pen's end gives trailing spaces their width.
        maxX = std::max(maxX, Floor26(x));
        if (maxX == minX) return mask;
        mask.Width = maxX - minX;
        mask.Height = maxY - minY;
        mask.Pixels.assign(static_cast<size_t>(mask.Width) * static_cast<size_t>(mask.Height), 0);
        for (const TPlacement& p : Placed) {
            const TGlyph& g = *p.Glyph;
            const int left = -minX + Floor26(p.X) + g.Left;
            const int top = -minY + Floor26(baseline) - g.Top;
            for (int row = 0; row < g.Rows; ++row) {
                const int y = top + row;
                // The one-bit picture may reach outside the grey-level box that sized the mask, so
                // rows and columns are clipped.
                if (y < 0 || y >= mask.Height) continue;
                uint8_t* out = mask.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(mask.Width);
                const uint8_t* in = g.Ink.data() + static_cast<size_t>(row) * static_cast<size_t>(g.Width);
                // Ink is combined with OR, so a glyph's empty pixels do not erase a neighbour it
                // overlaps.
                for (int col = std::max(0, -left); col < g.Width && left + col < mask.Width; ++col)
                    out[left + col] |= in[col];
            }
        }
        return mask;
    }

private:
    struct TPlacement {
        const TGlyph* Glyph;
        FT_Pos X;
    };

    std::FILE* File = nullptr;
    FT_StreamRec Stream{};
    FT_Face Face = nullptr;
    std::unordered_map<FT_UInt, TGlyph> Glyphs;
    std::vector<TPlacement> Placed;

    void Close()
    {
        // The face goes first, as it still refers to the open file through Stream. Nulling both
        // makes a second call do nothing.
        if (Face) FT_Done_Face(Face);
        Face = nullptr;
        if (File) std::fclose(File);
        File = nullptr;
    }

    // A full Unicode map when the font has one, else the Windows or any other Unicode one.
    void SelectUnicodeMap()
    {
        FT_CharMap found = nullptr;
        for (int i = 0; i < Face->num_charmaps && !found; ++i)
            if (Face->charmaps[i]->platform_id == 3 && Face->charmaps[i]->encoding_id == 10) found = Face->charmaps[i];
        for (int i = 0; i < Face->num_charmaps && !found; ++i) {
            const FT_CharMap map = Face->charmaps[i];
            if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
                (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0)
                found = map;
        }
        // With no such map, the font keeps whatever FreeType chose on opening.
        if (found) FT_Set_Charmap(Face, found);
    }

    const TGlyph& Glyph(FT_UInt index)
    {
        // The entry exists before loading starts, so a glyph that fails stays cached as unusable
        // and is not retried.
        auto [it, fresh] = Glyphs.try_emplace(index);
        TGlyph& g = it->second;
        if (!fresh) return g;
        // The advance of the hinted glyph, in 1/64 pixel (FreeType gives 1/65536).
        FT_Fixed advance = 0;
        if (FT_Get_Advance(Face, index, kLoadFlags, &advance) != 0) return g;
        // Adding 512 rounds to nearest before the division by 1024: 8.5 pixels is 557056, which
        // becomes 544, or 8.5 * 64.
        g.Advance = static_cast<FT_Pos>((advance + (1 << 9)) >> 10);
        if (FT_Load_Glyph(Face, index, kLoadFlags) != 0) return g;
        const FT_GlyphSlot slot = Face->glyph;
        // The box is the grey-level picture's (FreeType sets it when loading), the picture one bit deep.
        g.BoxLeft = slot->bitmap_left;
        g.BoxTop = slot->bitmap_top;
        g.BoxWidth = static_cast<int>(slot->bitmap.width);
        g.BoxRows = static_cast<int>(slot->bitmap.rows);
        // An all-zero box is rebuilt from the metrics: horiBearingX 70 and width 500 give minX 1
        // and maxX 9 (570 / 64 rounded up), so BoxWidth is 8.
        if (g.BoxLeft == 0 && g.BoxTop == 0 && g.BoxWidth == 0 && g.BoxRows == 0) {
            const FT_Glyph_Metrics& m = slot->metrics;
            const int minX = Floor26(m.horiBearingX), maxX = Ceil26(m.horiBearingX + m.width);
            const int maxY = Floor26(m.horiBearingY), minY = maxY - Ceil26(m.height);
            g.BoxLeft = minX;
            g.BoxTop = maxY;
            g.BoxWidth = maxX - minX;
            g.BoxRows = maxY - minY;
        }
        // Rendering overwrites the slot's bitmap and offsets, so the box had to be read before
        // this.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
        const FT_Bitmap& bitmap = slot->bitmap;
        g.Left = slot->bitmap_left;
        g.Top = slot->bitmap_top;
        g.Width = static_cast<int>(bitmap.width);
        g.Rows = g.Width == 0 ? 0 : static_cast<int>(bitmap.rows);
        g.Ink.assign(static_cast<size_t>(g.Width) * static_cast<size_t>(g.Rows), 0);
        for (int row = 0; row < g.Rows; ++row) {
            const unsigned char* in = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            uint8_t* out = g.Ink.data() + static_cast<size_t>(row) * static_cast<size_t>(g.Width);
            // One-bit rows pack eight pixels to a byte, leftmost in the highest bit: column 10 is
            // bit 5 of byte 1. In other modes a byte counts as ink from 0x80 up.
            for (int col = 0; col < g.Width; ++col)
                out[col] = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (in[col / 8] >> (7 - col % 8)) & 1 : in[col] >= 0x80;
        }
        g.Usable = true;
        return g;
    }
};

}  // namespace

struct TTextRenderer::TImpl {
    FT_Library Library = nullptr;
    std::unique_ptr<TFontLocator> Locator = std::make_unique<TFontFolders>(TFontFolders::SystemFolders());
    // Fonts by face, then size.
    std::unordered_map<std::string, std::unordered_map<int, std::unique_ptr<TFont>>, TTextHash, std::equal_to<>> Fonts;
    size_t CachedLines = 0;
    std::function<void(std::string_view)> NewLine;

    ~TImpl()
    {
        // Fonts must close while the library is alive; left to member destruction, they would go
        // after FT_Done_FreeType.
        Fonts.clear();
        if (Library) FT_Done_FreeType(Library);
    }

    TFont& Font(const TFontSpec& wanted)
    {
        auto faceIt = Fonts.find(std::string_view(wanted.Face));
        if (faceIt == Fonts.end()) faceIt = Fonts.emplace(wanted.Face, std::unordered_map<int, std::unique_ptr<TFont>>{}).first;
        auto& sizes = faceIt->second;
        auto sizeIt = sizes.find(wanted.Size);
        if (sizeIt != sizes.end()) return *sizeIt->second;

        const std::string file = Locator->FontFileFor(wanted.Face);
        if (!Library && FT_Init_FreeType(&Library) != 0) {
            Library = nullptr;
            throw EGameError("FreeType cannot start");
        }
        // A size of zero or less opens at 1 point yet is stored under the size asked for. The
        // entry is added only after the font has opened, so a failure is tried again next time.
        auto font = std::make_unique<TFont>(Library, file, wanted.Size > 0 ? wanted.Size : 1);
        return *sizes.emplace(wanted.Size, std::move(font)).first->second;
    }

    const TTextMask& Line(const TFontSpec& wanted, std::string_view cp932)
    {
        TFont& font = Font(wanted);
        auto it = font.Lines.find(cp932);
        if (it != font.Lines.end()) return it->second;
        // The font entries survive the clearing, so font is still valid below; masks returned
        // earlier are not.
        if (CachedLines >= kCacheLimit) {
            // Clear when full: a frame draws far fewer distinct lines than the limit.
            for (auto& [face, sizes] : Fonts)
                for (auto& [size, f] : sizes) f->Lines.clear();
            CachedLines = 0;
        }
        TTextMask mask = font.RenderLine(cp932);
        ++CachedLines;
        // The hook hears of cache misses only, so a line rendered again after a clearing is
        // reported again.
        if (NewLine) NewLine(cp932);
        return font.Lines.emplace(std::string(cp932), std::move(mask)).first->second;
    }
};

TTextRenderer::TTextRenderer() : Impl(std::make_unique<TImpl>()) {}
TTextRenderer::~TTextRenderer() = default;

void TTextRenderer::SetNewLineHook(std::function<void(std::string_view cp932)> hook) { Impl->NewLine = std::move(hook); }

void TTextRenderer::SetFontLocator(std::unique_ptr<TFontLocator> fonts)
{
    // A null locator leaves the current one in place. Fonts already open keep their files; those
    // opened later use the new locator.
    if (fonts) Impl->Locator = std::move(fonts);
}

int TTextRenderer::TextWidth(const TFontSpec& font, std::string_view cp932)
{
    // Measuring renders and caches the line, so drawing it next finds the mask ready.
    return Render(font, cp932).Width;
}

int TTextRenderer::TextHeight(const TFontSpec& font)
{
    return Impl->Font(font).Height;
}

const TTextMask& TTextRenderer::Render(const TFontSpec& font, std::string_view cp932)
{
    return Impl->Line(font, cp932);
}

std::string TTextRenderer::FontFileFor(const std::string& cp932Face)
{
    return Impl->Locator->FontFileFor(cp932Face);
}
