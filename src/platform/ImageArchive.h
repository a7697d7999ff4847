// Our image archive format ("MVIA"), shared by the image list (reader) and the asset generator (writer).
// Layout (little-endian): see docs in the .cpp and docs/image-archive.md.
#pragma once

#include <memory>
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
    // From OpenImageArchive: the pixels as stored, decoded when first needed (Pixels stays empty).
    std::shared_ptr<const TStoredPixels> Stored;
};

struct TImageArchive {
    TPalette Palette;
    std::vector<TArchiveImage> Images;
};

// Reads the index and keeps each picture's stored pixels for decoding on first use. Every size,
// name and checksum is checked here; pixels that do not decode raise EGameError when first decoded.
// Raises EGameError (message names the file and what is wrong) for a missing, truncated or foreign file.
TImageArchive OpenImageArchive(const std::string& path);
// The same with every picture decoded into Pixels (so any fault of the file is raised here).
TImageArchive ReadImageArchive(const std::string& path);
// Raises EGameError when the file cannot be written. The output is the same bytes for the same input.
void WriteImageArchive(const std::string& path, const TImageArchive& archive);
