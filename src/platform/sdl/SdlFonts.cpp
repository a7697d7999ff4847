#include "SdlFonts.h"

#ifdef MOVRAK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <cstring>

#include "platform/Cp932.h"
#include "platform/Types.h"

namespace {

#ifdef MOVRAK_HAVE_FONTCONFIG
// The file of the best match for family with Japanese coverage, or "" when fontconfig has none
// of that family.
std::string MatchFamily(FcConfig* config, const char* family, bool requireFamily)
{
    FcPattern* pattern = FcPatternCreate();
    if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        FcChar8* found = nullptr;
        bool familyOk = !requireFamily;
        for (int i = 0; requireFamily && FcPatternGetString(match, FC_FAMILY, i, &found) == FcResultMatch; ++i)
            if (std::strcmp(reinterpret_cast<const char*>(found), family) == 0) familyOk = true;
        FcLangSet* have = nullptr;
        bool japanese = FcPatternGetLangSet(match, FC_LANG, 0, &have) == FcResultMatch &&
                        FcLangSetHasLang(have, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
        if (familyOk && japanese && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    return file;
}

std::string FontconfigFile(FcConfig* config, const char* family)
{
    std::string file = MatchFamily(config, family, true);
    if (file.empty()) file = MatchFamily(config, nullptr, false);   // any font that covers Japanese
    return file;
}

// The fontconfig choice for a face, or "" when fontconfig knows no font that covers Japanese.
std::string FontconfigFile(const char* family)
{
    // A configuration of our own, freed again: the library's shared one is never released.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) throw EGameError(MissingFontMessage("fontconfig cannot start"));
    std::string file = FontconfigFile(config, family);
    FcConfigDestroy(config);
    return file;
}

// The fontconfig choice for each of the game's faces, with one configuration ("" for none, and
// for all when fontconfig cannot start: the lookup on demand then says why).
std::map<std::string, std::string> FontconfigFilesOfTheFaces()
{
    std::map<std::string, std::string> files;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return files;
    for (const char8_t* face : {u8"ＭＳ Ｐゴシック", u8"ＭＳ 明朝"}) {
        const char* family = FaceFont(Sjis(face)).Family;
        files[family] = FontconfigFile(config, family);
    }
    FcConfigDestroy(config);
    return files;
}
#endif

}  // namespace

TDesktopFonts::TDesktopFonts(const std::string& exeDirUtf8) : Bundled({TFontFolders::BundledFolder(exeDirUtf8)})
{
#ifdef MOVRAK_HAVE_FONTCONFIG
    // Fonts shipped beside the program come first and need no fontconfig.
    bool shipped = true;
    for (const char8_t* face : {u8"ＭＳ Ｐゴシック", u8"ＭＳ 明朝"}) {
        try {
            Found[Sjis(face)] = Bundled.FontFileFor(Sjis(face));
        } catch (const EGameError&) {
            shipped = false;
        }
    }
    if (!shipped) Early = std::async(std::launch::async, FontconfigFilesOfTheFaces);
#endif
}

TDesktopFonts::~TDesktopFonts()
{
    if (Early.valid()) Early.wait();
}

std::string TDesktopFonts::FontFileFor(const std::string& cp932Face)
{
#ifdef MOVRAK_HAVE_FONTCONFIG
    auto known = Found.find(cp932Face);
    if (known != Found.end()) return known->second;
    std::string file;
    try {
        file = Bundled.FontFileFor(cp932Face);
    } catch (const EGameError&) {
        // none shipped: the system's fonts, as the early lookup found them when it did
        if (Early.valid()) EarlyFiles = Early.get();
        const char* family = FaceFont(cp932Face).Family;
        const auto early = EarlyFiles.find(family);
        file = early != EarlyFiles.end() ? early->second : FontconfigFile(family);
        if (file.empty()) throw EGameError(MissingFontMessage(std::string("wanted ") + family));
    }
    return Found[cp932Face] = file;
#else
    return Bundled.FontFileFor(cp932Face);
#endif
}
