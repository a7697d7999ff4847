/*
 * Provides the startup error report, the opening of a local file and the per-user folder, once for
 * Windows and once for other systems. The two halves have the same signatures and the preprocessor
 * picks one. All take or return UTF-8 or paths, converting to wide strings only where the Windows
 * calls need them.
 */
#include "SdlDesktop.h"

#include <SDL.h>

#include <cstdio>

#include "SdlSystem.h"
#include "platform/Paths.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

void ReportStartupError(const std::string& utf8Title, const std::string& utf8Message)
{
    // A Windows path holds wide characters natively, so going through a path turns the UTF-8 into
    // what MessageBoxW takes.
    const std::wstring text = PathFromUtf8(utf8Message).native();
    const std::wstring caption = PathFromUtf8(utf8Title).native();
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void OpenInDesktop(const std::filesystem::path& absolutePath)
{
    // The shell's own "open", as Explorer's double click; no command line is built.
    ShellExecuteW(nullptr, L"open", absolutePath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string UserFolderUtf8()
{
    // SDL without an organisation name: %APPDATA%\movrak\, created when missing.
    char* pref = SDL_GetPrefPath("", "movrak");
    // On failure there is nothing to free, and the empty result tells the caller there is no
    // folder.
    if (!pref) return {};
    std::string dir = pref;
    SDL_free(pref);
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return dir;
}

#else

void ReportStartupError(const std::string& utf8Title, const std::string& utf8Message)
{
    (void)utf8Title;
    std::fprintf(stderr, "movrak: %s\n", utf8Message.c_str());
}

void OpenInDesktop(const std::filesystem::path& absolutePath)
{
    SDL_OpenURL(FileUrl(absolutePath.lexically_normal().string()).c_str());   // failure is not reported
}

std::string UserFolderUtf8()
{
    char* pref = SDL_GetPrefPath("movrak", "movrak");
    if (!pref) return {};
    std::string dir = pref;
    SDL_free(pref);
    // An empty string stays empty, since adding the separator would turn it into the root folder.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

#endif
