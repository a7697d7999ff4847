// The desktop's opener, started without a shell so that the file name is one argument whatever it
// holds, and its exit status awaited off the message loop.
#include <SDL.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "platform/Paths.h"
#include "SdlBrowser.h"
#include "SdlSystem.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#define MOVRAK_SPAWN_OPENER 1
#endif

namespace {

enum : int { kRunning = 0, kSucceeded = 1, kFailed = 2 };

#if defined(__APPLE__)
const char kOpener[] = "open";
#else
const char kOpener[] = "xdg-open";
#endif

}  // namespace

void TSdlShell::Start(const std::string& utf8Argument, TDone done)
{
    auto result = std::make_shared<std::atomic<int>>(kRunning);
#ifdef MOVRAK_SPAWN_OPENER
    std::string program = kOpener;
    std::string argument = utf8Argument;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, kOpener, nullptr, nullptr, argv, environ) != 0) {
        result->store(kFailed);
    } else {
        // The thread holds only the process and the shared result, so it may outlive the shell.
        std::thread([pid, result] {
            int status = 0;
            pid_t waited = 0;
            do {
                waited = waitpid(pid, &status, 0);
            } while (waited < 0 && errno == EINTR);
            const bool ok = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            result->store(ok ? kSucceeded : kFailed);
        }).detach();
    }
#else
    result->store(SDL_OpenURL(utf8Argument.c_str()) == 0 ? kSucceeded : kFailed);
#endif
    Pending.push_back(TPending{std::move(result), std::move(done)});
}

void TSdlShell::OpenFileReported(const std::string& cp932Path, TDone done)
{
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(FileNameToUtf8(cp932Path), ec);
    if (ec) {
        if (done) done(false);
        return;
    }
    // A page has no desktop editor: the player gets the file as a download.
    if (BrowserBuild()) {
        BrowserOfferDownload(path.lexically_normal().string());
        if (done) done(true);
        return;
    }
#ifdef MOVRAK_SPAWN_OPENER
    Start(path.lexically_normal().string(), std::move(done));
#else
    Start(FileUrl(path.lexically_normal().string()), std::move(done));
#endif
}

void TSdlShell::OpenURLReported(const std::string& url, TDone done)
{
    const std::string address = WebUrl(url);
    if (address.empty()) {
        if (done) done(false);
        return;
    }
    Start(address, std::move(done));
}

void TSdlShell::PollOpened()
{
    if (Pending.empty()) return;
    // Reports may start new openers: take the finished ones out first.
    std::vector<TPending> finished;
    for (auto it = Pending.begin(); it != Pending.end();) {
        if (it->Result->load() != kRunning) {
            finished.push_back(std::move(*it));
            it = Pending.erase(it);
        } else {
            ++it;
        }
    }
    for (TPending& p : finished)
        if (p.Done) p.Done(p.Result->load() == kSucceeded);
}

#ifdef _WIN32
#include <process.h>
#include <windows.h>

namespace {

std::wstring Wide(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring out(n > 0 ? size_t(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
    out.resize(out.size() - 1);
    return out;
}

// Windows hands a program one command line: each argument is quoted the way its C runtime splits it.
std::wstring Quoted(const std::wstring& a)
{
    std::wstring q = L"\"";
    size_t slashes = 0;
    for (wchar_t c : a) {
        if (c == L'\\') { ++slashes; continue; }
        if (c == L'"') q.append(slashes * 2 + 1, L'\\');
        else q.append(slashes, L'\\');
        slashes = 0;
        q += c;
    }
    q.append(slashes * 2, L'\\');
    return q + L"\"";
}

}  // namespace
#endif

bool TSdlShell::OffersDownloads() const { return BrowserBuild(); }

bool TSdlShell::CanStartPrograms() const
{
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
}

bool TSdlShell::StartProgram(const std::string& cp932Program, const std::vector<std::string>& cp932Arguments)
{
#if defined(__EMSCRIPTEN__)
    (void)cp932Program;
    (void)cp932Arguments;
    return false;
#elif defined(_WIN32)
    // Our programs are named without ".exe" by the game.
    std::wstring program = Wide(FileNameToUtf8(cp932Program));
    if (program.size() < 4 || _wcsicmp(program.c_str() + program.size() - 4, L".exe") != 0) program += L".exe";
    std::wstring line = Quoted(program);
    for (const std::string& a : cp932Arguments) line += L" " + Quoted(Wide(FileNameToUtf8(a)));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
#else
    std::string program = FileNameToUtf8(cp932Program);
    std::vector<std::string> arguments;
    for (const std::string& a : cp932Arguments) arguments.push_back(FileNameToUtf8(a));
    std::vector<char*> argv{program.data()};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Reaped off the loop, so no finished program stays a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
#endif
}
