// The clock and the shell of the SDL back end.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Shell.h"

class TSdlClock : public TClock {
public:
    uint32_t GetTickCount() override;
    void Sleep(uint32_t ms) override;
    std::tm LocalNow() override;
};

// Paths handed to the shell are CP932 (the game's text); they are turned into UTF-8 file names here.
// The reported forms start the desktop's opener (xdg-open) directly, the file or address as its one
// argument, and wait for its exit status on a thread of their own.
class TSdlShell : public TShell {
public:
    void OpenFile(const std::string& cp932Path) override;
    bool OpenURL(const std::string& url) override;
    void OpenFileReported(const std::string& cp932Path, TDone done) override;
    void OpenURLReported(const std::string& url, TDone done) override;
    void PollOpened() override;
    bool StartProgram(const std::string& cp932Program, const std::vector<std::string>& cp932Arguments) override;
    bool CanStartPrograms() const override;
    bool OffersDownloads() const override;

private:
    struct TPending {
        std::shared_ptr<std::atomic<int>> Result;   // 0 running, 1 succeeded, 2 failed
        TDone Done;
    };
    void Start(const std::string& utf8Argument, TDone done);
    std::vector<TPending> Pending;
};

// The file:// address of an absolute UTF-8 path, every byte outside the unreserved set and '/' encoded.
std::string FileUrl(const std::string& utf8AbsolutePath);
// An http:// or https:// address with no blanks or control characters, non-ASCII bytes encoded;
// empty when the address is refused.
std::string WebUrl(const std::string& cp932Url);
