/*
 * Converts file names between UTF-8 and CP932 and makes file-system paths from them, with one set
 * of system calls for Windows and another for other platforms. Names that are not plain ASCII are
 * converted and then converted back, so a loss shows up as a difference. GameFolder and NativePath
 * also look at the disk to choose between candidate locations.
 */
#include "platform/Paths.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <vector>

#include "platform/Cp932.h"

namespace fs = std::filesystem;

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
    // A character that CP932 lacks does not survive the round trip, so the comparison fails and
    // the caller gets nothing.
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
    if (installed) *installed = false;
    // Passing an error code keeps exists from throwing; a folder that cannot be examined counts as
    // not having the file.
    std::error_code ec;
    // The pictures mark the game's folder.
    if (fs::exists(PathFromUtf8(programDirUtf8 + "img.dat"), ec)) return programDirUtf8;
    // lexically_normal folds ".." steps by text alone, without following links on disk.
    const fs::path data = (PathFromUtf8(programDirUtf8) / MOVRAK_DATA_FROM_BIN).lexically_normal();
    if (!fs::exists(data / "img.dat", ec)) return programDirUtf8;
    if (installed) *installed = true;
    std::string utf8 = PathToUtf8(data);
    if (utf8.empty() || (utf8.back() != '/' && utf8.back() != '\\')) utf8 += '/';
    return utf8;
}

#ifdef _WIN32

fs::path PathFromUtf8(const std::string& utf8)
{
    if (utf8.empty()) return {};
    // The first call measures and the second fills. The explicit length leaves out a terminator,
    // so n is exactly the size of the string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return fs::path(wide);
}

std::string PathToUtf8(const fs::path& path)
{
    const std::wstring& wide = path.native();
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::FILE* OpenFile(const fs::path& path, const char* mode)
{
    std::wstring wideMode;
    for (const char* m = mode; *m; ++m) wideMode += static_cast<wchar_t>(*m);
    return _wfopen(path.c_str(), wideMode.c_str());
}

std::string ExecutableFolderUtf8()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // A full buffer means the path was cut off, since a complete one returns a length without
        // its terminator. The buffer then doubles, from 260 to 520 and so on, until the path fits.
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    std::string dir = PathToUtf8(fs::path(buffer.data()).parent_path());
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return dir;
}

#else

fs::path PathFromUtf8(const std::string& utf8) { return fs::path(utf8); }

std::string PathToUtf8(const fs::path& path) { return path.string(); }

std::FILE* OpenFile(const fs::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::string ExecutableFolderUtf8()
{
    std::error_code ec;
    // The link names the running executable itself, whatever the working directory or the way it
    // was started.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    std::string dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

#endif

fs::path NativePath(const std::string& cp932Path)
{
    if (IsAscii(cp932Path)) return fs::path(cp932Path);
    const fs::path converted = PathFromUtf8(Cp932ToUtf8(cp932Path));
    const fs::path asIs = PathFromUtf8(cp932Path);
    std::error_code ec;
    // An existing file decides first, with the CP932 reading preferred. If neither reading exists,
    // as when a new file is about to be written, an existing parent folder decides in the same
    // order.
    if (fs::exists(converted, ec)) return converted;
    if (fs::exists(asIs, ec)) return asIs;
    if (fs::exists(converted.parent_path(), ec)) return converted;
    if (fs::exists(asIs.parent_path(), ec)) return asIs;
    return converted;
}
