/*
 * Fills an image list with solid-colour pattern strips painted in memory. A table of names and
 * sizes drives AddSpritePictures, which hands each row to AddTestPicture to append and paint.
 */
#include "support/Pictures.h"

namespace {

constexpr uint8_t kTransparent = 255;

struct TPictureShape {
    const char* Name;
    int Width, Height, Count;
};

// Pattern sizes and counts of the game's archive (72 headings of 5 degrees for the aircraft).
constexpr TPictureShape kSprites[] = {
    {"hayabusa", 80, 80, 72}, {"spitfire", 84, 84, 72}, {"hurricane", 78, 78, 72}, {"P40", 78, 78, 72},
    {"F6F", 86, 86, 72},      {"hayabusa_JIB", 20, 16, 20}, {"50cal", 6, 6, 1},    {"bomb", 10, 10, 1},
    {"cross", 16, 16, 1},     {"Explosion", 64, 64, 8},   {"explosion_s", 24, 24, 8}, {"Smoke", 20, 20, 4},
    {"rocket_smoke", 14, 14, 4},
};

}  // namespace

TPictureItem& AddTestPicture(TImageList& list, const std::string& name, int w, int h, int count, uint8_t color)
{
    TPictureItem& item = list.Add();
    item.Name = name;
    item.PatternWidth = w;
    item.PatternHeight = h;
    item.Transparent = true;
    item.TransparentColor = kTransparent;
    item.Picture.SetSize(w * count, h);
    item.Picture.Fill(kTransparent);
    // Each rectangle stays one pixel inside its pattern: with w = 20, pattern 1 spans 20 to 40 and
    // its rectangle runs from 21 to 39.
    for (int i = 0; i < count; ++i) item.Picture.FillRect(TRect{i * w + 1, 1, (i + 1) * w - 1, h - 1}, color);
    return item;
}

void AddSpritePictures(TImageList& list)
{
    // Colours follow table order, 1 for the first row to 13 for the last, so none equals
    // kTransparent; reordering the rows changes them.
    uint8_t color = 1;
    for (const TPictureShape& s : kSprites) AddTestPicture(list, s.Name, s.Width, s.Height, s.Count, color++);
}
