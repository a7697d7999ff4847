#include "SdlBrowser.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Cp932.h"
#include "platform/Translation.h"
#include "platform/Types.h"

namespace {

// The page's texts by the keys web/storage.js asks for; {0} takes a detail (a reason, a name).
struct TPageText {
    const char* Key;
    const char8_t* Text;
};
constexpr TPageText kPageTexts[] = {
    {"no-storage", u8"このブラウザーは保存を許していません: 設定やスコアはページを閉じると消えます。"},
    {"storage-unopened", u8"保存領域を開けません（{0}）: 設定やスコアはページを閉じると消えます。"},
    {"save-full", u8"ブラウザーの保存領域がいっぱいのため、最後の変更を保存できませんでした。それまでに保存したものはそのまま残っています。空きができれば次の保存で保存されます。"},
    {"save-failed", u8"保存できませんでした（{0}）。それまでに保存したものはそのまま残っています。このページを閉じるまでは遊べます。"},
    {"save-interrupted", u8"前回は保存の途中でページが閉じられました。最後の変更は保存されていないことがあります。それより前に保存したものはそのまま残っています。"},
    {"download-failed", u8"{0} を取り出せません。"},
};

std::string JsonString(const std::string& utf8)
{
    std::string out = "\"";
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out + '"';
}

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

#ifdef __EMSCRIPTEN__
// Why a chosen file was not taken, by the kind the page names.
const char8_t* PickRefusal(const std::string& kind)
{
    if (kind == "too-big") return u8"ファイルが大きすぎます（64 MB まで）。";
    return u8"ファイルを読みこめませんでした。";
}

#endif

}  // namespace

// The texts as the page shows them: {"key": "text", ...}.
std::string BrowserPageTextsJson(const TTranslation& translation)
{
    std::string json = "{";
    for (const TPageText& t : kPageTexts) {
        // The opening brace alone has size 1, so the comma is left out before the first pair and
        // written before the later ones.
        if (json.size() > 1) json += ',';
        // The table is UTF-8 but the translation is looked up in CP932, hence the conversion there
        // and back before quoting.
        json += JsonString(t.Key) + ':' + JsonString(Cp932ToUtf8(translation.Shown(Utf8ToCp932(Utf8(t.Text)))));
    }
    return json + '}';
}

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
    // A result that does not fit in these 512 bytes makes strftime return 0, which is passed on as
    // failure, the same answer wcsftime gives.
    char text[512];
    const size_t length = std::strftime(text, sizeof text, narrow.c_str(), time);
    if (length == 0) return 0;
    size_t n = 0;
    for (size_t i = 0; i < length;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (i + static_cast<size_t>(extra) >= length) return 0;   // a cut sequence
        // The lead byte keeps its payload bits and each following byte adds six. For E5 B9 B4,
        // extra is 2 and the mask 0x0F leaves 5; adding 0x39 gives 0x179, and adding 0x34 gives
        // U+5E74.
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // One place stays reserved for the terminator, so a text that exactly fills the buffer
        // without it fails with 0.
        if (n + 1 >= size) return 0;
        out[n++] = static_cast<wchar_t>(code);
        i += static_cast<size_t>(extra) + 1;
    }
    out[n] = L'\0';
    return n;
}

// The page's side is Module.movrakPage (web/page.js).
EM_ASYNC_JS(void, movrak_wait_frame, (), {
    await new Promise((resolve) => requestAnimationFrame(() => {
        Module.movrakPage.afterFrame();
        resolve();
    }));
});

// "ok:PATH", "error:TEXT" or "" when the player cancelled; the caller frees it.
EM_ASYNC_JS(char*, movrak_pick_file, (const char* extensions), {
    const result = await Module.movrakPage.pickFile(UTF8ToString(extensions));
    return allocateUTF8(result);
});

EM_JS(void, movrak_offer_download, (const char* path), {
    Module.movrakPage.offerDownload(UTF8ToString(path));
});

EM_JS(void, movrak_page_texts, (const char* json), {
    Module.movrakPage.setTexts(JSON.parse(UTF8ToString(json)));
});

EM_JS(void, movrak_announce, (const char* text), {
    Module.movrakPage.announce(UTF8ToString(text));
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
    // The answer is copied before it is freed, and a null answer is read as the empty one, which
    // means cancelled.
    const std::string text = answer ? answer : "";
    std::free(answer);
    TBrowserPick pick;
    if (text.rfind("ok:", 0) == 0) {
        pick.Chosen = true;
        pick.Path = text.substr(3);
    } else if (text.rfind("error:", 0) == 0) {
        // "error:KIND:NAME": the name, then why, each a line of its own for the box's lookup.
        const size_t colon = text.find(':', 6);
        const std::string kind = text.substr(6, colon == std::string::npos ? std::string::npos : colon - 6);
        const std::string name = colon == std::string::npos ? "" : text.substr(colon + 1);
        pick.Error = name + "\n" + Utf8(PickRefusal(kind));
    }
    return pick;
}

void BrowserOfferDownload(const std::string& utf8Path) { movrak_offer_download(utf8Path.c_str()); }

// The temporary JSON string lives until the call returns, and the stub has parsed its own copy by
// then.
void BrowserPageTexts(const TTranslation& translation) { movrak_page_texts(BrowserPageTextsJson(translation).c_str()); }

void BrowserAnnounce(const std::string& utf8Text) { movrak_announce(utf8Text.c_str()); }

#else

bool BrowserBuild() { return false; }
void BrowserAfterPresent() {}
TBrowserPick BrowserPickFile(const std::string&) { return {}; }
void BrowserOfferDownload(const std::string&) {}
void BrowserPageTexts(const TTranslation&) {}
void BrowserAnnounce(const std::string&) {}
void BrowserProgramEnded() {}

#endif

std::string TBrowserFonts::FontFileFor(const std::string& cp932Face)
{
    // Only a face that the font table maps to ipam.ttf gets the Mincho file; the others fall back
    // to P Gothic.
    const bool mincho = std::string(FaceFont(cp932Face).FileName) == "ipam.ttf";
    const std::string file = BrowserGameDir() + "fonts/" + (mincho ? "movrak-mincho.ttf" : "movrak-pgothic.ttf");
    // With an error code the check does not throw by itself, so an unreadable path ends in the
    // same missing-font error as an absent file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw EGameError(MissingFontMessage("wanted " + file));
    return file;
}

std::string BrowserGameDir() { return "/movrak/"; }
std::string BrowserSaveDir() { return "/save/"; }
