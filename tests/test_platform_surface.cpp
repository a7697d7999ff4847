// The 8-bit surface: palette lookup, pen, ellipse, pattern drawing, text and the present path.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ImageList.h"
#include "platform/PresentPath.h"
#include "platform/Surface.h"
#include "platform/Text.h"

namespace {

// Draws on small surfaces and checks single pixels or the number of pixels in one colour, so a
// stray pixel fails a test as surely as a lacking one. Colours are palette indices; only the
// palette and present-path tests deal with real RGB values. Much of the checking is about
// clipping: each kind of drawing is given places partly or wholly outside and must keep to the
// visible part. Text additionally needs a renderer attached to the surface first, and drawing it
// without one throws.
int CountOf(const TSurface& s, uint8_t color)
{
    return static_cast<int>(std::count(s.Data().begin(), s.Data().end(), color));
}

TEST(Palette, NearestIndexByRgbDistanceWithTheLowestIndexOnTies)
{
    TPalette p;
    // Making all other entries the same grey creates a tie across nearly the whole palette, which
    // index 0 must win.
    for (auto& e : p.Entries) e = TPaletteEntry{200, 200, 200, 0};
    p.Entries[3] = {255, 0, 0, 0};
    p.Entries[7] = {250, 10, 0, 0};
    p.Entries[9] = {0, 0, 255, 0};
    p.Entries[12] = {0, 0, 255, 0};
    struct Case { TRGB c; int want; };
    // The distance is the sum of squares: (249, 9, 1) is 1 + 1 + 1 = 3 from entry 7 but 36 + 81 +
    // 1 = 118 from entry 3. Entries 9 and 12 are equal, so 9 wins.
    for (auto c : {Case{{255, 0, 0}, 3}, Case{{249, 9, 1}, 7}, Case{{0, 0, 250}, 9}, Case{{190, 210, 200}, 0},
                   Case{{255, 5, 0}, 3}})
        EXPECT_EQ(p.NearestIndex(c.c), c.want) << int(c.c.R) << "," << int(c.c.G) << "," << int(c.c.B);
}

TEST(Surface, FillRectIsClippedToThePicture)
{
    TSurface s(8, 4);
    // Clipped to 8 x 4 this leaves columns 0 to 2 and rows 2 to 3, since right and bottom are
    // outside the rectangle.
    s.FillRect(TRect{-5, 2, 3, 100}, 9);
    EXPECT_EQ(CountOf(s, 9), 3 * 2);
    EXPECT_EQ(s.PixelAt(2, 3), 9);
    EXPECT_EQ(s.PixelAt(3, 3), 0);
    // Reading outside the picture is allowed and gives 0.
    EXPECT_EQ(s.PixelAt(-1, 0), 0);
}

TEST(Surface, PenLinesOfWidthOneAndTwo)
{
    TSurface s(20, 20);
    s.Line(2, 3, 10, 3, 1, 5);
    EXPECT_EQ(CountOf(s, 5), 9);   // both end points included
    for (int x = 2; x <= 10; ++x) EXPECT_EQ(s.PixelAt(x, 3), 5) << x;

    s.Fill(0);
    s.Line(0, 0, 5, 5, 1, 5);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(s.PixelAt(i, i), 5) << i;
    EXPECT_EQ(CountOf(s, 5), 6);

    s.Fill(0);
    s.Line(2, 3, 10, 3, 2, 6);   // width 2: two rows thick
    // The pen is a 2 x 2 block reaching right and down from each point, so the nine columns become
    // ten (2 to 11) on rows 3 and 4.
    EXPECT_EQ(CountOf(s, 6), 2 * 10);
    EXPECT_EQ(s.PixelAt(2, 4), 6);
    EXPECT_EQ(s.PixelAt(2, 5), 0);
}

TEST(Surface, AVeryLongLineIsDrawnWhereItCrossesThePicture)
{
    TSurface s(20, 20);
    // The horizontal distance is 4000000000, more than a signed 32-bit number holds, and far too
    // many steps to walk one by one. The line has to be cut to the picture without overflowing.
    s.Line(-2000000000, 5, 2000000000, 5, 1, 7);
    EXPECT_EQ(CountOf(s, 7), 20);
    s.Fill(0);
    // Cutting must not shift the line: it still has to pass exactly through (i, i).
    s.Line(-1000000, -1000000, 1000000, 1000000, 1, 7);   // the diagonal
    for (int i = 0; i < 20; ++i) EXPECT_EQ(s.PixelAt(i, i), 7) << i;
    EXPECT_EQ(CountOf(s, 7), 20);
}

TEST(Surface, ADotIsALineOfZeroLength)
{
    TSurface s(10, 10);
    s.Dot(4, 4, 2, 3);
    EXPECT_EQ(CountOf(s, 3), 4);
    EXPECT_EQ(s.PixelAt(4, 4), 3);
    EXPECT_EQ(s.PixelAt(5, 5), 3);
    s.Fill(0);
    s.Dot(4, 4, 1, 3);
    EXPECT_EQ(CountOf(s, 3), 1);
    s.Dot(9, 9, 2, 3);   // clipped at the corner
    // Only one of the four pixels is inside. With the dot of width 1 that makes 2 in all, and the
    // dot at -50 adds none.
    EXPECT_EQ(s.PixelAt(9, 9), 3);
    s.Dot(-50, 3, 2, 3);
    EXPECT_EQ(CountOf(s, 3), 2);
}

TEST(Surface, PolygonOutlineIsClosed)
{
    TSurface s(20, 20);
    TPoint square[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
    // The first corner is not repeated at the end, so the edge from the last point back to it is
    // the method's job.
    s.PolygonOutline(square, 4, 1, 8);
    EXPECT_EQ(s.PixelAt(2, 6), 8);    // the closing edge
    EXPECT_EQ(s.PixelAt(10, 6), 8);
    EXPECT_EQ(s.PixelAt(6, 6), 0);
    // Four edges 8 pixels long, with each corner counted once: 4 * 8 = 32.
    EXPECT_EQ(CountOf(s, 8), 32);
}

TEST(Surface, EllipseOutlineIsInscribedInTheBoxWithRightAndBottomOutside)
{
    TSurface s(200, 200);
    // Right and bottom are exclusive, so the last column is 160 and the last row 170. The odd size
    // of 151 gives an exact centre at column 85 and row 95.
    s.EllipseOutline(10, 20, 161, 171, 1, 4);   // 151 x 151 box
    // The starting values lie outside any real coordinate, so an empty drawing fails the checks
    // below.
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (s.PixelAt(x, y) == 4) {
                minX = std::min(minX, x); maxX = std::max(maxX, x);
                minY = std::min(minY, y); maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(maxX, 160);
    EXPECT_EQ(minY, 20);
    EXPECT_EQ(maxY, 170);
    EXPECT_EQ(s.PixelAt(85, 20), 4);    // top centre
    EXPECT_EQ(s.PixelAt(85, 170), 4);   // bottom centre
    EXPECT_EQ(s.PixelAt(10, 95), 4);    // left centre
    EXPECT_EQ(s.PixelAt(85, 95), 0);    // inside stays
    EXPECT_EQ(s.PixelAt(10, 20), 0);    // corner of the box is off the ellipse
    // Mirror symmetric.
    for (int y = 20; y <= 170; ++y)
        for (int x = 10; x <= 160; ++x) ASSERT_EQ(s.PixelAt(x, y), s.PixelAt(170 - x, y)) << x << "," << y;
}

struct PictureFixture : ::testing::Test {
    TPictureItem Image;
    PictureFixture()
    {
        // Two 3x2 patterns side by side; pattern 1 has a transparent hole (index 250) at its centre top.
        Image.Picture.SetSize(6, 2);
        Image.Picture.FillRect(Bounds(0, 0, 3, 2), 1);
        Image.Picture.FillRect(Bounds(3, 0, 3, 2), 2);
        // Column 4 is the middle of pattern 1, which spans columns 3 to 5.
        Image.Picture.Line(0)[4] = 250;
        Image.PatternWidth = 3;
        Image.PatternHeight = 2;
        // The colour is set but Transparent is not, so a test has to switch transparency on
        // itself.
        Image.TransparentColor = 250;
    }
};

TEST_F(PictureFixture, PatternsAreCutAcrossThenDown)
{
    EXPECT_EQ(Image.PatternCount(), 2);
    EXPECT_EQ(Image.PatternRect(1).Left, 3);
    EXPECT_EQ(Image.PatternRect(1).Bottom, 2);
    // An index past the last pattern gives an empty rectangle instead of one outside the picture.
    EXPECT_EQ(Image.PatternRect(2).Width(), 0);
    TPictureItem whole;
    whole.Picture.SetSize(64, 48);
    // Without a pattern size the whole picture counts as one pattern.
    EXPECT_EQ(whole.PatternCount(), 1);
    EXPECT_EQ(whole.Width(), 64);
    whole.PatternWidth = 21;   // a debris cut: 64 div 21 = 3 across, 48 div 9 = 5 down
    whole.PatternHeight = 9;
    // Only whole patterns count: 3 * 5 = 15, leaving over one column and three rows. Pattern 4 is
    // then column 4 mod 3 = 1 and row 4 div 3 = 1, hence left 21 and top 9.
    EXPECT_EQ(whole.PatternCount(), 15);
    EXPECT_EQ(whole.PatternRect(4).Left, 21);
    EXPECT_EQ(whole.PatternRect(4).Top, 9);
}

TEST_F(PictureFixture, DrawSkipsTheTransparentColourOnlyWhenTheImageIsTransparent)
{
    TSurface s(10, 10);
    s.Fill(7);
    s.Draw(2, 2, Image, 1);
    EXPECT_EQ(s.PixelAt(3, 2), 250);   // not transparent: drawn as it is
    Image.Transparent = true;
    s.Fill(7);
    s.Draw(2, 2, Image, 1);
    EXPECT_EQ(s.PixelAt(2, 2), 2);
    EXPECT_EQ(s.PixelAt(3, 2), 7);
    EXPECT_EQ(s.PixelAt(4, 3), 2);
    EXPECT_EQ(s.PixelAt(5, 2), 7);
    // Six pixels of the pattern less the hole. The draws of missing patterns below must leave this
    // number unchanged.
    EXPECT_EQ(CountOf(s, 2), 5);
    s.Draw(0, 0, Image, 2);            // no such pattern
    s.Draw(0, 0, Image, -1);
    EXPECT_EQ(CountOf(s, 2), 5);
}

TEST_F(PictureFixture, DrawIsClippedAtEveryEdge)
{
    TSurface s(4, 4);
    // Two columns and one row fall outside, so only the pattern's last pixel remains, at (0, 0).
    s.Draw(-2, -1, Image, 0);
    EXPECT_EQ(CountOf(s, 1), 1);
    EXPECT_EQ(s.PixelAt(0, 0), 1);
    s.Fill(0);
    s.Draw(3, 3, Image, 1);
    EXPECT_EQ(CountOf(s, 2), 1);
    EXPECT_EQ(s.PixelAt(3, 3), 2);
    // Both places touch the surface edge from outside, so no pixel is visible.
    s.Draw(4, 0, Image, 1);
    s.Draw(-3, 0, Image, 1);
    EXPECT_EQ(CountOf(s, 2), 1);
}

TEST_F(PictureFixture, TransparentDrawOfAWidePicture)
{
    // Wider than the sixteen-pixel blocks of the fast path, with a ragged tail.
    // A wholly transparent block, a wholly opaque one, a mixed one and a tail.
    auto source = [](int x) { return x < 16 ? 250 : x < 32 ? x : x % 3 == 0 ? 250 : x; };
    TPictureItem wide;
    wide.Picture.SetSize(53, 1);
    // Opaque pixels carry their own column number, so a pixel copied to the wrong place shows up.
    // For example 34 stays 34, while 33 is divisible by 3 and becomes transparent.
    for (int x = 0; x < 53; ++x) wide.Picture.Line(0)[x] = static_cast<uint8_t>(source(x));
    wide.Transparent = true;
    wide.TransparentColor = 250;
    TSurface s(60, 1);
    s.Fill(99);
    // Starting at column 1 shifts the picture off the row's beginning and leaves a free pixel on
    // each side to show writes that go too far.
    s.Draw(1, 0, wide, 0);
    EXPECT_EQ(s.PixelAt(0, 0), 99);
    EXPECT_EQ(s.PixelAt(54, 0), 99);
    for (int x = 0; x < 53; ++x) EXPECT_EQ(s.PixelAt(x + 1, 0), source(x) == 250 ? 99 : source(x)) << x;
}

TEST_F(PictureFixture, StretchDrawScalesOnePatternWithTransparency)
{
    Image.Transparent = true;
    TSurface s(12, 8);
    s.Fill(7);
    s.StretchDraw(TRect{0, 0, 6, 4}, Image, 1);   // 3x2 doubled
    EXPECT_EQ(s.PixelAt(0, 0), 2);
    EXPECT_EQ(s.PixelAt(1, 3), 2);
    EXPECT_EQ(s.PixelAt(2, 0), 7);   // the hole, doubled
    EXPECT_EQ(s.PixelAt(3, 1), 7);
    EXPECT_EQ(s.PixelAt(2, 2), 2);
    EXPECT_EQ(s.PixelAt(6, 0), 7);
    // The target has 6 * 4 = 24 pixels, and the single hole doubled both ways takes 4 of them.
    EXPECT_EQ(CountOf(s, 2), 24 - 4);
}

TEST(Surface, BlitCopiesClipped)
{
    TSurface src(3, 3);
    src.Fill(4);
    TSurface dst(5, 5);
    dst.Blit(3, -1, src);
    // Columns 3 to 4 and rows 0 to 1 are all that is left of the 3 x 3 source.
    EXPECT_EQ(CountOf(dst, 4), 2 * 2);
    EXPECT_EQ(dst.PixelAt(4, 1), 4);
    EXPECT_EQ(dst.PixelAt(4, 2), 0);
}

TEST(PresentPath, ConvertsThroughThePaletteIntoArgbRows)
{
    TSurface page(3, 2);
    page.Line(0)[1] = 5;
    page.Line(1)[2] = 255;
    TPalette palette;
    palette.Entries[0] = {1, 2, 3, 0};
    palette.Entries[5] = {0x12, 0x34, 0x56, 0};
    palette.Entries[255] = {255, 255, 255, 0};
    // Each output row is 4 pixels long for a page only 3 wide, so row 1 begins at out[4] and its
    // last pixel is out[6]. The filler value shows whether the spare pixel is written.
    std::vector<uint32_t> out(4 * 2, 0xDEADBEEF);
    ConvertToArgb(page, palette, out.data(), 4);
    EXPECT_EQ(out[0], 0xFF010203u);
    // Entry 5 lands as red, green, blue from high to low, with the top byte forced to FF although
    // the entry's fourth field is 0.
    EXPECT_EQ(out[1], 0xFF123456u);
    EXPECT_EQ(out[3], 0xDEADBEEFu);   // beyond the row: untouched
    EXPECT_EQ(out[6], 0xFFFFFFFFu);
}

TEST(SurfaceText, DrawsInkOnlyWithAClearBrushAndClipsToTheRectangle)
{
    TTextRenderer renderer;
    TSurface s(200, 60);
    s.SetTextRenderer(&renderer);
    s.Fill(3);
    const TFontSpec font{Sjis(u8"ＭＳ Ｐゴシック"), 12};
    s.TextOut(10, 10, "Hello", font, 9);
    int ink = CountOf(s, 9);
    EXPECT_GT(ink, 10);
    // Every pixel is either ink or the old colour, so there is neither a background box nor a
    // blended edge.
    EXPECT_EQ(ink + CountOf(s, 3), 200 * 60);   // no background box
    s.Fill(3);
    // The text begins at the same place as before, but the rectangle ends at column 20, so some
    // ink must remain and some must be lost.
    s.TextRect(TRect{0, 0, 20, 60}, 10, 10, "Hello", font, 9);
    int clipped = CountOf(s, 9);
    EXPECT_GT(clipped, 0);
    EXPECT_LT(clipped, ink);
    for (int y = 0; y < 60; ++y)
        for (int x = 20; x < 200; ++x) ASSERT_EQ(s.PixelAt(x, y), 3);
}

TEST(SurfaceText, NoRendererIsAnError)
{
    TSurface s(10, 10);
    EXPECT_THROW(s.TextOut(0, 0, "x", TFontSpec{}, 1), EGameError);
}

}  // namespace

namespace {

// mended: a text near the end of the range overflowed its rectangle's far edges.
TEST(SurfaceText, TextAtTheEndsOfTheRangeDrawsNothingAndIsSafe)
{
    TTextRenderer renderer;
    TSurface s(40, 20);
    s.SetTextRenderer(&renderer);
    s.Fill(3);
    const TFontSpec font{Sjis(u8"ＭＳ Ｐゴシック"), 12};
    struct Case { int x, y; };
    // Adding the text's width or height to these positions would pass the largest 32-bit value and
    // wrap to a negative edge. The negative case lies so far out that nothing can be visible.
    for (auto c : {Case{INT32_MAX - 2, 5}, Case{5, INT32_MAX - 1}, Case{INT32_MIN, INT32_MIN}, Case{INT32_MAX, INT32_MAX}}) {
        s.TextOut(c.x, c.y, "X", font, 9);
        EXPECT_EQ(CountOf(s, 9), 0) << c.x << "," << c.y;
    }
    // Shows that the range handling does not simply reject negative positions.
    s.TextOut(-3, -3, "X", font, 9);   // partly inside: drawn where it crosses the picture
    EXPECT_GT(CountOf(s, 9), 0);
}

}  // namespace
