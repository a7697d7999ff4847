// The fonts of the desktop game: the fonts shipped beside the program when there are any, else
// (where the system has it) whatever fontconfig finds for the face, else any font it knows that
// covers Japanese.
#pragma once

#include <future>
#include <map>
#include <string>

#include "platform/Fonts.h"

class TDesktopFonts : public TFontLocator {
public:
    // Where fontconfig is asked, the files of the game's two faces are looked up at once on a
    // thread of their own (fontconfig reads its caches for a few ms), so that the lookup overlaps
    // the making of the window and the renderer.
    explicit TDesktopFonts(const std::string& exeDirUtf8);
    ~TDesktopFonts() override;
    TDesktopFonts(const TDesktopFonts&) = delete;
    TDesktopFonts& operator=(const TDesktopFonts&) = delete;
    std::string FontFileFor(const std::string& cp932Face) override;

private:
    TFontFolders Bundled;
    std::map<std::string, std::string> Found;   // by face
    // The early lookup: font file by fontconfig family ("" where fontconfig had none).
    std::future<std::map<std::string, std::string>> Early;
    std::map<std::string, std::string> EarlyFiles;
};
