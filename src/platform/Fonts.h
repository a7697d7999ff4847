// Where the font files of the game's faces come from. The back end chooses: fontconfig on a Linux
// desktop, the fonts shipped in a folder beside the program on Windows and in the browser.
#pragma once

#include <map>
#include <string>
#include <vector>

class TFontLocator {
public:
    virtual ~TFontLocator() = default;
    // The file (UTF-8 path) for a face as the rules name it, in CP932 ("ＭＳ Ｐゴシック", "ＭＳ 明朝");
    // raises EGameError naming the packages to install when there is none.
    virtual std::string FontFileFor(const std::string& cp932Face) = 0;
};

// The IPA font that stands for a face: IPA Mincho for "ＭＳ 明朝", IPA P Gothic for every other.
struct TFaceFont {
    const char* Family;     // as fontconfig names it
    const char* FileName;   // as the font packages name the file
    // The copy cut down to CP932 that the Windows and browser builds ship: a changed IPA font
    // must not carry the original's name. The original, where a player puts it, comes first.
    const char* CutDownFileName;
};
TFaceFont FaceFont(const std::string& cp932Face);

// The message for a face that has no font.
std::string MissingFontMessage(const std::string& detail);

// Font files found by name in folders (searched with their subfolders), the first folder first.
class TFontFolders : public TFontLocator {
public:
    explicit TFontFolders(std::vector<std::string> folders) : Folders(std::move(folders)) {}
    std::string FontFileFor(const std::string& cp932Face) override;

    // The folder beside the program that its own fonts ship in (exeDir ends with a separator).
    static std::string BundledFolder(const std::string& exeDir) { return exeDir + "fonts/"; }
    // Where this system keeps fonts (none on systems where the game ships its own).
    static std::vector<std::string> SystemFolders();

private:
    std::vector<std::string> Folders;
    std::map<std::string, std::string> Found;   // by file name
};
