// Opening files and addresses in the desktop's default application; never through a command line.
#pragma once

#include <string>

class TShell {
public:
    virtual ~TShell() = default;
    // Opens a local file (a path) in its default application. Nothing is reported on failure.
    virtual void OpenFile(const std::string& path) = 0;
    // Opens an http(s) address in the default browser; other schemes are refused (false).
    virtual bool OpenURL(const std::string& url) = 0;
};
