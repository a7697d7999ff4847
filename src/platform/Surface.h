// The 8-bit picture the game draws on, and the palette it is shown through.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/TextRenderer.h"
#include "Types.h"

struct TPictureItem;

struct TPalette {
    std::array<TPaletteEntry, 256> Entries{};
    bool operator==(const TPalette&) const = default;
    // The index whose colour is nearest to c (squared RGB distance; lowest index on ties).
    uint8_t NearestIndex(TRGB c) const;
};

// Pixels kept in their stored (compressed) form until first needed. The picture is cut into tiles
// of TileWidth x TileHeight, across then down (those on the right and bottom edges may be smaller);
// one tile is the whole picture.
class TStoredPixels {
public:
    TStoredPixels(int tileWidth, int tileHeight) : TileWidth(tileWidth), TileHeight(tileHeight) {}
    virtual ~TStoredPixels() = default;
    const int TileWidth;
    const int TileHeight;
    // Writes tile k's pixels to out, its rows pitch bytes apart. Raises EGameError when they do not decode.
    virtual void DecodeTile(int k, uint8_t* out, size_t pitch) const = 0;
};

// An 8-bit picture with a canvas. Drawing is clipped to the picture (or to a clip rectangle).
class TSurface {
public:
    TSurface() = default;
    TSurface(int width, int height) { SetSize(width, height); }
    // A copy shares the stored pixels (each decodes its own), not the tiles decoded so far.
    TSurface(const TSurface& other);
    TSurface& operator=(const TSurface& other);
    TSurface(TSurface&&) noexcept = default;
    TSurface& operator=(TSurface&&) noexcept = default;
    void SetSize(int width, int height);
    // Takes pixels of that size (width * height bytes) as the picture, without filling it first.
    void Adopt(int width, int height, std::vector<uint8_t>&& pixels);
    // A picture of that size whose pixels stay stored until first used: drawing a rectangle within
    // one tile decodes that tile alone (a few are kept); any other access decodes the whole picture.
    // A decoding fault raises EGameError once; the picture is then blank (index 0).
    void AdoptStored(int width, int height, std::shared_ptr<const TStoredPixels> stored);
    bool HoldsStored() const { return Stored != nullptr; }

    int Width() const { return W; }
    int Height() const { return H; }
    uint8_t* Line(int y) { Unpack(); return Pixels.data() + static_cast<size_t>(y) * W; }
    const uint8_t* Line(int y) const { Unpack(); return Pixels.data() + static_cast<size_t>(y) * W; }
    uint8_t PixelAt(int x, int y) const;   // 0 outside
    std::vector<uint8_t>& Data() { Unpack(); return Pixels; }
    const std::vector<uint8_t>& Data() const { Unpack(); return Pixels; }
    // The top-left pixel of r (inside the picture) and the distance between its rows, for drawing.
    const uint8_t* Region(const TRect& r, ptrdiff_t& pitch) const;

    void Fill(uint8_t index);
    void FillRect(const TRect& r, uint8_t index);

    // Canvas. Colours are palette indices (the caller maps RGB with TPalette::NearestIndex).
    // Texts are CP932 and drawn with a clear brush (no background box), top-left at (x, y).
    void SetTextRenderer(TTextRenderer* renderer) { Text = renderer; }
    TTextRenderer* TextRenderer() const { return Text; }
    void TextOut(int x, int y, std::string_view cp932, const TFontSpec& font, uint8_t color);
    // The same over a one-pixel outline in outlineColor (readable over any ground).
    void TextOutOutlined(int x, int y, std::string_view cp932, const TFontSpec& font, uint8_t color, uint8_t outlineColor);
    void TextRect(const TRect& clip, int x, int y, std::string_view cp932, const TFontSpec& font, uint8_t color);
    int TextWidth(std::string_view cp932, const TFontSpec& font);

    // Pen: width 1 or 2 (round ends). A dot is a line of zero length.
    void Line(int x1, int y1, int x2, int y2, int penWidth, uint8_t color);
    void Dot(int x, int y, int penWidth, uint8_t color) { Line(x, y, x, y, penWidth, color); }
    void PolygonOutline(const TPoint* points, int count, int penWidth, uint8_t color);
    // The ellipse inscribed in the box (left, top) - (right, bottom), right and bottom exclusive.
    void EllipseOutline(int left, int top, int right, int bottom, int penWidth, uint8_t color);

    // One pattern of an image, top-left at (x, y); transparent pixels are skipped when the image says so.
    void Draw(int x, int y, const TPictureItem& image, int pattern);
    // One pattern stretched (nearest neighbour) into dest.
    void StretchDraw(const TRect& dest, const TPictureItem& image, int pattern);
    // Copy another surface (same palette) at (x, y).
    void Blit(int x, int y, const TSurface& source);

private:
    void PenSpot(int x, int y, int penWidth, uint8_t color);
    void DrawMask(const TRect& clip, int x, int y, const TTextMask& mask, uint8_t color);
    void Unpack() const
    {
        if (Stored) [[unlikely]] UnpackAll();
    }
    void UnpackAll() const;
    const uint8_t* TileRegion(const TRect& r, ptrdiff_t& pitch) const;

    // The decoded tiles of a stored picture, least recently drawn first to go.
    struct TTileSlot {
        int Tile = -1;
        uint64_t LastUse = 0;
        std::vector<uint8_t> Pixels;   // TileWidth * TileHeight
    };
    struct TTileCache {
        std::vector<int> SlotOfTile;   // -1: not decoded
        std::vector<TTileSlot> Slots;
        size_t Limit = 0;
        uint64_t Clock = 0;
    };

    int W = 0;
    int H = 0;
    // Pixels and the stored form change on first use, which reading members may be.
    mutable std::vector<uint8_t> Pixels;
    mutable std::shared_ptr<const TStoredPixels> Stored;
    mutable TTileCache Tiles;
    TTextRenderer* Text = nullptr;
};
