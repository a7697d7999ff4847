/*
 * Converts file names between UTF-8 and CP932, accepting a result only if converting it back gives
 * the very same bytes.
 */
#include "SdlPaths.h"

#include "platform/Text.h"

namespace {

bool IsAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::optional<std::string> FileNameFromUtf8(const std::string& utf8)
{
    if (IsAscii(utf8)) return utf8;
    try {
        std::string cp932 = Utf8ToCp932(utf8);
        if (Cp932ToUtf8(cp932) == utf8) return cp932;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string FileNameToUtf8(const std::string& cp932)
{
    if (IsAscii(cp932)) return cp932;
    try {
        std::string utf8 = Cp932ToUtf8(cp932);
        if (Utf8ToCp932(utf8) == cp932) return utf8;
    } catch (const std::exception&) {
    }
    // A name that fails the round trip is returned as it came, so callers get no sign that it was
    // not converted.
    return cp932;
}

std::string FileNameForGame(const std::string& utf8)
{
    return FileNameFromUtf8(utf8).value_or(utf8);
}
