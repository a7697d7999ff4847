#include "platform/Paths.h"

#include <filesystem>

#include "platform/Cp932.h"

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
    std::string cp932 = Utf8ToCp932(utf8);
    if (Cp932ToUtf8(cp932) == utf8) return cp932;
    return std::nullopt;
}

std::string FileNameToUtf8(const std::string& cp932)
{
    if (IsAscii(cp932)) return cp932;
    std::string utf8 = Cp932ToUtf8(cp932);
    if (Utf8ToCp932(utf8) == cp932) return utf8;
    return cp932;
}

std::string FileNameForGame(const std::string& utf8)
{
    return FileNameFromUtf8(utf8).value_or(utf8);
}

std::string GameFolder(const std::string& programDirUtf8, bool* installed)
{
    namespace fs = std::filesystem;
    if (installed) *installed = false;
    std::error_code ec;
    const auto path = [](const std::string& utf8) {
        return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
    };
    // The pictures mark the game's folder.
    if (fs::exists(path(programDirUtf8 + "img.dat"), ec)) return programDirUtf8;
    const fs::path data = (path(programDirUtf8) / MOVRAK_DATA_FROM_BIN).lexically_normal();
    if (!fs::exists(data / "img.dat", ec)) return programDirUtf8;
    if (installed) *installed = true;
    const std::u8string folder = data.u8string();
    std::string utf8(reinterpret_cast<const char*>(folder.data()), folder.size());
    if (utf8.empty() || utf8.back() != '/') utf8 += '/';
    return utf8;
}

std::string NativePath(const std::string& cp932Path)
{
    if (IsAscii(cp932Path)) return cp932Path;
    namespace fs = std::filesystem;
    const std::string converted = Cp932ToUtf8(cp932Path);
    std::error_code ec;
    if (fs::exists(converted, ec)) return converted;
    if (fs::exists(cp932Path, ec)) return cp932Path;
    if (fs::exists(fs::path(converted).parent_path(), ec)) return converted;
    if (fs::exists(fs::path(cp932Path).parent_path(), ec)) return cp932Path;
    return converted;
}
