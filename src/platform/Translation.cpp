/*
 * Looks up CP932 Japanese texts in a translation table and falls back to the original wherever the
 * table has no entry. SetLanguage picks the table, or null for Japanese; Shown does the exact
 * lookup on which ShownLines, ShownMessage and ShownError build by splitting their input into
 * lines or pieces. The locale functions at the end reduce system language names to the two codes
 * SetLanguage knows.
 */
#include "platform/Translation.h"

#include <cstdlib>

#include "platform/Text.h"
#include "platform/Types.h"

// The compiled catalogue (po/en.po at build time).
extern const TCatalogueEntry kEnglishCatalogue[];
extern const size_t kEnglishCatalogueSize;

std::unordered_map<std::string, std::string> CatalogueTable(const TCatalogueEntry* entries, size_t count)
{
    std::unordered_map<std::string, std::string> table;
    for (size_t i = 0; i < count; ++i) {
        const std::string translated = Sjis(entries[i].Translated);
        const std::string original = Sjis(entries[i].Original);
        if (translated.empty() || PlaceholderMarks(translated) != PlaceholderMarks(original)) continue;
        // emplace keeps the first entry when an original occurs twice; later ones are dropped.
        table.emplace(original, translated);
    }
    return table;
}

const std::unordered_map<std::string, std::string>& EnglishTable()
{
    // Built on the first call and kept until exit, so the pointer SetLanguage stores stays valid.
    static const std::unordered_map<std::string, std::string> table = CatalogueTable(kEnglishCatalogue, kEnglishCatalogueSize);
    return table;
}

void TTranslation::SetLanguage(const std::string& code)
{
    const std::string next = code == "en" ? "en" : "ja";
    // Asking for the current language leaves Table alone, even one set by UseTable, and Changes
    // stays put.
    if (next == Code) return;
    Code = next;
    Table = Code == "en" ? &EnglishTable() : nullptr;
    ++Changes;
}

// On a miss the result refers to the argument itself, so it must not outlive a temporary passed
// in. ShownLines compares addresses to tell a miss from a hit.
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
    // "A##b" translates "A" and puts "##b" back unchanged, keeping the label's id the same in both
    // languages.
    if (id != std::string::npos) return ShownLines(cp932.substr(0, id)) + cp932.substr(id);
    const std::string& whole = Shown(cp932);
    if (&whole != &cp932) return whole;
    std::string out;
    size_t start = 0;
    while (start <= cp932.size()) {
        size_t end = cp932.find('\n', start);
        if (end == std::string::npos) end = cp932.size();
        // The '\r' of a "\r\n" ending is kept out of the lookup key and copied back afterwards.
        const size_t textEnd = end > start && cp932[end - 1] == '\r' ? end - 1 : end;
        out += Shown(cp932.substr(start, textEnd - start));
        out.append(cp932, textEnd, end - textEnd);
        if (end == cp932.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::string TTranslation::ShownMessage(const TMessage& message) const
{
    if (message.IsVerbatim()) return message.Text();
    if (!message.IsTemplate()) return ShownLines(message.Text());
    std::vector<std::string> pieces;
    pieces.reserve(message.Pieces().size());
    for (const TMessage& piece : message.Pieces()) pieces.push_back(ShownMessage(piece));
    // The template is looked up before filling, since a filled text would no longer match its
    // table key.
    return FillTemplate(Shown(message.Text()), pieces);
}

std::string TTranslation::ShownError(const std::exception& error) const
{
    if (const auto* game = dynamic_cast<const EGameError*>(&error)) return ShownMessage(game->Message());
    return ShownLines(error.what());
}

std::string LocaleLanguage(std::string_view name)
{
    if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return "ja";
    // "en_US.UTF-8" is cut to "en"; a name without separators is kept whole.
    const std::string_view language = name.substr(0, name.find_first_of("_.@-"));
    if (language.empty() || language == "ja" || language == "JA" || language == "Japanese") return "ja";
    return "en";
}

std::string PreferredLanguage(const std::vector<std::string>& tags)
{
    for (const std::string& tag : tags) {
        const size_t start = tag.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        // Blank tags are skipped, then the first one decides: " ", "de-DE", "ja" gives "en".
        return LocaleLanguage(std::string_view(tag).substr(start, tag.find_last_not_of(" \t") + 1 - start));
    }
    return "ja";
}

std::string EnvironmentLanguage()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to an empty string counts as unset, so the next one is tried.
        if (value && *value) return LocaleLanguage(value);
    }
    return "ja";
}
