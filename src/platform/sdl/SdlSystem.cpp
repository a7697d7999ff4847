/*
 * Gives the game its clock from SDL and the C library, and hands files and web addresses to the
 * desktop. Names arrive in CP932 and become UTF-8 before use. OpenURL passes on only what WebUrl
 * accepts, and OpenFile offers a download instead in a browser build.
 */
#include "SdlSystem.h"

#include <SDL.h>

#include <ctime>
#include <filesystem>

#include "SdlBrowser.h"
#include "SdlDesktop.h"
#include "platform/Paths.h"

uint32_t TSdlClock::GetTickCount()
{
    return SDL_GetTicks();
}

void TSdlClock::Sleep(uint32_t ms)
{
    SDL_Delay(ms);
}

std::tm TSdlClock::LocalNow()
{
    return LocalTime(std::time(nullptr));
}

namespace {

const char kHex[] = "0123456789ABCDEF";

bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

// The byte has to be unsigned, or the shift could give a negative index; 0xE3 becomes "%E3".
void AppendEncoded(std::string& out, unsigned char c)
{
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// Only s is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::string FileUrl(const std::string& utf8AbsolutePath)
{
    std::string url = "file://";
    for (unsigned char c : utf8AbsolutePath) {
        if (Unreserved(c) || c == '/') url += static_cast<char>(c);
        else AppendEncoded(url, c);
    }
    return url;
}

std::string WebUrl(const std::string& cp932Url)
{
    if (!StartsWithNoCase(cp932Url, "http://") && !StartsWithNoCase(cp932Url, "https://")) return {};
    const std::string utf8 = FileNameToUtf8(cp932Url);
    std::string url;
    for (unsigned char c : utf8) {
        if (c <= 0x20 || c == 0x7F) return {};    // blanks and control characters: refused
        // ASCII is kept as it is, '%' included, so an address that is already encoded is not
        // encoded twice.
        if (c >= 0x80) AppendEncoded(url, c);
        else url += static_cast<char>(c);
    }
    return url;
}

void TSdlShell::OpenFile(const std::string& cp932Path)
{
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(PathFromUtf8(FileNameToUtf8(cp932Path)), ec);
    if (ec) return;
    // A page cannot start the desktop's editor: the player gets the file as a download.
    if (BrowserBuild()) {
        BrowserOfferDownload(path.lexically_normal().string());
        return;
    }
    OpenInDesktop(path);
}

bool TSdlShell::OpenURL(const std::string& url)
{
    const std::string address = WebUrl(url);
    if (address.empty()) return false;
    return SDL_OpenURL(address.c_str()) == 0;
}
