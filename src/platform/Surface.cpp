/*
 * Holds a picture of one-byte palette indexes and draws shapes, text masks and other pictures into
 * it, clipped to its edges. The pixels lie either row by row in Pixels or still encoded in Stored.
 * In the second case Region serves an area inside one tile from the Tiles cache, and otherwise
 * UnpackAll decodes the whole picture and drops Stored. These const readers change the cache and
 * the form of the picture, so two threads must not read one stored surface at once without a lock.
 * Lines, polygons and ellipses end in PenSpot, text in DrawMask.
 */
#include "Surface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ImageList.h"

// Scans the palette for the smallest squared RGB distance. The strict comparison lets the lowest
// index win a tie, so equal colours in the palette give a stable answer.
uint8_t TPalette::NearestIndex(TRGB c) const
{
    int best = 0;
    // Above any possible distance: the largest is 3 * 255 * 255 = 195075, so entry 0 is always
    // taken first.
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& e = Entries[static_cast<size_t>(i)];
        int dr = int(e.R) - int(c.R), dg = int(e.G) - int(c.G), db = int(e.B) - int(c.B);
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

namespace {

// The common part of two rectangles. Where they do not meet, the far edge is pulled back to the
// near one: spans 0..10 and 20..30 give 20..20, so Width() and Height() are 0 instead of negative
// and row loops do not run.
TRect Intersect(const TRect& a, const TRect& b)
{
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

// Copies n pixels, leaving the destination where the source holds the key colour.
void CopyKeyed(uint8_t* dst, const uint8_t* src, int n, uint8_t key)
{
    int i = 0;
#if defined(__SSE2__)
    // Sixteen pixels at a time with a select, so transparent spans cost no branch per pixel.
    const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
    // Wholly transparent blocks (the corners of most sprites) are skipped.
    for (; i + 16 <= n; i += 16) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // A byte of keep is 0xFF where the source holds the key colour, else 0. The store below
        // takes the old destination byte under 0xFF and the source byte under 0.
        __m128i keep = _mm_cmpeq_epi8(s, keys);
        int mask = _mm_movemask_epi8(keep);
        if (mask == 0xFFFF) continue;
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        __m128i d = _mm_loadu_si128(out);
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s)));
    }
#endif
    // The rest that fills no block of sixteen: with n = 35 the blocks cover 32 pixels and this
    // loop the last 3. Without SSE2 it starts at 0 and does the whole row.
    for (; i < n; ++i)
        if (src[i] != key) dst[i] = src[i];
}

}  // namespace

namespace {

// Decoded tiles kept per stored picture: a screen of ground chips needs at most 3 x 4 of them.
constexpr size_t kTileCacheBytes = size_t(1) << 20;
// The lower bound for large tiles: at 512 x 512 the byte budget would allow only 4 tiles, and this
// raises it to 16, or 4 MB.
constexpr size_t kMinCachedTiles = 16;

}  // namespace

// The encoded data is shared through the pointer, but the decoded tiles are not copied; the copy
// fills a cache of its own when it is drawn.
TSurface::TSurface(const TSurface& other)
    : W(other.W), H(other.H), Pixels(other.Pixels), Stored(other.Stored), Text(other.Text)
{
}

TSurface& TSurface::operator=(const TSurface& other)
{
    if (this == &other) return *this;
    W = other.W;
    H = other.H;
    Pixels = other.Pixels;
    Stored = other.Stored;
    // The cached tiles belong to the picture being replaced; kept, they would be served as tiles
    // of the new one.
    Tiles = TTileCache{};
    Text = other.Text;
    return *this;
}

// Gives the picture a new size and clears it to index 0; nothing of the old content survives.
// Negative sizes count as 0, since the cast to size_t would turn them into huge ones.
void TSurface::SetSize(int width, int height)
{
    W = std::max(0, width);
    H = std::max(0, height);
    Stored.reset();
    Tiles = TTileCache{};
    Pixels.assign(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
}

void TSurface::Adopt(int width, int height, std::vector<uint8_t>&& pixels)
{
    W = std::max(0, width);
    H = std::max(0, height);
    Stored.reset();
    Tiles = TTileCache{};
    Pixels = std::move(pixels);
    // Makes the buffer fit the size, which the row arithmetic relies on: a 4 x 3 picture handed 10
    // bytes gets two zeros at its end, and surplus bytes are cut off.
    Pixels.resize(static_cast<size_t>(W) * static_cast<size_t>(H));
}

// Takes a picture in encoded form without decoding anything; that waits for the first read. Until
// then Pixels is empty, so code that indexes it must unpack first.
void TSurface::AdoptStored(int width, int height, std::shared_ptr<const TStoredPixels> stored)
{
    W = std::max(0, width);
    H = std::max(0, height);
    Tiles = TTileCache{};
    Pixels.clear();
    Pixels.shrink_to_fit();
    Stored = std::move(stored);
    // From here on a set Stored implies a non-empty picture and positive tile sizes, which the
    // divisions in TileRegion and UnpackAll depend on. Anything else becomes a blank plain
    // picture.
    if (!Stored || W == 0 || H == 0 || Stored->TileWidth <= 0 || Stored->TileHeight <= 0) {
        Stored.reset();
        Pixels.assign(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
    }
}

// Turns a stored picture into a plain one. Stored must be set, as it is dereferenced unchecked.
void TSurface::UnpackAll() const
{
    // The local pointer keeps the data alive while it is decoded, and the member is already empty,
    // so the surface counts as plain even if a tile fails.
    const std::shared_ptr<const TStoredPixels> stored = std::move(Stored);
    Stored.reset();
    Tiles = TTileCache{};
    const int tw = stored->TileWidth, th = stored->TileHeight;
    std::vector<uint8_t> whole(static_cast<size_t>(W) * static_cast<size_t>(H));
    try {
        if (tw >= W && th >= H) {
            stored->DecodeTile(0, whole.data(), static_cast<size_t>(W));
        } else {
            // Rounded up so that a partly used last tile counts: W = 100 with 32-pixel tiles gives
            // 4 across. Tiles are numbered row by row, so tile 5 then starts at x = 32, y = th.
            const int across = (W + tw - 1) / tw, down = (H + th - 1) / th;
            for (int k = 0; k < across * down; ++k) {
                const size_t x = static_cast<size_t>(k % across) * static_cast<size_t>(tw);
                const size_t y = static_cast<size_t>(k / across) * static_cast<size_t>(th);
                stored->DecodeTile(k, whole.data() + y * static_cast<size_t>(W) + x, static_cast<size_t>(W));
            }
        }
    } catch (...) {
        // Reported once; the picture stays blank instead of failing at every use.
        Pixels.assign(whole.size(), 0);
        throw;
    }
    Pixels = std::move(whole);
}

// Returns the address of the top-left pixel of r and sets pitch to the distance between its rows.
// For plain pixels r is not checked and must lie inside the picture. An address inside a cached
// tile holds only until a later call reuses that slot or drops the cache.
const uint8_t* TSurface::Region(const TRect& r, ptrdiff_t& pitch) const
{
    if (Stored) {
        if (const uint8_t* tile = TileRegion(r, pitch)) return tile;
        UnpackAll();
    }
    pitch = W;
    return Pixels.data() + static_cast<size_t>(r.Top) * static_cast<size_t>(W) + static_cast<size_t>(r.Left);
}

// The pixels of r when it lies within one tile of a stored picture of several; null otherwise.
const uint8_t* TSurface::TileRegion(const TRect& r, ptrdiff_t& pitch) const
{
    const int tw = Stored->TileWidth, th = Stored->TileHeight;
    if (tw >= W && th >= H) return nullptr;   // one tile: decoded whole
    if (r.Left < 0 || r.Top < 0 || r.Right > W || r.Bottom > H || r.Right <= r.Left || r.Bottom <= r.Top) return nullptr;
    const int tx = r.Left / tw, ty = r.Top / th;
    // Right and Bottom are exclusive, so the last pixel decides. With 32-pixel tiles, 32..64 stays
    // in tile 1 (63 / 32 = 1), while 32..65 reaches tile 2 and makes Region unpack the whole
    // picture.
    if ((r.Right - 1) / tw != tx || (r.Bottom - 1) / th != ty) return nullptr;
    const int across = (W + tw - 1) / tw, down = (H + th - 1) / th;
    const int tile = ty * across + tx;
    const size_t tileBytes = static_cast<size_t>(tw) * static_cast<size_t>(th);
    // The tables are made on first use. SlotOfTile maps a tile to its buffer, -1 meaning not
    // decoded. Tiles of 64 x 64 take 4096 bytes, so the budget allows 256 of them, but a picture
    // of 100 tiles gets a limit of 100.
    if (Tiles.SlotOfTile.empty()) {
        Tiles.SlotOfTile.assign(static_cast<size_t>(across) * static_cast<size_t>(down), -1);
        Tiles.Limit = std::min(Tiles.SlotOfTile.size(), std::max(kMinCachedTiles, kTileCacheBytes / tileBytes));
        Tiles.Slots.reserve(Tiles.Limit);
    }
    int slot = Tiles.SlotOfTile[static_cast<size_t>(tile)];
    if (slot < 0) {
        if (Tiles.Slots.size() < Tiles.Limit) {
            slot = static_cast<int>(Tiles.Slots.size());
            Tiles.Slots.push_back(TTileSlot{-1, 0, std::vector<uint8_t>(tileBytes)});
        } else {
            // The buffer of the tile drawn longest ago is used again.
            slot = 0;
            for (size_t i = 1; i < Tiles.Slots.size(); ++i)
                if (Tiles.Slots[i].LastUse < Tiles.Slots[static_cast<size_t>(slot)].LastUse) slot = static_cast<int>(i);
            TTileSlot& old = Tiles.Slots[static_cast<size_t>(slot)];
            // The evicted tile must lose its mapping before the buffer is overwritten, or a later
            // request for it would get the new tile's pixels.
            if (old.Tile >= 0) Tiles.SlotOfTile[static_cast<size_t>(old.Tile)] = -1;
            old.Tile = -1;
        }
        TTileSlot& fresh = Tiles.Slots[static_cast<size_t>(slot)];
        try {
            Stored->DecodeTile(tile, fresh.Pixels.data(), static_cast<size_t>(tw));
        } catch (...) {
            // As in UnpackAll, a failed decode leaves a blank plain picture, so later draws do not
            // run into the same error again.
            Stored.reset();
            Tiles = TTileCache{};
            Pixels.assign(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
            throw;
        }
        // The tile is entered only after it has decoded, so no mapping points at a half-filled
        // buffer.
        fresh.Tile = tile;
        Tiles.SlotOfTile[static_cast<size_t>(tile)] = slot;
    }
    TTileSlot& used = Tiles.Slots[static_cast<size_t>(slot)];
    // The clock rises with each request, so the smallest LastUse marks the slot unused for
    // longest.
    used.LastUse = ++Tiles.Clock;
    // Rows in a tile buffer are one tile width apart, not W; callers must step by the returned
    // pitch.
    pitch = tw;
    return used.Pixels.data() + static_cast<size_t>(r.Top - ty * th) * static_cast<size_t>(tw) +
           static_cast<size_t>(r.Left - tx * tw);
}

// Coordinates outside the picture read as index 0, which cannot be told from a real pixel of that
// index.
uint8_t TSurface::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= W || y >= H) return 0;
    // The read below goes straight to Pixels, not through Region, so the whole picture has to be
    // there.
    Unpack();
    return Pixels[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)];
}

void TSurface::Fill(uint8_t index)
{
    // Every pixel is about to be overwritten, so the stored form is dropped without the cost of
    // decoding it.
    if (Stored) {
        Stored.reset();
        Tiles = TTileCache{};
        Pixels.resize(static_cast<size_t>(W) * static_cast<size_t>(H));
    }
    std::fill(Pixels.begin(), Pixels.end(), index);
}

void TSurface::FillRect(const TRect& r, uint8_t index)
{
    TRect c = Intersect(r, TRect{0, 0, W, H});
    for (int y = c.Top; y < c.Bottom; ++y) std::memset(Line(y) + c.Left, index, static_cast<size_t>(c.Width()));
}

// ---------------------------------------------------------------------------
// Text

void TSurface::TextOut(int x, int y, std::string_view cp932, const TFontSpec& font, uint8_t color)
{
    TextRect(TRect{0, 0, W, H}, x, y, cp932, font, color);
}

// Draws the mask in the outline colour at the eight neighbouring offsets, then once in the text
// colour. The centre must come last, as the shifted copies cover parts of it.
void TSurface::TextOutOutlined(int x, int y, std::string_view cp932, const TFontSpec& font, uint8_t color,
                               uint8_t outlineColor)
{
    if (!Text) throw EGameError("The surface has no text renderer");
    if (cp932.empty()) return;
    const TRect all{0, 0, W, H};
    const TTextMask& mask = Text->Render(font, cp932);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // Worked out in 64 bits because x or y may sit at the end of the int range; a shifted
            // copy that would leave the range is skipped.
            const int64_t ox = int64_t{x} + dx, oy = int64_t{y} + dy;
            if ((dx == 0 && dy == 0) || ox < INT32_MIN || ox > INT32_MAX || oy < INT32_MIN || oy > INT32_MAX) continue;
            DrawMask(all, static_cast<int>(ox), static_cast<int>(oy), mask, outlineColor);
        }
    }
    DrawMask(all, x, y, mask, color);
}

void TSurface::TextRect(const TRect& clip, int x, int y, std::string_view cp932, const TFontSpec& font, uint8_t color)
{
    // Checked before the empty text, so a surface without a renderer raises the error even when
    // there is nothing to draw.
    if (!Text) throw EGameError("The surface has no text renderer");
    if (cp932.empty()) return;
    DrawMask(Intersect(clip, TRect{0, 0, W, H}), x, y, Text->Render(font, cp932), color);
}

int TSurface::TextWidth(std::string_view cp932, const TFontSpec& font)
{
    if (!Text) throw EGameError("The surface has no text renderer");
    return Text->TextWidth(font, cp932);
}

// Paints color wherever the mask byte is not zero, with the mask's top-left at x, y. Clipping
// never moves the start left of x or above y, so the mask offsets stay non-negative: at x = -3 the
// first column read is 3.
void TSurface::DrawMask(const TRect& clip, int x, int y, const TTextMask& mask, uint8_t color)
{
    // mended: a text placed near the end of the range (the bomb sight of an aircraft there)
    // overflowed its right and bottom edges; they are kept to the range
    auto farEdge = [](int from, int size) { return static_cast<int>(std::min<int64_t>(int64_t{from} + size, INT32_MAX)); };
    TRect c = Intersect(clip, TRect{x, y, farEdge(x, mask.Width), farEdge(y, mask.Height)});
    for (int row = c.Top; row < c.Bottom; ++row) {
        const uint8_t* ink = mask.Pixels.data() + static_cast<size_t>(row - y) * static_cast<size_t>(mask.Width);
        uint8_t* out = Line(row);
        for (int col = c.Left; col < c.Right; ++col)
            if (ink[col - x]) out[col] = color;
    }
}

// ---------------------------------------------------------------------------
// Pen

// Width 1 is one pixel; width 2 is a 2 x 2 spot with the point at its top-left, which strung
// along a line gives the rounded ends of a thin geometric pen.
void TSurface::PenSpot(int x, int y, int penWidth, uint8_t color)
{
    // Larger pen widths also draw the 2 x 2 spot. Each pixel is tested against the picture, so
    // callers may pass points outside it.
    int size = penWidth >= 2 ? 2 : 1;
    for (int dy = 0; dy < size; ++dy) {
        int py = y + dy;
        if (py < 0 || py >= H) continue;
        uint8_t* row = Line(py);
        for (int dx = 0; dx < size; ++dx) {
            int px = x + dx;
            if (px >= 0 && px < W) row[px] = color;
        }
    }
}

void TSurface::Line(int x1, int y1, int x2, int y2, int penWidth, uint8_t color)
{
    // Lines that cannot touch the picture are skipped whole (also keeps huge coordinates cheap).
    int reach = penWidth >= 2 ? 1 : 0;
    if (std::max(x1, x2) + reach < 0 || std::min(x1, x2) >= W || std::max(y1, y2) + reach < 0 || std::min(y1, y2) >= H)
        return;
    // A line reaching far outside is cut to the picture first, so its cost follows what is drawn.
    const long long far = 4LL * (W + H) + 16;
    if (std::llabs(static_cast<long long>(x2) - x1) > far || std::llabs(static_cast<long long>(y2) - y1) > far) {
        // t0 and t1 bound the part of the line, from 0 at its start to 1 at its end, that lies
        // inside the box. Each cut handles one edge: p < 0 means the line enters there and raises
        // t0, p > 0 that it leaves and lowers t1. With p = 0 it runs parallel and is kept only on
        // the inner side.
        double t0 = 0, t1 = 1;
        const double fx = x1, fy = y1, ddx = double(x2) - x1, ddy = double(y2) - y1;
        auto cut = [&](double p, double q) {
            if (p == 0) return q >= 0;
            double r = q / p;
            if (p < 0) { if (r > t1) return false; if (r > t0) t0 = r; }
            else { if (r < t0) return false; if (r < t1) t1 = r; }
            return true;
        };
        // The box is a little larger than the picture, so the cut ends fall outside the visible
        // part. With W = H = 100, a level line from x = -1000 to 1000 becomes -2 to 101.
        const double lo = -2, hiX = W + 1, hiY = H + 1;
        if (!cut(-ddx, fx - lo) || !cut(ddx, hiX - fx) || !cut(-ddy, fy - lo) || !cut(ddy, hiY - fy)) return;
        const int cx1 = static_cast<int>(std::lround(fx + t0 * ddx)), cy1 = static_cast<int>(std::lround(fy + t0 * ddy));
        const int cx2 = static_cast<int>(std::lround(fx + t1 * ddx)), cy2 = static_cast<int>(std::lround(fy + t1 * ddy));
        x1 = cx1; y1 = cy1; x2 = cx2; y2 = cy2;
    }
    long long dx = std::llabs(static_cast<long long>(x2) - x1), dy = -std::llabs(static_cast<long long>(y2) - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    int x = x1, y = y1;
    for (;;) {
        PenSpot(x, y, penWidth, color);
        if (x == x2 && y == y2) break;
        // Both tests use the same e2, so one round can step in x and y together. From (0,0) to
        // (2,1) the spots are (0,0), (1,1) and (2,1); both end points are drawn.
        long long e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

void TSurface::PolygonOutline(const TPoint* points, int count, int penWidth, uint8_t color)
{
    if (!points || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        const TPoint& a = points[i];
        // The modulo joins the last point to the first and closes the outline. A single point
        // gives one spot.
        const TPoint& b = points[(i + 1) % count];
        Line(a.X, a.Y, b.X, b.Y, penWidth, color);
    }
}

void TSurface::EllipseOutline(int left, int top, int right, int bottom, int penWidth, uint8_t color)
{
    // The inscribed ellipse touches the last pixel inside the box, as GDI's does.
    long long x0 = std::min(left, right), x1 = std::max(left, right) - 1;
    long long y0 = std::min(top, bottom), y1 = std::max(top, bottom) - 1;
    if (x1 < x0 || y1 < y0) return;
    // Integer ellipse in a rectangle (midpoint error stepping, one quadrant mirrored four ways).
    long long a = x1 - x0, b = y1 - y0, b1 = b & 1;
    long long ddx = 4 * (1 - a) * b * b, ddy = 4 * (b1 + 1) * a * a;
    long long err = ddx + ddy + b1 * a * a, e2;
    // Starts at the left and right ends on the middle rows and works towards top and bottom. Ten
    // rows 0..9 start at 5 and 4; nine rows 0..8 start with both at 4.
    y0 += (b + 1) / 2;
    y1 = y0 - b1;
    a = 8 * a * a;
    b1 = 8 * b * b;
    do {
        PenSpot(static_cast<int>(x1), static_cast<int>(y0), penWidth, color);
        PenSpot(static_cast<int>(x0), static_cast<int>(y0), penWidth, color);
        PenSpot(static_cast<int>(x0), static_cast<int>(y1), penWidth, color);
        PenSpot(static_cast<int>(x1), static_cast<int>(y1), penWidth, color);
        e2 = 2 * err;
        if (e2 <= ddy) { y0++; y1--; err += ddy += a; }
        if (e2 >= ddx || 2 * err > ddy) { x0++; x1--; err += ddx += b1; }
    } while (x0 <= x1);
    // The loop above can end when the sides meet in x before all rows are reached. In a box 1 wide
    // and 5 high it draws only row 2; this one goes on to rows 0 and 4. The offsets of 1 undo its
    // last step in x.
    while (y0 - y1 <= b) {   // a very flat ellipse: finish the tips
        PenSpot(static_cast<int>(x0 - 1), static_cast<int>(y0), penWidth, color);
        PenSpot(static_cast<int>(x1 + 1), static_cast<int>(y0++), penWidth, color);
        PenSpot(static_cast<int>(x0 - 1), static_cast<int>(y1), penWidth, color);
        PenSpot(static_cast<int>(x1 + 1), static_cast<int>(y1--), penWidth, color);
    }
}

// ---------------------------------------------------------------------------
// Pictures

void TSurface::Draw(int x, int y, const TPictureItem& image, int pattern)
{
    if (pattern < 0 || pattern >= image.PatternCount()) return;
    TRect src = Intersect(image.PatternRect(pattern), TRect{0, 0, image.Picture.Width(), image.Picture.Height()});
    // Destination clipped to this picture; the source moves along.
    TRect dest = Intersect(TRect{x, y, x + src.Width(), y + src.Height()}, TRect{0, 0, W, H});
    int n = dest.Width();
    if (n <= 0 || dest.Height() <= 0) return;
    // What was clipped off at the left or top is skipped in the source too: at x = -5 drawing
    // starts at the pattern's column 5.
    int sx = src.Left + (dest.Left - x);
    int sy = src.Top + (dest.Top - y);
    const bool keyed = image.Transparent;
    const uint8_t key = image.TransparentColor;
    ptrdiff_t srcPitch = 0;
    // Asks for the whole pattern, not just its visible part, so the address is that of its
    // top-left corner and the clipped offset is added afterwards. The returns above come first, so
    // an invisible pattern is never decoded.
    const uint8_t* s = image.Picture.Region(src, srcPitch) + (sy - src.Top) * srcPitch + (sx - src.Left);
    const ptrdiff_t dstPitch = W;
    uint8_t* d = Line(dest.Top) + dest.Left;
    for (int row = 0; row < dest.Height(); ++row, s += srcPitch, d += dstPitch) {
#if defined(__SSE2__)
        // The rows of a pattern are a whole picture width apart: fetch the next one early.
        if (row + 1 < dest.Height()) {
            _mm_prefetch(reinterpret_cast<const char*>(s + srcPitch), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(s + srcPitch + n - 1), _MM_HINT_T0);
        }
#endif
        if (keyed) CopyKeyed(d, s, n, key);
        else std::memcpy(d, s, static_cast<size_t>(n));
    }
}

// Scales a pattern to dest by taking the nearest source pixel, without blending. A dest of zero or
// negative size draws nothing; it does not mirror.
void TSurface::StretchDraw(const TRect& dest, const TPictureItem& image, int pattern)
{
    if (pattern < 0 || pattern >= image.PatternCount()) return;
    TRect src = Intersect(image.PatternRect(pattern), TRect{0, 0, image.Picture.Width(), image.Picture.Height()});
    int dw = dest.Width(), dh = dest.Height();
    if (dw <= 0 || dh <= 0 || src.Width() <= 0 || src.Height() <= 0) return;
    TRect c = Intersect(dest, TRect{0, 0, W, H});
    if (c.Width() <= 0 || c.Height() <= 0) return;
    // 16.16 fixed-point steps, sampling pixel centres.
    const int64_t stepX = (int64_t(src.Width()) << 16) / dw;
    const int64_t stepY = (int64_t(src.Height()) << 16) / dh;
    const bool keyed = image.Transparent;
    const uint8_t key = image.TransparentColor;
    ptrdiff_t srcPitch = 0;
    const uint8_t* pattern0 = image.Picture.Region(src, srcPitch);
    for (int row = c.Top; row < c.Bottom; ++row) {
        int64_t fy = (int64_t(row - dest.Top) * stepY) + stepY / 2;
        int syRow = std::min<int>(static_cast<int>(fy >> 16), src.Height() - 1);
        const uint8_t* s = pattern0 + syRow * srcPitch;
        uint8_t* d = Line(row);
        // Counted from the unclipped left edge, so a picture partly off the surface keeps its
        // scale and does not shift.
        int64_t fx = int64_t(c.Left - dest.Left) * stepX + stepX / 2;
        const int lastX = src.Width() - 1;
        for (int col = c.Left; col < c.Right; ++col, fx += stepX) {
            int sxCol = std::min<int>(static_cast<int>(fx >> 16), lastX);
            uint8_t p = s[sxCol];
            if (!keyed || p != key) d[col] = p;
        }
    }
}

// Copies every pixel, with no transparent colour. The source must be another surface, since memcpy
// does not allow overlapping memory.
void TSurface::Blit(int x, int y, const TSurface& source)
{
    TRect dest = Intersect(TRect{x, y, x + source.Width(), y + source.Height()}, TRect{0, 0, W, H});
    int n = dest.Width();
    if (n <= 0) return;
    for (int row = dest.Top; row < dest.Bottom; ++row)
        std::memcpy(Line(row) + dest.Left, source.Line(row - y) + (dest.Left - x), static_cast<size_t>(n));
}
