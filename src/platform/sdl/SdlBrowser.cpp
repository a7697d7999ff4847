#include "SdlBrowser.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Types.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdint>
#include <ctime>
#include <cwchar>
#include <string>

// emscripten's libc leaves out wcsftime: the narrow strftime with the text decoded from UTF-8.
extern "C" size_t wcsftime(wchar_t* out, size_t size, const wchar_t* format, const struct tm* time)
{
    std::string narrow;
    for (const wchar_t* p = format; *p; ++p) {
        if (*p > 0x7F) return 0;   // the game's formats are plain ASCII
        narrow += static_cast<char>(*p);
    }
    char text[512];
    const size_t length = std::strftime(text, sizeof text, narrow.c_str(), time);
    if (length == 0) return 0;
    size_t n = 0;
    for (size_t i = 0; i < length;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (i + static_cast<size_t>(extra) >= length) return 0;   // a cut sequence
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (n + 1 >= size) return 0;
        out[n++] = static_cast<wchar_t>(code);
        i += static_cast<size_t>(extra) + 1;
    }
    out[n] = L'\0';
    return n;
}

// The page's side is Module.movrakPage (web/page.js).
EM_ASYNC_JS(void, movrak_wait_frame, (), {
    await new Promise((resolve) => requestAnimationFrame(() => resolve()));
});

// "ok:PATH", "error:TEXT" or "" when the player cancelled; the caller frees it.
EM_ASYNC_JS(char*, movrak_pick_file, (const char* extensions), {
    const result = await Module.movrakPage.pickFile(UTF8ToString(extensions));
    return allocateUTF8(result);
});

EM_JS(void, movrak_offer_download, (const char* path), {
    Module.movrakPage.offerDownload(UTF8ToString(path));
});

EM_JS(void, movrak_program_ended, (), {
    Module.movrakPage.programEnded();
});

bool BrowserBuild() { return true; }

void BrowserProgramEnded() { movrak_program_ended(); }

void BrowserAfterPresent() { movrak_wait_frame(); }

TBrowserPick BrowserPickFile(const std::string& extensions)
{
    char* answer = movrak_pick_file(extensions.c_str());
    const std::string text = answer ? answer : "";
    std::free(answer);
    TBrowserPick pick;
    if (text.rfind("ok:", 0) == 0) {
        pick.Chosen = true;
        pick.Path = text.substr(3);
    } else if (text.rfind("error:", 0) == 0) {
        pick.Error = text.substr(6);
    }
    return pick;
}

void BrowserOfferDownload(const std::string& utf8Path) { movrak_offer_download(utf8Path.c_str()); }

#else

bool BrowserBuild() { return false; }
void BrowserAfterPresent() {}
TBrowserPick BrowserPickFile(const std::string&) { return {}; }
void BrowserOfferDownload(const std::string&) {}
void BrowserProgramEnded() {}

#endif

std::string TBrowserFonts::FontFileFor(const std::string& cp932Face)
{
    const bool mincho = std::string(FaceFont(cp932Face).FileName) == "ipam.ttf";
    const std::string file = BrowserGameDir() + "fonts/" + (mincho ? "movrak-mincho.ttf" : "movrak-pgothic.ttf");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw EGameError(MissingFontMessage("wanted " + file));
    return file;
}

std::string BrowserGameDir() { return "/movrak/"; }
std::string BrowserSaveDir() { return "/save/"; }
