#include <filesystem>

#include "Text.h"

std::string NativePath(const std::string& cp932Path)
{
    bool ascii = true;
    for (unsigned char c : cp932Path) ascii = ascii && c < 0x80;
    if (ascii) return cp932Path;
    namespace fs = std::filesystem;
    const std::string converted = Cp932ToUtf8(cp932Path);
    std::error_code ec;
    if (fs::exists(converted, ec)) return converted;
    if (fs::exists(cp932Path, ec)) return cp932Path;
    if (fs::exists(fs::path(converted).parent_path(), ec)) return converted;
    if (fs::exists(fs::path(cp932Path).parent_path(), ec)) return cp932Path;
    return converted;
}
