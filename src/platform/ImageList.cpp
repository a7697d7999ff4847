/*
 * Keeps named pictures and cuts them into equally sized patterns numbered row by row. Loading
 * takes over the archive's palette and still-packed pixels, so a picture whose pixels do not
 * decode fails at first use, not here.
 */
#include "ImageList.h"

#include <algorithm>

#include "ImageArchive.h"
#include "Text.h"

int TPictureItem::PatternCount() const
{
    if (Picture.Width() <= 0 || Picture.Height() <= 0) return 0;
    if (!HasPatternSize()) return 1;
    // Whole patterns only: a 100-pixel width with 32-pixel patterns gives 3 across, and the last 4
    // columns belong to none.
    int across = Picture.Width() / PatternWidth;
    int down = Picture.Height() / PatternHeight;
    // A pattern larger than the picture still shows the picture once.
    return std::max(1, across * down);
}

TRect TPictureItem::PatternRect(int i) const
{
    if (i < 0 || i >= PatternCount()) return TRect{};
    int w = Width(), h = Height();
    // At least 1, or a pattern wider than the picture would make the modulo below divide by zero.
    // With 3 across and 32x32 patterns, i = 4 gives x = 32, y = 32.
    int across = std::max(1, Picture.Width() / w);
    int x = (i % across) * w;
    int y = (i / across) * h;
    return TRect{x, y, x + w, y + h};
}

TPictureItem& TImageList::Add()
{
    // Held by pointer, so references handed out earlier survive the vector growing.
    Items.push_back(std::make_unique<TPictureItem>());
    return *Items.back();
}

TPictureItem* TImageList::TryFind(std::string_view name)
{
    // The archive rejects only exact duplicates; of names differing in case, the first wins.
    for (auto& item : Items)
        if (SameTextIgnoreCase(item->Name, name)) return item.get();
    return nullptr;
}

TPictureItem& TImageList::Find(std::string_view name)
{
    if (TPictureItem* item = TryFind(name)) return *item;
    throw EGameError(MessageOf(u8"画像 '%1' が見つかりません", {std::string(name)}));
}

const TPictureItem& TImageList::Find(std::string_view name) const
{
    return const_cast<TImageList*>(this)->Find(name);
}

void TImageList::LoadFromFile(const std::string& path)
{
    // Cleared before opening, so a throw leaves the list empty.
    Items.clear();
    Colors = TPalette{};
    // Only the index is read here; each picture is decoded when first drawn.
    TImageArchive archive = OpenImageArchive(path);   // raises, naming the file
    std::vector<std::unique_ptr<TPictureItem>> loaded;
    loaded.reserve(archive.Images.size());
    for (TArchiveImage& source : archive.Images) {
        auto item = std::make_unique<TPictureItem>();
        item->Name = std::move(source.Name);
        item->Picture.AdoptStored(source.Width, source.Height, std::move(source.Stored));
        item->PatternWidth = source.PatternWidth;
        item->PatternHeight = source.PatternHeight;
        item->Transparent = source.Transparent;
        item->TransparentColor = source.TransparentColor;
        loaded.push_back(std::move(item));
    }
    Items = std::move(loaded);
    Colors = archive.Palette;
}
