// What the SDL back end does differently inside a web page (an emscripten build): where the
// game's files live, giving the page its turn between pictures, the page's file picker and
// downloads. Outside a browser BrowserBuild() is false and the rest is never called.
//
// The page (web/page.js) keeps the game folder read-only and the save folder in IndexedDB,
// flushed after every file the game writes there.
#pragma once

#include <string>

#include "platform/Fonts.h"

class TTranslation;

bool BrowserBuild();
// The folder with the pictures, the missions and the fonts (UTF-8, trailing '/').
std::string BrowserGameDir();
// The folder the game writes to; it survives a reload where the browser allows it.
std::string BrowserSaveDir();
// Waits for the page's next animation frame, so the browser can show the picture just drawn
// and run its events; then the page makes the requests that wanted the player's gesture.
void BrowserAfterPresent();

struct TBrowserPick {
    bool Chosen = false;
    std::string Path;    // UTF-8 name in the save folder's copy of the player's files
    std::string Error;   // UTF-8; the file could not be read or stored
};
// The browser's own file picker for files with the given extensions (".mis,.msr"); the chosen
// file is copied into the save folder.
TBrowserPick BrowserPickFile(const std::string& extensions);
// Tells the page that the program has ended (it says so in place of the game).
void BrowserProgramEnded();
// Hands a file of the game's file system to the browser as a download.
void BrowserOfferDownload(const std::string& utf8Path);
// The page's texts in the player's language as a JSON object by key.
std::string BrowserPageTextsJson(const TTranslation& translation);
// Hands the page its own texts (the notices about saving) in the player's language.
void BrowserPageTexts(const TTranslation& translation);
// What a message box says (UTF-8), for the page's live region that a screen reader reads out.
void BrowserAnnounce(const std::string& utf8Text);

// The page's fonts: IPA P Gothic and IPA Mincho cut down to the characters the page needs and
// renamed, as the IPA Font License asks of a changed font (scripts/web-fonts.py makes them).
class TBrowserFonts : public TFontLocator {
public:
    std::string FontFileFor(const std::string& cp932Face) override;
};
