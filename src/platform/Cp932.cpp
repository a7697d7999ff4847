#include "platform/Cp932.h"

#include <algorithm>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsTrailRange(unsigned char t) { return t >= 0x40 && t <= 0xFC && t != 0x7F; }

// The character at p (length `left`) and its length in bytes; cp932::kNone when the bytes are no
// character, with the length to step over.
char32_t DecodeCp932(const unsigned char* p, size_t left, size_t& length)
{
    length = 1;
    const uint16_t single = cp932::kSingleByte[p[0]];
    if (single != cp932::kNoCharacter) return single;
    const uint8_t row = cp932::kLeadRow[p[0]];
    if (row == 0 || left < 2) return cp932::kNone;
    const uint16_t pair = cp932::kPairs[row - 1][p[1]];
    if (pair != cp932::kNoCharacter || IsTrailRange(p[1])) length = 2;
    return pair != cp932::kNoCharacter ? pair : cp932::kNone;
}

// Length of the UTF-8 sequence that starts with c (1 for a stray byte, so we always move on).
size_t Utf8Length(unsigned char c)
{
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2) return 2;
    return 1;
}

// The scalar value at p and its length; cp932::kNone for broken UTF-8 (overlong forms, surrogates,
// beyond U+10FFFF, cut short), with the length to step over: up to the first byte that cannot
// continue the sequence.
char32_t DecodeUtf8(const unsigned char* p, size_t left, size_t& length)
{
    const size_t n = Utf8Length(p[0]);
    if (n == 1) {
        length = 1;
        return p[0] < 0x80 ? p[0] : cp932::kNone;
    }
    size_t have = 1;
    while (have < n && have < left && (p[have] & 0xC0) == 0x80) ++have;
    length = have;
    if (have < n) return cp932::kNone;
    char32_t c = p[0] & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) c = c << 6 | (p[i] & 0x3F);
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return cp932::kNone;
    return c;
}

// The CP932 code of a character, or cp932::kNoCode.
uint16_t EncodeCp932(char32_t c)
{
    if (c > 0xFFFF) return cp932::kNoCode;
    const uint8_t page = cp932::kUnicodePage[c >> 8];
    return page == 0 ? cp932::kNoCode : cp932::kCodes[page - 1][c & 0xFF];
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string out;
    out.reserve(cp932.size() * 3 / 2 + 4);
    const auto* p = reinterpret_cast<const unsigned char*>(cp932.data());
    for (size_t i = 0, length = 0; i < cp932.size(); i += length) {
        const char32_t c = DecodeCp932(p + i, cp932.size() - i, length);
        AppendUtf8(out, c == cp932::kNone ? kReplacement : c);
    }
    return out;
}

std::u32string Cp932ToUtf32(std::string_view cp932)
{
    std::u32string out;
    out.reserve(cp932.size());
    const auto* p = reinterpret_cast<const unsigned char*>(cp932.data());
    for (size_t i = 0, length = 0; i < cp932.size(); i += length) {
        const char32_t c = DecodeCp932(p + i, cp932.size() - i, length);
        out += c == cp932::kNone ? kReplacement : c;
    }
    return out;
}

std::string Utf8ToCp932(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0, length = 0; i < utf8.size(); i += length) {
        const char32_t c = DecodeUtf8(p + i, utf8.size() - i, length);
        const uint16_t code = c == cp932::kNone ? cp932::kNoCode : EncodeCp932(c);
        if (code == cp932::kNoCode) {
            out += '?';
        } else {
            if (code > 0xFF) out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
    }
    return out;
}

std::string Sjis(const char8_t* utf8)
{
    return Utf8ToCp932(reinterpret_cast<const char*>(utf8));
}

std::vector<char32_t> Cp932Repertoire()
{
    std::vector<char32_t> all;
    for (unsigned b = 0x80; b < 256; ++b) {
        if (cp932::kSingleByte[b] != cp932::kNoCharacter) all.push_back(cp932::kSingleByte[b]);
        if (const uint8_t row = cp932::kLeadRow[b])
            for (uint16_t c : cp932::kPairs[row - 1])
                if (c != cp932::kNoCharacter) all.push_back(c);
    }
    // Several codes stand for some characters (the IBM extensions twice over).
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}
