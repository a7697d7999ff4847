// Our image archive format ("MVIA"), shared by the image list (reader) and the asset generator (writer).
// Layout (little-endian): see docs in the .cpp and docs/image-archive.md.
#pragma once

#include <string>
#include <vector>

#include "Surface.h"

struct TArchiveImage {
    std::string Name;
    int Width = 0;
    int Height = 0;
    int PatternWidth = 0;
    int PatternHeight = 0;
    bool Transparent = false;
    uint8_t TransparentColor = 0;
    std::vector<uint8_t> Pixels;   // Width * Height palette indices, rows top to bottom
};

struct TImageArchive {
    TPalette Palette;
    std::vector<TArchiveImage> Images;
};

// Raises EGameError (message names the file and what is wrong) for a missing, truncated or foreign file.
TImageArchive ReadImageArchive(const std::string& path);
// Raises EGameError when the file cannot be written. The output is the same bytes for the same input.
void WriteImageArchive(const std::string& path, const TImageArchive& archive);
