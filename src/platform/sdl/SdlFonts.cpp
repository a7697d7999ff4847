#include "SdlFonts.h"

#ifdef MOVRAK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <cstring>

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

// The fontconfig choice for a face, or "" when fontconfig knows no font that covers Japanese.
std::string FontconfigFile(const char* family)
{
    // A configuration of our own, freed again: the library's shared one is never released.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) throw EGameError(MissingFontMessage("fontconfig cannot start"));
    std::string file = MatchFamily(config, family, true);
    if (file.empty()) file = MatchFamily(config, nullptr, false);   // any font that covers Japanese
    FcConfigDestroy(config);
    return file;
}
#endif

}  // namespace

std::string TDesktopFonts::FontFileFor(const std::string& cp932Face)
{
#ifdef MOVRAK_HAVE_FONTCONFIG
    auto known = Found.find(cp932Face);
    if (known != Found.end()) return known->second;
    std::string file;
    try {
        file = Bundled.FontFileFor(cp932Face);
    } catch (const EGameError&) {
        // none shipped: the system's fonts
        const char* family = FaceFont(cp932Face).Family;
        file = FontconfigFile(family);
        if (file.empty()) throw EGameError(MissingFontMessage(std::string("wanted ") + family));
    }
    return Found[cp932Face] = file;
#else
    return Bundled.FontFileFor(cp932Face);
#endif
}
