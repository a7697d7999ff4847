// Opening files and addresses in the desktop's default application; never through a command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TShell {
public:
    virtual ~TShell() = default;
    // Opens a local file (a path) in its default application. Nothing is reported on failure.
    virtual void OpenFile(const std::string& path) = 0;
    // Opens an http(s) address in the default browser; other schemes are refused (false).
    virtual bool OpenURL(const std::string& url) = 0;

    // The same, telling done whether the desktop's opener started and succeeded. done runs on the
    // user-interface thread, from the message loop (PollOpened), never inside a frame. A back end
    // that cannot tell reports what it knows.
    using TDone = std::function<void(bool opened)>;
    virtual void OpenFileReported(const std::string& path, TDone done)
    {
        OpenFile(path);
        if (done) done(true);
    }
    virtual void OpenURLReported(const std::string& url, TDone done)
    {
        const bool opened = OpenURL(url);
        if (done) done(opened);
    }
    // Runs the reports of the openers that have finished.
    virtual void PollOpened() {}

    // Starts another program of ours (a CP932 path) with these arguments, each passed as one
    // argument (no shell ever reads them), without waiting for it. False when it cannot start.
    virtual bool StartProgram(const std::string& cp932Program, const std::vector<std::string>& cp932Arguments)
    {
        (void)cp932Program;
        (void)cp932Arguments;
        return false;
    }
    // Whether this platform runs other programs at all (a browser does not).
    virtual bool CanStartPrograms() const { return false; }
    // Whether OpenFile hands the file to the player as a download (a browser) and the open dialog
    // answers with a copy of the player's file rather than the file itself.
    virtual bool OffersDownloads() const { return false; }
};
