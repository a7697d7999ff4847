// Reader and writer of our image archive ("MVIA"). The layout is documented in docs/image-archive.md.
//
//   header   "MVIA", u16 version (1), u16 0, u32 image count, u32 file size
//   palette  256 x (R, G, B, flags)
//   images   u8 name length, name, u32 width, u32 height, u32 pattern width, u32 pattern height,
//            u8 flags (bit 0: transparent), u8 transparent index, u8 encoding (0 stored, 1 deflate),
//            u8 0, u32 CRC-32 of the width*height pixels, u32 stored byte count, stored bytes
//
// All numbers are little-endian. The reader checks every length against the bytes that are really
// there before it looks at them, so a damaged file is reported and never read past its end.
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
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 16;
static_assert(kHeaderSize == 4 + 2 + 2 + 4 + 4, "signature, version, reserved, image count, file size");
constexpr size_t kPaletteSize = 256 * 4;
constexpr size_t kMinRecordSize = 1 + 1 + 16 + 4 + 4 + 4;   // one-byte name
constexpr uint32_t kMaxImages = 65536;
constexpr uint32_t kMaxSide = 1u << 20;
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;            // 256 MB for one picture
constexpr uint64_t kMaxFileSize = uint64_t(1) << 31;
constexpr uint8_t kStored = 0;
constexpr uint8_t kDeflate = 1;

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
    TReader(const std::string& path, const std::vector<uint8_t>& data) : Path(path), Data(data) {}

    size_t Left() const { return Data.size() - Pos; }
    size_t Position() const { return Pos; }
    void Need(size_t n) const
    {
        if (n > Left()) Fail(Path, kTruncated);
    }
    const uint8_t* Take(size_t n)
    {
        Need(n);
        const uint8_t* p = Data.data() + Pos;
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
    const std::vector<uint8_t>& Data;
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

uint32_t Crc(const std::vector<uint8_t>& bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths as uInt; pictures are far below 4 GB but feed it in pieces anyway.
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t piece = std::min<size_t>(bytes.size() - done, 1u << 30);
        crc = crc32(crc, bytes.data() + done, static_cast<uInt>(piece));
        done += piece;
    }
    return static_cast<uint32_t>(crc);
}

std::string ImageLabel(size_t index, const std::string& name)
{
    return "image " + std::to_string(index) + (name.empty() ? std::string() : " '" + name + "'");
}

// The checks that both the reader and the writer apply to one entry; returns an empty text when sound.
std::string CheckEntry(const TArchiveImage& image)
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
    if (image.Pixels.size() != size_t(image.Width) * size_t(image.Height)) return "pixel count does not match the size";
    return {};
}

std::vector<uint8_t> Inflate(const std::string& path, const std::string& label, const uint8_t* src, size_t srcSize,
                             size_t outSize)
{
    std::vector<uint8_t> out(outSize);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) Fail(path, kDamaged, label + ": cannot start the decoder");
    zs.next_in = const_cast<Bytef*>(src);
    zs.avail_in = static_cast<uInt>(srcSize);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(outSize);
    const int rc = inflate(&zs, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && zs.avail_out == 0 && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!whole) Fail(path, kDamaged, label + ": compressed pixels do not decode to the picture size");
    return out;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& pixels)
{
    uLongf size = compressBound(static_cast<uLong>(pixels.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, pixels.data(), static_cast<uLong>(pixels.size()), 1) != Z_OK) return {};
    out.resize(size);
    return out;
}

}  // namespace

TImageArchive ReadImageArchive(const std::string& path)
{
    std::ifstream file(NativePath(path), std::ios::binary);
    if (!file) Fail(path, kCannotOpen);
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    if (length < 0) Fail(path, kCannotOpen);
    if (uint64_t(length) > kMaxFileSize) Fail(path, kForeign);
    file.seekg(0, std::ios::beg);
    std::vector<uint8_t> data(static_cast<size_t>(length));
    if (!data.empty() && !file.read(reinterpret_cast<char*>(data.data()), length)) Fail(path, kCannotOpen);

    TReader in(path, data);
    if (data.size() < 4 || std::memcmp(data.data(), kMagic, 4) != 0) Fail(path, kForeign);
    in.Take(4);
    const uint16_t version = in.U16();
    if (version != kVersion) Fail(path, kForeign, {});
    in.U16();
    const uint32_t count = in.U32();
    const uint32_t declaredSize = in.U32();
    if (declaredSize > data.size()) Fail(path, kTruncated);
    if (declaredSize < data.size()) Fail(path, kDamaged, "bytes after the declared end of the file");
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
        const std::string label = ImageLabel(i, image.Name);
        const uint32_t width = in.U32();
        const uint32_t height = in.U32();
        const uint32_t patternWidth = in.U32();
        const uint32_t patternHeight = in.U32();
        const uint8_t flags = in.U8();
        image.TransparentColor = in.U8();
        const uint8_t encoding = in.U8();
        const uint8_t reserved = in.U8();
        const uint32_t crc = in.U32();
        const uint32_t storedSize = in.U32();
        if (width > kMaxSide || height > kMaxSide || patternWidth > kMaxSide || patternHeight > kMaxSide)
            Fail(path, kDamaged, label + ": size out of range");
        if ((flags & ~1u) != 0 || reserved != 0) Fail(path, kDamaged, label + ": unknown flags");
        image.Width = int(width);
        image.Height = int(height);
        image.PatternWidth = int(patternWidth);
        image.PatternHeight = int(patternHeight);
        image.Transparent = (flags & 1u) != 0;
        const uint64_t pixelCount = uint64_t(width) * uint64_t(height);
        if (pixelCount > kMaxPixels) Fail(path, kDamaged, label + ": picture too large");
        const uint8_t* stored = in.Take(storedSize);
        if (encoding == kStored) {
            if (storedSize != pixelCount) Fail(path, kDamaged, label + ": stored pixels do not match the picture size");
            image.Pixels.assign(stored, stored + storedSize);
        } else if (encoding == kDeflate) {
            image.Pixels = Inflate(path, label, stored, storedSize, size_t(pixelCount));
        } else {
            Fail(path, kDamaged, label + ": unknown encoding " + std::to_string(encoding));
        }
        const std::string problem = CheckEntry(image);
        if (!problem.empty()) Fail(path, kDamaged, label + ": " + problem);
        if (Crc(image.Pixels) != crc) Fail(path, kDamaged, label + ": checksum mismatch");
        if (!names.insert(image.Name).second) Fail(path, kDamaged, label + ": name used twice");
        archive.Images.push_back(std::move(image));
    }
    if (in.Left() != 0) Fail(path, kDamaged, "bytes after the last image");
    return archive;
}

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
        const std::string problem = CheckEntry(image);
        if (!problem.empty()) Fail(path, kCannotWrite, ": " + ImageLabel(i, image.Name) + ": " + problem);
        if (!names.insert(image.Name).second) Fail(path, kCannotWrite, ": " + ImageLabel(i, image.Name) + ": name used twice");
    }
    // Compressing is the slow part; the pictures are packed side by side, the bytes stay the same.
    std::vector<std::vector<uint8_t>> packs(archive.Images.size());
    {
        const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        std::vector<std::thread> pool;
        for (size_t t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                for (size_t i = t; i < packs.size(); i += threads) packs[i] = Deflate(archive.Images[i].Pixels);
            });
        for (std::thread& t : pool) t.join();
    }
    for (size_t i = 0; i < archive.Images.size(); ++i) {
        const TArchiveImage& image = archive.Images[i];
        std::vector<uint8_t>& packed = packs[i];
        const bool deflated = !packed.empty() && packed.size() < image.Pixels.size();
        const std::vector<uint8_t>& stored = deflated ? packed : image.Pixels;
        PutU8(out, static_cast<uint8_t>(image.Name.size()));
        out.insert(out.end(), image.Name.begin(), image.Name.end());
        PutU32(out, uint32_t(image.Width));
        PutU32(out, uint32_t(image.Height));
        PutU32(out, uint32_t(image.PatternWidth));
        PutU32(out, uint32_t(image.PatternHeight));
        PutU8(out, image.Transparent ? 1 : 0);
        PutU8(out, image.TransparentColor);
        PutU8(out, deflated ? kDeflate : kStored);
        PutU8(out, 0);
        PutU32(out, Crc(image.Pixels));
        PutU32(out, static_cast<uint32_t>(stored.size()));
        out.insert(out.end(), stored.begin(), stored.end());
        if (out.size() > kMaxFileSize) Fail(path, kCannotWrite, ": archive too large");
    }
    SetU32(out, 12, static_cast<uint32_t>(out.size()));

    std::ofstream file(NativePath(path), std::ios::binary | std::ios::trunc);
    if (!file) Fail(path, kCannotWrite);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    file.close();
    if (!file) Fail(path, kCannotWrite);
}
