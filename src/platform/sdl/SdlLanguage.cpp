#include "SdlLanguage.h"

#include <vector>

#include "platform/Translation.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace {

#ifdef _WIN32
// A locale name ("ja-JP", "en-US") is ASCII.
std::string Ascii(const wchar_t* wide)
{
    std::string out;
    for (const wchar_t* p = wide; *p; ++p) out += *p < 0x80 ? static_cast<char>(*p) : '?';
    return out;
}
#endif

#ifdef __EMSCRIPTEN__
std::vector<std::string> SplitAtCommas(const std::string& list)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}
#endif

}  // namespace

std::string DesktopLanguage()
{
#if defined(_WIN32)
    // The language of the user's Windows interface; the user's locale when it has no name.
    std::vector<std::string> tags;
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LANGID ui = GetUserDefaultUILanguage();
    if (LCIDToLocaleName(MAKELCID(ui, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0)
        tags.push_back(Ascii(name));
    else if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0)
        tags.push_back(Ascii(name));
    return PreferredLanguage(tags);
#elif defined(__EMSCRIPTEN__)
    // The browser's languages in the user's order (navigator.languages), else its one language.
    const char* list = emscripten_run_script_string(
        "(navigator.languages && navigator.languages.length) ? navigator.languages.join(',') : (navigator.language || '')");
    return PreferredLanguage(SplitAtCommas(list ? list : ""));
#else
    return EnvironmentLanguage();
#endif
}
