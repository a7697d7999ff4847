// The game's own CP932 tables against the C library's iconv "CP932" they are generated from:
// every byte sequence decodes, and every Unicode scalar value encodes, as iconv does.
#include <gtest/gtest.h>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define MOVRAK_HAVE_ICONV 1
#endif

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/Cp932.h"

namespace {

std::string Utf8Of(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

#ifdef MOVRAK_HAVE_ICONV

// Conversion through iconv with the game's rules for what it rejects: the piece becomes
// `replacement` and the input moves on by skip(piece) bytes.
class TIconvReference {
public:
    TIconvReference(const char* to, const char* from) : Cd(iconv_open(to, from)) {}
    ~TIconvReference() { if (Usable()) iconv_close(Cd); }
    TIconvReference(const TIconvReference&) = delete;
    TIconvReference& operator=(const TIconvReference&) = delete;
    bool Usable() const { return Cd != reinterpret_cast<iconv_t>(-1); }

    std::string Convert(const std::string& src, const std::string& replacement, size_t (*skip)(const char*, size_t)) const
    {
        std::string out;
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[256];
        char* in = const_cast<char*>(src.data());
        size_t inLeft = src.size();
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t r = iconv(Cd, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            out += replacement;
            size_t n = std::min(inLeft, skip(in, inLeft));
            in += n;
            inLeft -= n;
            iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t Cd;
};

size_t SkipCp932(const char* p, size_t left)
{
    const auto c = static_cast<unsigned char>(p[0]);
    const auto t = left >= 2 ? static_cast<unsigned char>(p[1]) : 0;
    return IsCp932LeadByte(c) && t >= 0x40 && t <= 0xFC && t != 0x7F ? 2 : 1;
}

// Up to the first byte that cannot continue the sequence.
size_t SkipUtf8(const char* p, size_t left)
{
    const auto c = static_cast<unsigned char>(p[0]);
    const size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    size_t i = 1;
    while (i < n && i < left && (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80) ++i;
    return i;
}

TEST(Cp932Tables, DecodeEveryByteSequenceAsIconvDoes)
{
    const TIconvReference iconvDecode("UTF-8", "CP932");
    ASSERT_TRUE(iconvDecode.Usable());
    auto reference = [&](const std::string& s) { return iconvDecode.Convert(s, "\xEF\xBF\xBD", SkipCp932); };
    int mismatches = 0;
    std::string all;   // every character at once, so the long path is checked too
    for (int first = 0; first < 256; ++first) {
        const std::string one(1, static_cast<char>(first));
        if (Cp932ToUtf8(one) != reference(one)) ++mismatches;
        for (int second = 0; second < 256; ++second) {
            // Each pair on its own and followed by a lone lead byte that stays unfinished.
            const std::string two = one + static_cast<char>(second);
            const std::string three = two + "\x88";
            if (Cp932ToUtf8(two) != reference(two) || Cp932ToUtf8(three) != reference(three)) {
                if (++mismatches < 10) ADD_FAILURE() << std::hex << first << " " << second;
            }
            all += two;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(Cp932ToUtf8(all), reference(all));
}

TEST(Cp932Tables, EncodeEveryScalarValueAsIconvDoesButTheTagCharacters)
{
    const TIconvReference iconvEncode("CP932", "UTF-8");
    ASSERT_TRUE(iconvEncode.Usable());
    int mismatches = 0, encodable = 0;
    std::string all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string utf8 = Utf8Of(c);
        const std::string ours = Utf8ToCp932(utf8);
        // iconv drops the tag characters without a word; they are characters CP932 lacks.
        const bool tag = c >= 0xE0000 && c <= 0xE007F;
        const std::string want = tag ? "?" : iconvEncode.Convert(utf8, "?", SkipUtf8);
        if (ours != want) {
            if (++mismatches < 10) ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c);
        }
        if (ours != "?") ++encodable;
        if (ours != "?") all += utf8;   // (iconv takes quadratic time over many rejected characters)
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(encodable, 9000);
    EXPECT_EQ(Utf8ToCp932(all), iconvEncode.Convert(all, "?", SkipUtf8));
}

TEST(Cp932Tables, BrokenUtf8BecomesOneMarkPerBrokenPieceAsIconvDoes)
{
    const TIconvReference iconvEncode("CP932", "UTF-8");
    ASSERT_TRUE(iconvEncode.Usable());
    for (const std::string s : {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
                                "\x80\xBF", "a\xE3\x81", "\xE3\x81" "b\xE3\x81\x82", "\xF0\x9F\x98", "\xFE\xFF", "\xC3", "\xE3" "A"})
        EXPECT_EQ(Utf8ToCp932(s), iconvEncode.Convert(s, "?", SkipUtf8)) << s;
    // mended: a sequence cut short near the end swallowed the characters after it
    EXPECT_EQ(Utf8ToCp932("\xE3" "A"), "?A");
    EXPECT_EQ(Utf8ToCp932("\xF0\x9F" "ab"), "?ab");
}

#endif

TEST(Cp932Tables, KeepTheCodesWindowsUsesAndTheExtraEncodings)
{
    struct Case { const char8_t* utf8; const char* cp932; };
    for (auto c : {Case{u8"ⅰ", "\xFA\x40"}, {u8"￤", "\xFA\x55"}, {u8"～", "\x81\x60"}, {u8"〜", "\x81\x60"},
                   {u8"−", "\x81\x7C"}, {u8"‖", "\x81\x61"}, {u8"—", "\x81\x5C"}, {u8"¢", "\x81\x91"},
                   {u8"£", "\x81\x92"}, {u8"¬", "\x81\xCA"}, {u8"¥", "\x5C"}, {u8"‾", "\x7E"}, {u8"ｱ", "\xB1"}})
        EXPECT_EQ(Sjis(c.utf8), c.cp932) << reinterpret_cast<const char*>(c.utf8);
    // The extra encodings are one way: the codes read back as the characters Windows shows.
    EXPECT_EQ(Cp932ToUtf8(Sjis(u8"〜−‖—¢£¬")), reinterpret_cast<const char*>(u8"～－∥―￠￡￢"));
    EXPECT_EQ(Utf8ToCp932("\xF3\xA0\x80\x81x"), "?x");   // U+E0001, a tag character
}

TEST(Cp932Tables, RepertoireHoldsEveryCharacterBeyondAscii)
{
    const std::vector<char32_t> all = Cp932Repertoire();
    EXPECT_EQ(std::count(all.begin(), all.end(), U'髙'), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), U'ｱ'), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), U'A'), 0);
    for (char32_t c : all) {
        ASSERT_GE(c, 0x80u);
        // A character that several codes stand for goes back to the code Windows writes: same character.
        EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(Utf8Of(c))), Utf8Of(c)) << std::hex << static_cast<unsigned>(c);
    }
}

}  // namespace
