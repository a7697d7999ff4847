// The fonts of the desktop game: the fonts shipped beside the program when there are any, else
// (where the system has it) whatever fontconfig finds for the face, else any font it knows that
// covers Japanese.
#pragma once

#include <map>
#include <string>

#include "platform/Fonts.h"

class TDesktopFonts : public TFontLocator {
public:
    explicit TDesktopFonts(const std::string& exeDirUtf8) : Bundled({TFontFolders::BundledFolder(exeDirUtf8)}) {}
    std::string FontFileFor(const std::string& cp932Face) override;

private:
    TFontFolders Bundled;
    std::map<std::string, std::string> Found;   // by face
};
