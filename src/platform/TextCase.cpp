/*
 * Upper-cases and compares CP932 text by stepping over two-byte characters whole, so that only
 * single-byte ASCII letters change case.
 */
#include "platform/TextCase.h"

#include "platform/Cp932.h"

std::string AsciiUpper(std::string_view cp932)
{
    std::string out(cp932);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (IsCp932LeadByte(c)) {
            ++i;   // the trail byte may look like a letter; it is not one
        } else if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool SameTextIgnoreCase(std::string_view a, std::string_view b)
{
    // The length check also keeps b[i] in range throughout the loop.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (IsCp932LeadByte(x)) {
            // Equal lead bytes at the very end count as a match, as no trail byte is left to
            // compare; differing ones return false.
            if (x != y || i + 1 >= a.size()) return x == y;
            ++i;
            if (a[i] != b[i]) return false;
            continue;
        }
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}
