// movrak-cp932-table OUT.cpp: writes the game's CP932 conversion tables as plain C++ data, read
// from the C library's iconv "CP932" on the build host, so the game itself needs no iconv (there
// is none on Windows or in the browser) and a cross build compiles the same tables.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Cp932Table.h"

namespace {

using cp932::kNone;

class TIconv {
public:
    TIconv(const char* to, const char* from) : Cd(iconv_open(to, from))
    {
        if (Cd == reinterpret_cast<iconv_t>(-1)) {
            std::fprintf(stderr, "movrak-cp932-table: iconv cannot convert %s to %s\n", from, to);
            std::exit(1);
        }
    }
    ~TIconv() { iconv_close(Cd); }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    // The whole of `in` converted, or false when iconv rejects it or wants more input.
    bool Convert(const std::string& in, std::string& out) const
    {
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(Cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
        if (iconv(Cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
        out.assign(buffer, static_cast<size_t>(outPtr - buffer));
        return true;
    }

private:
    iconv_t Cd;
};

// One character decoded to UCS-4, or kNone.
uint32_t DecodeOne(const TIconv& decoder, const std::string& bytes)
{
    std::string out;
    if (!decoder.Convert(bytes, out) || out.size() != 4) return kNone;
    uint32_t c = 0;
    for (int i = 3; i >= 0; --i) c = c << 8 | static_cast<unsigned char>(out[static_cast<size_t>(i)]);
    return c;
}

[[noreturn]] void Fail(const char* what, unsigned value)
{
    std::fprintf(stderr, "movrak-cp932-table: unexpected conversion (%s %X)\n", what, value);
    std::exit(1);
}

void WriteRows(std::ostringstream& out, const char* name, const std::vector<std::vector<uint16_t>>& rows)
{
    out << "const uint16_t " << name << "[][256] = {\n";
    for (const auto& row : rows) {
        out << "    {";
        for (size_t i = 0; i < row.size(); ++i) out << (i % 16 == 0 ? "\n        " : " ") << "0x" << std::hex << row[i] << std::dec << ",";
        out << "\n    },\n";
    }
    out << "};\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: movrak-cp932-table OUT.cpp\n");
        return 2;
    }
    const TIconv decoder("UCS-4LE", "CP932");
    const TIconv encoder("CP932", "UCS-4LE");

    // Decoding: a byte is a character of its own, the lead byte of a pair, or neither.
    uint16_t single[256];
    uint8_t leadRow[256] = {};
    std::vector<std::vector<uint16_t>> pairs;
    for (unsigned b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const uint32_t c = DecodeOne(decoder, one);
        if (c > 0xFFFF && c != kNone) Fail("byte", b);
        single[b] = static_cast<uint16_t>(c == kNone ? cp932::kNoCharacter : c);
        if (c != kNone || !cp932::IsLeadByte(static_cast<unsigned char>(b))) continue;
        std::vector<uint16_t> row(256, cp932::kNoCharacter);
        for (unsigned t = 0; t < 256; ++t) {
            const uint32_t pair = DecodeOne(decoder, one + static_cast<char>(t));
            if (pair == kNone) continue;
            if (pair > 0xFFFF || pair == cp932::kNoCharacter) Fail("pair", b << 8 | t);
            row[t] = static_cast<uint16_t>(pair);
        }
        pairs.push_back(row);
        leadRow[b] = static_cast<uint8_t>(pairs.size());
    }

    // Encoding: every Unicode scalar value; the code is one byte or a lead and a trail byte.
    // A character iconv accepts but turns into nothing (the tag characters) is one CP932 lacks.
    std::vector<std::vector<uint16_t>> pages;
    uint8_t pageOf[256] = {};
    for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string ucs4;
        for (int i = 0; i < 4; ++i) ucs4 += static_cast<char>(c >> (8 * i) & 0xFF);
        std::string bytes;
        if (!encoder.Convert(ucs4, bytes) || bytes.empty()) continue;
        if (c > 0xFFFF || bytes.size() > 2) Fail("character", c);
        const uint16_t code = bytes.size() == 1 ? static_cast<unsigned char>(bytes[0])
                                                : static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                                                        static_cast<unsigned char>(bytes[1]));
        uint8_t& page = pageOf[c >> 8];
        if (page == 0) {
            pages.emplace_back(256, cp932::kNoCode);
            page = static_cast<uint8_t>(pages.size());
        }
        pages[page - 1u][c & 0xFF] = code;
    }

    std::ostringstream out;
    out << "// Generated by movrak-cp932-table from the build host's iconv \"CP932\". Do not edit.\n"
           "#include \"platform/Cp932Table.h\"\n\nnamespace cp932 {\n\n";
    out << "const uint16_t kSingleByte[256] = {";
    for (unsigned b = 0; b < 256; ++b) out << (b % 16 == 0 ? "\n    " : " ") << "0x" << std::hex << single[b] << std::dec << ",";
    out << "\n};\n\nconst uint8_t kLeadRow[256] = {";
    for (unsigned b = 0; b < 256; ++b) out << (b % 16 == 0 ? "\n    " : " ") << int(leadRow[b]) << ",";
    out << "\n};\n\n";
    WriteRows(out, "kPairs", pairs);
    out << "\nconst uint8_t kUnicodePage[256] = {";
    for (unsigned p = 0; p < 256; ++p) out << (p % 16 == 0 ? "\n    " : " ") << int(pageOf[p]) << ",";
    out << "\n};\n\n";
    WriteRows(out, "kCodes", pages);
    out << "\n}  // namespace cp932\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) {
        std::fprintf(stderr, "movrak-cp932-table: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
