// Named pictures cut into patterns, loaded from our image archive (see ImageArchive.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Surface.h"

struct TPictureItem {
    std::string Name;                 // case as stored; lookup ignores case
    TSurface Picture;                 // the whole 8-bit picture
    int PatternWidth = 0;             // 0: no pattern size, the whole picture is one pattern
    int PatternHeight = 0;
    bool Transparent = false;
    uint8_t TransparentColor = 0;     // palette index
    bool SystemMemory = false;

    // The pattern size actually used: the pattern size, or the whole picture without one.
    int Width() const { return PatternWidth > 0 ? PatternWidth : Picture.Width(); }
    int Height() const { return PatternHeight > 0 ? PatternHeight : Picture.Height(); }
    bool HasPatternSize() const { return PatternWidth > 0 && PatternHeight > 0; }
    // Patterns across then down; at least 1 for a non-empty picture.
    int PatternCount() const;
    // The rectangle of pattern i within the picture (an empty rectangle outside 0..PatternCount-1).
    TRect PatternRect(int i) const;
};

class TImageList {
public:
    // Replaces the contents with the archive's images and palette. A missing, truncated or foreign
    // file raises EGameError with a message naming the file; the list is then left empty.
    // The pictures stay stored until first used (see TSurface::AdoptStored).
    void LoadFromFile(const std::string& path);

    int Count() const { return static_cast<int>(Items.size()); }
    TPictureItem& Item(int i) { return *Items[static_cast<size_t>(i)]; }
    const TPictureItem& Item(int i) const { return *Items[static_cast<size_t>(i)]; }
    TPictureItem& Add();               // appends an empty item (the list keeps ownership)

    // Lookup ignoring letter case; a missing name raises "画像 '%s' が見つかりません".
    TPictureItem& Find(std::string_view name);
    const TPictureItem& Find(std::string_view name) const;
    TPictureItem* TryFind(std::string_view name);

    // The combined 256-entry colour table of the archive.
    const TPalette& Palette() const { return Colors; }
    TPalette& Palette() { return Colors; }

private:
    std::vector<std::unique_ptr<TPictureItem>> Items;
    TPalette Colors;
};
