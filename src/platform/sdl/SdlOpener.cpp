// The desktop's opener, started without a shell so that the file name is one argument whatever it
// holds, and its exit status awaited off the message loop.
#include <SDL.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "platform/Paths.h"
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
