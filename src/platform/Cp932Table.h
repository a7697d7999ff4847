// The CP932 conversion tables, generated at build time (tools/cp932) from the build host's iconv.
#pragma once

#include <cstdint>

namespace cp932 {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint16_t kNoCharacter = 0xFFFF;   // in the decoding tables: these bytes are no character
constexpr uint16_t kNoCode = 0xFFFF;        // in the encoding tables: CP932 lacks the character

// The first byte of a double-byte character.
constexpr bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Decoding: the character of a single byte, and for a lead byte its row (from 1) in kPairs,
// indexed by the trail byte.
extern const uint16_t kSingleByte[256];
extern const uint8_t kLeadRow[256];
extern const uint16_t kPairs[][256];

// Encoding of U+0000..U+FFFF (CP932 has nothing beyond): kUnicodePage by the high byte gives the
// page (from 1, 0 for none) in kCodes, indexed by the low byte; a code above 0xFF is lead << 8 | trail.
extern const uint8_t kUnicodePage[256];
extern const uint16_t kCodes[][256];

}  // namespace cp932
