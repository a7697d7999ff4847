// Reader and writer of our image archive ("MVIA"). The layout is documented in docs/image-archive.md.
//
//   header   "MVIA", u16 version (2), u16 0, u32 image count, u32 file size
//   palette  256 x (R, G, B, flags)
//   images   u8 name length, name, u32 width, u32 height, u32 pattern width, u32 pattern height,
//            u8 flags (bit 0: transparent), u8 transparent index, u8 layout (0: one stream, 1: one
//            stream per pattern-sized tile), u8 0, then the streams, each
//            u8 encoding (0 stored, 1 deflate), u32 CRC-32 of the stored bytes, u32 stored byte count, stored bytes
//
// All numbers are little-endian. The reader checks every length and checksum against the bytes that
// are really there before it looks at them, so a damaged file is reported and never read past its end.
// The game keeps the streams as stored and decodes each on first use (a large ground sheet a tile at a time).
#include "ImageArchive.h"
#include "Text.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <thread>

namespace {

constexpr char kMagic[4] = {'M', 'V', 'I', 'A'};
constexpr uint16_t kVersion = 2;
constexpr size_t kHeaderSize = 16;
static_assert(kHeaderSize == 4 + 2 + 2 + 4 + 4, "signature, version, reserved, image count, file size");
constexpr size_t kPaletteSize = 256 * 4;
constexpr size_t kStreamHeaderSize = 1 + 4 + 4;
constexpr size_t kMinRecordSize = 1 + 1 + 16 + 4 + kStreamHeaderSize;   // one-byte name, one stream
constexpr uint32_t kMaxImages = 65536;
constexpr uint32_t kMaxSide = 1u << 20;
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;            // 256 MB for one picture
constexpr uint64_t kMaxFileSize = uint64_t(1) << 31;
constexpr uint8_t kStored = 0;
constexpr uint8_t kDeflate = 1;
// A tile that differs little from an earlier one of the same sheet: u32 that tile's number, then
// the deflated bytewise XOR of the two (ground chips share most of their pixels).
constexpr uint8_t kDeflateXorTile = 2;
constexpr int kMaxReferenceDepth = 6;   // a chip decodes at most this many others first
constexpr size_t kSimilaritySampleStep = 97;
constexpr uint8_t kOneStream = 0;
constexpr uint8_t kPatternTiles = 1;
// Larger pictures with a pattern size are stored a pattern at a time, so the game decodes only the
// ones it draws (the ground sheet); smaller ones compress better whole.
constexpr uint64_t kTiledAbove = uint64_t(4) << 20;
constexpr int kDeflateLevel = 9;   // the archive is written once; inflating costs the same at any level

// The messages: %1 is the file's path, %2 what was wrong where that is known.
const char8_t* const kCannotOpen = u8"%1 を開けません";
const char8_t* const kForeign = u8"%1 は画像アーカイブではありません";
const char8_t* const kTruncated = u8"%1 が途中で切れています";
const char8_t* const kDamaged = u8"%1 の画像データが壊れています: %2";
const char8_t* const kCannotWrite = u8"%1 に書き込めません%2";

[[noreturn]] void Fail(const std::string& path, const char8_t* what, const std::string& detail = {})
{
    throw EGameError(MessageOf(what, {path, detail}));
}

// Reads from a byte buffer; every read first checks that the bytes are there.
class TReader {
public:
    TReader(const std::string& path, const uint8_t* data, size_t size) : Path(path), Data(data), Size(size) {}

    size_t Left() const { return Size - Pos; }
    size_t Position() const { return Pos; }
    void Need(size_t n) const
    {
        if (n > Left()) Fail(Path, kTruncated);
    }
    const uint8_t* Take(size_t n)
    {
        Need(n);
        const uint8_t* p = Data + Pos;
        Pos += n;
        return p;
    }
    uint8_t U8() { return *Take(1); }
    uint16_t U16()
    {
        const uint8_t* p = Take(2);
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }

private:
    const std::string& Path;
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};

void PutU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Crc(const uint8_t* bytes, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths as uInt; pictures are far below 4 GB but feed it in pieces anyway.
    size_t done = 0;
    while (done < size) {
        const size_t piece = std::min<size_t>(size - done, 1u << 30);
        crc = crc32(crc, bytes + done, static_cast<uInt>(piece));
        done += piece;
    }
    return static_cast<uint32_t>(crc);
}

std::string ImageLabel(size_t index, const std::string& name)
{
    return "image " + std::to_string(index) + (name.empty() ? std::string() : " '" + name + "'");
}

// The checks that both the reader and the writer apply to one entry (the pixel count only where the
// pixels are given); returns an empty text when sound.
std::string CheckEntry(const TArchiveImage& image, bool withPixels)
{
    if (image.Name.empty() || image.Name.size() > 255) return "name must be 1 to 255 bytes";
    if (image.Name.find('\0') != std::string::npos) return "name holds a zero byte";
    if (image.Width < 1 || image.Height < 1 || uint32_t(image.Width) > kMaxSide || uint32_t(image.Height) > kMaxSide)
        return "picture size " + std::to_string(image.Width) + "x" + std::to_string(image.Height) + " out of range";
    if (uint64_t(image.Width) * uint64_t(image.Height) > kMaxPixels) return "picture too large";
    const bool noPattern = image.PatternWidth == 0 && image.PatternHeight == 0;
    const bool pattern = image.PatternWidth > 0 && image.PatternHeight > 0 && image.PatternWidth <= image.Width &&
                         image.PatternHeight <= image.Height;
    if (!noPattern && !pattern)
        return "pattern size " + std::to_string(image.PatternWidth) + "x" + std::to_string(image.PatternHeight) +
               " does not fit the picture";
    if (withPixels && image.Pixels.size() != size_t(image.Width) * size_t(image.Height))
        return "pixel count does not match the size";
    return {};
}

// The tiles a picture is stored in: the whole picture, or its pattern size (edge tiles smaller).
struct TTiling {
    int TileWidth = 0;
    int TileHeight = 0;
    int Across = 1;
    int Down = 1;
    int Count() const { return Across * Down; }
    TRect Rect(int k, int width, int height) const
    {
        const int x = (k % Across) * TileWidth, y = (k / Across) * TileHeight;
        return TRect{x, y, std::min(width, x + TileWidth), std::min(height, y + TileHeight)};
    }
};

TTiling Tiling(int width, int height, int patternWidth, int patternHeight, uint8_t layout)
{
    if (layout != kPatternTiles || patternWidth <= 0 || patternHeight <= 0) return TTiling{width, height, 1, 1};
    return TTiling{patternWidth, patternHeight, (width + patternWidth - 1) / patternWidth,
                   (height + patternHeight - 1) / patternHeight};
}

// One picture's streams as stored in the file, decoded on request.
class TArchivePixels final : public TStoredPixels {
public:
    struct TStream {
        uint8_t Encoding = kStored;
        size_t Offset = 0;   // into the file (for kDeflateXorTile: past the tile number)
        size_t Size = 0;
        int Reference = -1;  // kDeflateXorTile: the earlier tile XORed
    };

    TArchivePixels(std::string path, std::string label, int width, int height, const TTiling& tiling,
                   std::vector<TStream> streams, std::shared_ptr<const uint8_t[]> file)
        : TStoredPixels(tiling.TileWidth, tiling.TileHeight), Path(std::move(path)), Label(std::move(label)),
          Width(width), Height(height), Tiles(tiling), Streams(std::move(streams)), File(std::move(file))
    {
    }

    void DecodeTile(int k, uint8_t* out, size_t pitch) const override
    {
        if (k < 0 || k >= Tiles.Count()) Fail(Path, kDamaged, Label + ": no tile " + std::to_string(k));
        const TRect r = Tiles.Rect(k, Width, Height);
        const size_t rowBytes = size_t(r.Width()), rows = size_t(r.Height());
        const TStream& stream = Streams[size_t(k)];
        const uint8_t* src = File.get() + stream.Offset;
        if (stream.Encoding == kStored) {
            for (size_t y = 0; y < rows; ++y) std::memcpy(out + y * pitch, src + y * rowBytes, rowBytes);
            return;
        }
        if (stream.Encoding == kDeflateXorTile) DecodeTile(stream.Reference, out, pitch);   // an earlier tile: no loop
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK) Fail(Path, kDamaged, Label + ": cannot start the decoder");
        zs.next_in = const_cast<Bytef*>(src);
        zs.avail_in = static_cast<uInt>(stream.Size);
        int rc = Z_OK;
        bool whole = true;
        if (stream.Encoding == kDeflate) {
            // Inflated row by row straight into place.
            for (size_t y = 0; y < rows && whole; ++y) {
                zs.next_out = out + y * pitch;
                zs.avail_out = static_cast<uInt>(rowBytes);
                while (zs.avail_out > 0 && rc == Z_OK) rc = inflate(&zs, Z_NO_FLUSH);
                whole = zs.avail_out == 0 && (rc == Z_OK || rc == Z_STREAM_END);
            }
        } else {
            // Inflated a piece at a time and XORed over the reference tile already in place.
            uint8_t piece[4096];
            size_t y = 0, x = 0;
            while (whole && y < rows) {
                zs.next_out = piece;
                zs.avail_out = static_cast<uInt>(std::min<size_t>(sizeof piece, (rows - y) * rowBytes - x));
                const uInt wanted = zs.avail_out;
                if (rc == Z_OK) rc = inflate(&zs, Z_NO_FLUSH);
                const size_t got = wanted - zs.avail_out;
                for (size_t i = 0; i < got; ++i) {
                    out[y * pitch + x] ^= piece[i];
                    if (++x == rowBytes) {
                        x = 0;
                        ++y;
                    }
                }
                whole = rc == Z_OK || (rc == Z_STREAM_END && y == rows);
            }
        }
        if (whole && rc != Z_STREAM_END) {
            // Every pixel is there: the stream must end now, with nothing more to give.
            uint8_t extra = 0;
            zs.next_out = &extra;
            zs.avail_out = 1;
            rc = inflate(&zs, Z_NO_FLUSH);
            whole = rc == Z_STREAM_END && zs.avail_out == 1;
        }
        whole = whole && zs.avail_in == 0;
        inflateEnd(&zs);
        if (!whole) Fail(Path, kDamaged, Label + ": compressed pixels do not decode to the picture size");
    }

private:
    std::string Path;
    std::string Label;
    int Width;
    int Height;
    TTiling Tiles;
    std::vector<TStream> Streams;
    // The whole archive as read, shared by its pictures (no second copy of the stored bytes).
    std::shared_ptr<const uint8_t[]> File;
};

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& pixels)
{
    uLongf size = compressBound(static_cast<uLong>(pixels.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, pixels.data(), static_cast<uLong>(pixels.size()), kDeflateLevel) != Z_OK) return {};
    out.resize(size);
    return out;
}

}  // namespace

TImageArchive OpenImageArchive(const std::string& path)
{
    std::ifstream file(NativePath(path), std::ios::binary);
    if (!file) Fail(path, kCannotOpen);
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    if (length < 0) Fail(path, kCannotOpen);
    if (uint64_t(length) > kMaxFileSize) Fail(path, kForeign);
    file.seekg(0, std::ios::beg);
    // Not filled first: the read puts every byte in.
    const size_t size = static_cast<size_t>(length);
    std::shared_ptr<uint8_t[]> bytes(new uint8_t[std::max<size_t>(size, 1)]);
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.get()), length)) Fail(path, kCannotOpen);
    file.close();
    const std::shared_ptr<const uint8_t[]> shared = std::move(bytes);

    TReader in(path, shared.get(), size);
    if (size < 4 || std::memcmp(shared.get(), kMagic, 4) != 0) Fail(path, kForeign);
    in.Take(4);
    const uint16_t version = in.U16();
    if (version != kVersion) Fail(path, kForeign, {});
    in.U16();
    const uint32_t count = in.U32();
    const uint32_t declaredSize = in.U32();
    if (declaredSize > size) Fail(path, kTruncated);
    if (declaredSize < size) Fail(path, kDamaged, "bytes after the declared end of the file");
    if (count > kMaxImages) Fail(path, kDamaged, std::to_string(count) + " images is more than the format allows");
    // Each record takes at least kMinRecordSize bytes: a count that cannot fit means a cut file.
    if (uint64_t(count) * kMinRecordSize > in.Left() - std::min(in.Left(), kPaletteSize)) Fail(path, kTruncated);

    TImageArchive archive;
    const uint8_t* pal = in.Take(kPaletteSize);
    for (int i = 0; i < 256; ++i)
        archive.Palette.Entries[size_t(i)] = TPaletteEntry{pal[4 * i], pal[4 * i + 1], pal[4 * i + 2], pal[4 * i + 3]};

    std::set<std::string> names;
    archive.Images.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        TArchiveImage image;
        const uint8_t nameLength = in.U8();
        const uint8_t* name = in.Take(nameLength);
        image.Name.assign(reinterpret_cast<const char*>(name), nameLength);
        std::string label = ImageLabel(i, image.Name);
        const uint32_t width = in.U32();
        const uint32_t height = in.U32();
        const uint32_t patternWidth = in.U32();
        const uint32_t patternHeight = in.U32();
        const uint8_t flags = in.U8();
        image.TransparentColor = in.U8();
        const uint8_t layout = in.U8();
        const uint8_t reserved = in.U8();
        if (width > kMaxSide || height > kMaxSide || patternWidth > kMaxSide || patternHeight > kMaxSide)
            Fail(path, kDamaged, label + ": size out of range");
        if ((flags & ~1u) != 0 || reserved != 0) Fail(path, kDamaged, label + ": unknown flags");
        image.Width = int(width);
        image.Height = int(height);
        image.PatternWidth = int(patternWidth);
        image.PatternHeight = int(patternHeight);
        image.Transparent = (flags & 1u) != 0;
        const std::string problem = CheckEntry(image, false);
        if (!problem.empty()) Fail(path, kDamaged, label + ": " + problem);
        if (layout != kOneStream && layout != kPatternTiles) Fail(path, kDamaged, label + ": unknown layout");
        if (layout == kPatternTiles && patternWidth == 0) Fail(path, kDamaged, label + ": tiles without a pattern size");
        if (!names.insert(image.Name).second) Fail(path, kDamaged, label + ": name used twice");

        const TTiling tiling = Tiling(image.Width, image.Height, image.PatternWidth, image.PatternHeight, layout);
        // Every stream takes at least its header: a tile count that cannot fit means a cut file.
        if (uint64_t(tiling.Count()) * kStreamHeaderSize > in.Left()) Fail(path, kTruncated);
        std::vector<TArchivePixels::TStream> streams(size_t(tiling.Count()));
        std::vector<int> depth(size_t(tiling.Count()), 0);
        for (int k = 0; k < tiling.Count(); ++k) {
            TArchivePixels::TStream& stream = streams[size_t(k)];
            stream.Encoding = in.U8();
            const uint32_t crc = in.U32();
            stream.Size = in.U32();
            stream.Offset = in.Position();
            const uint8_t* stored = in.Take(stream.Size);
            const TRect r = tiling.Rect(k, image.Width, image.Height);
            const uint64_t tilePixels = uint64_t(r.Width()) * uint64_t(r.Height());
            if (stream.Encoding != kStored && stream.Encoding != kDeflate && stream.Encoding != kDeflateXorTile)
                Fail(path, kDamaged, label + ": unknown encoding " + std::to_string(stream.Encoding));
            if (stream.Encoding == kStored && stream.Size != tilePixels)
                Fail(path, kDamaged, label + ": stored pixels do not match the picture size");
            if (Crc(stored, stream.Size) != crc) Fail(path, kDamaged, label + ": checksum mismatch");
            if (stream.Encoding == kDeflateXorTile) {
                if (stream.Size < 4) Fail(path, kDamaged, label + ": a tile without the number of its reference");
                const uint32_t reference = uint32_t(stored[0]) | (uint32_t(stored[1]) << 8) |
                                           (uint32_t(stored[2]) << 16) | (uint32_t(stored[3]) << 24);
                if (reference >= uint32_t(k)) Fail(path, kDamaged, label + ": a tile refers to a later one");
                const TRect other = tiling.Rect(int(reference), image.Width, image.Height);
                if (other.Width() != r.Width() || other.Height() != r.Height())
                    Fail(path, kDamaged, label + ": a tile refers to one of another size");
                depth[size_t(k)] = depth[reference] + 1;
                if (depth[size_t(k)] > kMaxReferenceDepth) Fail(path, kDamaged, label + ": tile references too deep");
                stream.Reference = int(reference);
                stream.Offset += 4;
                stream.Size -= 4;
            }
        }
        image.Stored = std::make_shared<TArchivePixels>(path, std::move(label), image.Width, image.Height, tiling,
                                                        std::move(streams), shared);
        archive.Images.push_back(std::move(image));
    }
    if (in.Left() != 0) Fail(path, kDamaged, "bytes after the last image");
    return archive;
}

TImageArchive ReadImageArchive(const std::string& path)
{
    TImageArchive archive = OpenImageArchive(path);
    for (TArchiveImage& image : archive.Images) {
        TSurface picture;
        picture.AdoptStored(image.Width, image.Height, std::move(image.Stored));
        image.Pixels = std::move(picture.Data());   // decodes every tile, raising on a fault
        image.Stored.reset();
    }
    return archive;
}

namespace {

// work(i) for i in 0..count-1 on up to eight threads; each i is done by one thread, so the
// results are the same bytes however the threads are scheduled.
template <typename Work>
void ForEachInParallel(size_t count, Work work)
{
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (size_t i = t; i < count; i += threads) work(i);
        });
    for (std::thread& t : pool) t.join();
}

}  // namespace

void WriteImageArchive(const std::string& path, const TImageArchive& archive)
{
    if (archive.Images.size() > kMaxImages) Fail(path, kCannotWrite, ": too many images");
    std::vector<uint8_t> out;
    out.insert(out.end(), kMagic, kMagic + 4);
    PutU16(out, kVersion);
    PutU16(out, 0);
    PutU32(out, static_cast<uint32_t>(archive.Images.size()));
    PutU32(out, 0);   // file size, filled in at the end
    for (const TPaletteEntry& e : archive.Palette.Entries) {
        PutU8(out, e.R);
        PutU8(out, e.G);
        PutU8(out, e.B);
        PutU8(out, e.Flags);
    }
    std::set<std::string> names;
    for (size_t i = 0; i < archive.Images.size(); ++i) {
        const TArchiveImage& image = archive.Images[i];
        const std::string problem = CheckEntry(image, true);
        if (!problem.empty()) Fail(path, kCannotWrite, ": " + ImageLabel(i, image.Name) + ": " + problem);
        if (!names.insert(image.Name).second) Fail(path, kCannotWrite, ": " + ImageLabel(i, image.Name) + ": name used twice");
    }
    // Each picture's streams: the whole picture, or one tile per pattern for large patterned ones.
    struct TPiece {
        size_t Image;
        int Tile;
        std::vector<uint8_t> Pixels;
        std::vector<uint8_t> Packed;
        int Reference = -1;                // the most alike earlier tile of the sheet, if any
        std::vector<uint8_t> PackedXor;    // the deflated XOR with it
    };
    std::vector<uint8_t> layouts;
    std::vector<TPiece> pieces;
    for (size_t i = 0; i < archive.Images.size(); ++i) {
        const TArchiveImage& image = archive.Images[i];
        const bool tiled = image.PatternWidth > 0 && uint64_t(image.Width) * uint64_t(image.Height) > kTiledAbove;
        layouts.push_back(tiled ? kPatternTiles : kOneStream);
        const TTiling tiling = Tiling(image.Width, image.Height, image.PatternWidth, image.PatternHeight, layouts.back());
        for (int k = 0; k < tiling.Count(); ++k) pieces.push_back(TPiece{i, k, {}, {}, -1, {}});
    }
    // Compressing is the slow part; the streams are packed side by side, the bytes stay the same.
    ForEachInParallel(pieces.size(), [&](size_t p) {
        TPiece& piece = pieces[p];
        const TArchiveImage& image = archive.Images[piece.Image];
        const TTiling tiling = Tiling(image.Width, image.Height, image.PatternWidth, image.PatternHeight, layouts[piece.Image]);
        const TRect r = tiling.Rect(piece.Tile, image.Width, image.Height);
        piece.Pixels.reserve(size_t(r.Width()) * size_t(r.Height()));
        for (int y = r.Top; y < r.Bottom; ++y) {
            const auto row = image.Pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(image.Width) + size_t(r.Left));
            piece.Pixels.insert(piece.Pixels.end(), row, row + r.Width());
        }
        piece.Packed = Deflate(piece.Pixels);
    });
    // A tile of a sheet that differs little from an earlier one is stored as the XOR with it: the
    // earlier tile of the same size with the most equal pixels on a sample, the chains kept short.
    {
        std::vector<int> depth(pieces.size(), 0);
        auto rectOf = [&](const TPiece& piece) {
            const TArchiveImage& image = archive.Images[piece.Image];
            return Tiling(image.Width, image.Height, image.PatternWidth, image.PatternHeight, layouts[piece.Image])
                .Rect(piece.Tile, image.Width, image.Height);
        };
        for (size_t p = 0; p < pieces.size(); ++p) {
            TPiece& piece = pieces[p];
            if (layouts[piece.Image] != kPatternTiles || piece.Tile == 0) continue;
            const TRect r = rectOf(piece);
            size_t best = p, bestSame = 0;
            for (size_t q = p - size_t(piece.Tile); q < p; ++q) {   // the sheet's earlier tiles
                const TRect other = rectOf(pieces[q]);
                if (depth[q] >= kMaxReferenceDepth || other.Width() != r.Width() || other.Height() != r.Height()) continue;
                size_t same = 0;
                for (size_t i = 0; i < piece.Pixels.size(); i += kSimilaritySampleStep)
                    same += piece.Pixels[i] == pieces[q].Pixels[i];
                if (best == p || same > bestSame) {
                    best = q;
                    bestSame = same;
                }
            }
            if (best == p) continue;
            piece.Reference = pieces[best].Tile;
            depth[p] = depth[best] + 1;
        }
        ForEachInParallel(pieces.size(), [&](size_t p) {
            TPiece& piece = pieces[p];
            if (piece.Reference < 0) return;
            const TPiece& base = pieces[p - size_t(piece.Tile - piece.Reference)];
            std::vector<uint8_t> delta(piece.Pixels.size());
            for (size_t i = 0; i < delta.size(); ++i) delta[i] = piece.Pixels[i] ^ base.Pixels[i];
            piece.PackedXor = Deflate(delta);
        });
    }
    size_t next = 0;
    for (size_t i = 0; i < archive.Images.size(); ++i) {
        const TArchiveImage& image = archive.Images[i];
        PutU8(out, static_cast<uint8_t>(image.Name.size()));
        out.insert(out.end(), image.Name.begin(), image.Name.end());
        PutU32(out, uint32_t(image.Width));
        PutU32(out, uint32_t(image.Height));
        PutU32(out, uint32_t(image.PatternWidth));
        PutU32(out, uint32_t(image.PatternHeight));
        PutU8(out, image.Transparent ? 1 : 0);
        PutU8(out, image.TransparentColor);
        PutU8(out, layouts[i]);
        PutU8(out, 0);
        for (; next < pieces.size() && pieces[next].Image == i; ++next) {
            const TPiece& piece = pieces[next];
            const bool deflated = !piece.Packed.empty() && piece.Packed.size() < piece.Pixels.size();
            std::vector<uint8_t> stored = deflated ? piece.Packed : piece.Pixels;
            uint8_t encoding = deflated ? kDeflate : kStored;
            if (piece.Reference >= 0 && !piece.PackedXor.empty() && 4 + piece.PackedXor.size() < stored.size()) {
                encoding = kDeflateXorTile;
                stored.clear();
                PutU32(stored, uint32_t(piece.Reference));
                stored.insert(stored.end(), piece.PackedXor.begin(), piece.PackedXor.end());
            }
            PutU8(out, encoding);
            PutU32(out, Crc(stored.data(), stored.size()));
            PutU32(out, static_cast<uint32_t>(stored.size()));
            out.insert(out.end(), stored.begin(), stored.end());
            if (out.size() > kMaxFileSize) Fail(path, kCannotWrite, ": archive too large");
        }
    }
    SetU32(out, 12, static_cast<uint32_t>(out.size()));

    std::ofstream file(NativePath(path), std::ios::binary | std::ios::trunc);
    if (!file) Fail(path, kCannotWrite);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    file.close();
    if (!file) Fail(path, kCannotWrite);
}
