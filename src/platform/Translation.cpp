#include "platform/Translation.h"

#include <cstdlib>

#include "platform/Text.h"

// The compiled catalogue (po/en.po at build time).
struct TCatalogueEntry {
    const char8_t* Original;
    const char8_t* Translated;
};
extern const TCatalogueEntry kEnglishCatalogue[];
extern const size_t kEnglishCatalogueSize;

const std::unordered_map<std::string, std::string>& EnglishTable()
{
    static const std::unordered_map<std::string, std::string> table = [] {
        std::unordered_map<std::string, std::string> t;
        for (size_t i = 0; i < kEnglishCatalogueSize; ++i) {
            const std::string translated = Sjis(kEnglishCatalogue[i].Translated);
            // A damaged entry (empty, or not CP932) leaves the original showing.
            if (!translated.empty()) t.emplace(Sjis(kEnglishCatalogue[i].Original), translated);
        }
        return t;
    }();
    return table;
}

void TTranslation::SetLanguage(const std::string& code)
{
    const std::string next = code == "en" ? "en" : "ja";
    if (next == Code) return;
    Code = next;
    Table = Code == "en" ? &EnglishTable() : nullptr;
    ++Changes;
}

const std::string& TTranslation::Shown(const std::string& cp932) const
{
    if (!Table || cp932.empty()) return cp932;
    const auto it = Table->find(cp932);
    return it == Table->end() ? cp932 : it->second;
}

std::string TTranslation::ShownLines(const std::string& cp932) const
{
    if (!Table) return cp932;
    const size_t id = cp932.find("##");
    if (id != std::string::npos) return ShownLines(cp932.substr(0, id)) + cp932.substr(id);
    const std::string& whole = Shown(cp932);
    if (&whole != &cp932) return whole;
    std::string out;
    size_t start = 0;
    while (start <= cp932.size()) {
        size_t end = cp932.find('\n', start);
        if (end == std::string::npos) end = cp932.size();
        const size_t textEnd = end > start && cp932[end - 1] == '\r' ? end - 1 : end;
        out += Shown(cp932.substr(start, textEnd - start));
        out.append(cp932, textEnd, end - textEnd);
        if (end == cp932.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::string LocaleLanguage(std::string_view name)
{
    if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return "ja";
    const std::string_view language = name.substr(0, name.find_first_of("_.@-"));
    if (language.empty() || language == "ja" || language == "JA" || language == "Japanese") return "ja";
    return "en";
}

std::string EnvironmentLanguage()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return LocaleLanguage(value);
    }
    return "ja";
}
