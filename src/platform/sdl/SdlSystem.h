// The clock and the shell of the SDL back end.
#pragma once

#include <string>

#include "platform/Clock.h"
#include "platform/Shell.h"

class TSdlClock : public TClock {
public:
    uint32_t GetTickCount() override;
    void Sleep(uint32_t ms) override;
    std::tm LocalNow() override;
};

// Paths handed to the shell are CP932 (the game's text); they are turned into UTF-8 file names here.
class TSdlShell : public TShell {
public:
    void OpenFile(const std::string& cp932Path) override;
    bool OpenURL(const std::string& url) override;
};

// The file:// address of an absolute UTF-8 path, every byte outside the unreserved set and '/' encoded.
std::string FileUrl(const std::string& utf8AbsolutePath);
// An http:// or https:// address with no blanks or control characters, non-ASCII bytes encoded;
// empty when the address is refused.
std::string WebUrl(const std::string& cp932Url);
