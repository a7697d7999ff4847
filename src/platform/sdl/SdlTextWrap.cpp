/*
 * Breaks UTF-8 text into rows no wider than a given width, keeping the line breaks it already has.
 * WrapText decodes each line into characters with their byte ranges, fills a row until the next
 * character would not fit, then goes back to the last place BreakBetween allowed. Rows are copied
 * from the source by byte range, so the characters themselves are never re-encoded.
 */
#include "SdlTextWrap.h"

#include <vector>

namespace {

struct TChar {
    uint32_t Code;
    size_t Begin, End;   // bytes of the character in the text
};

// Moves i past one character by the length its lead byte announces: E3 81 82 gives 0x3042 and i +
// 3. Bytes beyond the end read as 0, so i may end up past the end of the text. A byte that cannot
// lead a character gives U+FFFD and moves i by one.
uint32_t Decode(const std::string& s, size_t& i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(k < s.size() ? s[k] : 0); };
    const unsigned char c = b(i);
    if (c < 0x80) { i += 1; return c; }
    if ((c & 0xE0) == 0xC0) { const uint32_t v = ((c & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu); i += 2; return v; }
    if ((c & 0xF0) == 0xE0) {
        const uint32_t v = ((c & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
        i += 3;
        return v;
    }
    if ((c & 0xF8) == 0xF0) {
        const uint32_t v = ((c & 0x07u) << 18) | ((b(i + 1) & 0x3Fu) << 12) | ((b(i + 2) & 0x3Fu) << 6) | (b(i + 3) & 0x3Fu);
        i += 4;
        return v;
    }
    i += 1;
    return 0xFFFD;
}

bool IsWide(uint32_t c)
{
    return c >= 0x2E80 || (c >= 0x2000 && c < 0x2E80 && c != 0x2013 && c != 0x2014);   // CJK, kana, symbols
}

// Characters that may not begin a line.
bool NoLineStart(uint32_t c)
{
    switch (c) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0x30FB: case 0xFF1A: case 0xFF1B:
    case 0xFF09: case 0x300D: case 0x300F: case 0x3011: case 0x3009: case 0x300B: case 0xFF3D: case 0xFF5D:
    case 0xFF01: case 0xFF1F: case 0x30FC: case 0x309B: case 0x309C:
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083: case 0x3085:
    case 0x3087: case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: case 0x30C3: case 0x30E3:
    case 0x30E5: case 0x30E7:
    case ')': case ']': case '}': case ',': case '.': case '!': case '?': case ':': case ';':
        return true;
    default:
        return false;
    }
}

// Characters that may not end a line.
bool NoLineEnd(uint32_t c)
{
    switch (c) {
    case 0xFF08: case 0x300C: case 0x300E: case 0x3010: case 0x3008: case 0x300A: case 0xFF3B: case 0xFF5B:
    case '(': case '[': case '{':
        return true;
    default:
        return false;
    }
}

// A line may break between a and b.
bool BreakBetween(uint32_t a, uint32_t b)
{
    // The bans come before the blank rule, so even after a blank no row starts with ')'.
    if (NoLineStart(b) || NoLineEnd(a)) return false;
    if (a == ' ' || a == 0x3000) return true;
    return IsWide(a) || IsWide(b);
}

}  // namespace

// With width 5 and every character 1 wide, "ab cdef" fills up to 'd', goes back to the break
// before 'c', drops the blank and gives "ab\ncdef".
std::string WrapText(const std::string& utf8, float width, const std::function<float(uint32_t)>& advance)
{
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    size_t lineStart = 0;
    while (lineStart <= utf8.size()) {
        size_t lineEnd = utf8.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = utf8.size();
        std::vector<TChar> chars;
        for (size_t i = lineStart; i < lineEnd;) {
            const size_t begin = i;
            const uint32_t code = Decode(utf8, i);
            // A sequence cut short by the end of the line is clamped, so its range does not take
            // in the '\n'.
            chars.push_back({code, begin, i > lineEnd ? lineEnd : i});
        }
        size_t first = 0;   // first character of the row being laid out
        while (first < chars.size()) {
            float x = 0;
            size_t last = first;     // one past the last character that fits
            size_t lastBreak = 0;    // a break opportunity before chars[lastBreak], 0 = none
            while (last < chars.size()) {
                const float w = advance(chars[last].Code);
                // Noted before the width test, so that a break right in front of the character
                // that does not fit still counts.
                if (last > first && BreakBetween(chars[last - 1].Code, chars[last].Code)) lastBreak = last;
                // The first character is taken even when it is wider than the row; otherwise the
                // outer loop would never advance.
                if (x + w > width && last > first) break;
                x += w;
                ++last;
            }
            size_t cut = last;
            // With no break in the row the cut stays at last, inside the word.
            if (last < chars.size() && lastBreak > first) cut = lastBreak;
            // Blanks at the end of a row are dropped with the break.
            size_t next = cut;
            size_t shown = cut;
            while (shown > first && chars[shown - 1].Code == ' ') --shown;
            // Blanks after the cut are skipped so that the next row does not start with them; if
            // only blanks remain, no further row is begun.
            if (cut < chars.size()) while (next < chars.size() && chars[next].Code == ' ') ++next;
            if (shown > first) out.append(utf8, chars[first].Begin, chars[shown - 1].End - chars[first].Begin);
            first = next;
            if (first < chars.size()) out += '\n';
        }
        // A text ending in '\n' goes round once more with an empty line, so its final line break
        // is kept.
        if (lineEnd >= utf8.size()) break;
        out += '\n';
        lineStart = lineEnd + 1;
    }
    return out;
}
