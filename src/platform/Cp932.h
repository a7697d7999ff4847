// CP932 (Shift_JIS as Windows has it), the character set of every text the game keeps: mission
// files, scripts, settings, logs and its own messages are CP932 bytes. These convert only where
// text is shown or comes in from the system. The tables are our own (generated at build time
// from glibc's iconv), so no platform's converter is needed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Cp932Table.h"

// The first byte of a double-byte character (its trail byte may look like an ASCII character).
constexpr bool IsCp932LeadByte(unsigned char c) { return cp932::IsLeadByte(c); }

// Bytes that are no CP932 character become U+FFFD; a lead byte swallows a byte that could be
// its trail byte.
std::string Cp932ToUtf8(std::string_view cp932);
std::u32string Cp932ToUtf32(std::string_view cp932);
// Characters CP932 lacks, and broken UTF-8, become '?'.
std::string Utf8ToCp932(std::string_view utf8);

// A UTF-8 literal turned into CP932 once: `static const std::string kText = Sjis(u8"任務失敗");`
std::string Sjis(const char8_t* utf8);

// Every character beyond ASCII that CP932 text can hold, once each, in code point order.
std::vector<char32_t> Cp932Repertoire();
