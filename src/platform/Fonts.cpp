#include "platform/Fonts.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/Types.h"

namespace fs = std::filesystem;

TFaceFont FaceFont(const std::string& cp932Face)
{
    static const std::string kMincho = Sjis(u8"ＭＳ 明朝");
    if (cp932Face == kMincho) return {"IPAMincho", "ipam.ttf", "movrak-mincho.ttf"};
    return {"IPAPGothic", "ipagp.ttf", "movrak-pgothic.ttf"};
}

// Said before any font is there, so the system's own box shows it; the advice is the platform's.
std::string MissingFontMessage(const std::string& detail)
{
#if defined(_WIN32)
    return Sjis(u8"日本語フォントが見つかりません。ゲームの zip をもう一度すべて展開してください。\r\n") +
           "No Japanese font found (" + detail + "): unpack the game's whole zip again (its fonts folder belongs beside movrak.exe)";
#elif defined(__EMSCRIPTEN__)
    return "No Japanese font found (" + detail + "): reload the page";
#else
    return "No Japanese font found (" + detail +
           "): install the packages fonts-ipafont-gothic and fonts-ipafont-mincho";
#endif
}

namespace {

fs::path PathOf(const std::string& utf8)
{
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8Of(const fs::path& path)
{
    const std::u8string s = path.u8string();
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// The file of that name in folder or below it; of several, the first by path, so the choice
// never depends on the order the system lists them in.
std::string FindIn(const std::string& folder, const std::string& fileName)
{
    std::error_code ec;
    const fs::path root = PathOf(folder);
    if (fs::is_regular_file(root / fileName, ec)) return Utf8Of(root / fileName);
    if (!fs::is_directory(root, ec)) return {};
    std::vector<fs::path> matches;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename() == fileName && it->is_regular_file(ec)) matches.push_back(it->path());
    if (matches.empty()) return {};
    return Utf8Of(*std::min_element(matches.begin(), matches.end()));
}

}  // namespace

std::string TFontFolders::FontFileFor(const std::string& cp932Face)
{
    const TFaceFont face = FaceFont(cp932Face);
    auto known = Found.find(face.FileName);
    if (known != Found.end()) return known->second;
    for (const std::string& folder : Folders) {
        for (const char* name : {face.FileName, face.CutDownFileName}) {
            std::string file = FindIn(folder, name);
            if (!file.empty()) return Found[face.FileName] = file;
        }
    }
    std::string where;
    // The message is CP932, as every message of the game; the folders are the system's UTF-8.
    for (const std::string& folder : Folders) where += (where.empty() ? " in " : ", ") + FileNameForGame(folder);
    throw EGameError(MissingFontMessage(std::string("wanted ") + face.FileName + where));
}

std::vector<std::string> TFontFolders::SystemFolders()
{
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    return {};
#else
    // The XDG data folders, as fontconfig's default configuration reads them.
    std::vector<std::string> folders;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) folders.push_back(std::string(dataHome) + "/fonts");
    else if (home && *home) folders.push_back(std::string(home) + "/.local/share/fonts");
    if (home && *home) folders.push_back(std::string(home) + "/.fonts");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (end > start) folders.push_back(dirs.substr(start, end - start) + "/fonts");
        start = end + 1;
    }
    return folders;
#endif
}
