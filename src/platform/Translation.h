// The texts in the player's language. The game keeps its Japanese originals everywhere (stored,
// compared, written); a text is looked up only where it is shown. A text without a translation
// shows as its original, never empty.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Message.h"

class TTranslation {
public:
    // "ja" or "en"; anything else reads as "ja".
    void SetLanguage(const std::string& code);
    const std::string& Language() const { return Code; }
    // Goes up with every change of language, so cached shown texts know to look again.
    uint32_t Generation() const { return Changes; }

    // The text as the player reads it (CP932 in and out), for a text shown as one piece.
    const std::string& Shown(const std::string& cp932) const;
    // The same for a block of lines (a briefing, a memo) and for an ImGui label with a "##" id:
    // the whole text first, else each line on its own.
    std::string ShownLines(const std::string& cp932) const;
    // A composed message: its templates translated, then filled (a verbatim piece as it is).
    std::string ShownMessage(const TMessage& message) const;
    // An error's message (the game's own errors in their pieces, any other by its text).
    std::string ShownError(const std::exception& error) const;

    // Looks texts up in a table of one's own (a test's); null: the originals.
    void UseTable(const std::unordered_map<std::string, std::string>* table)
    {
        Table = table;
        ++Changes;
    }

private:
    const std::unordered_map<std::string, std::string>* Table = nullptr;
    std::string Code = "ja";
    uint32_t Changes = 0;
};

// A picture with words drawn into it (a briefing map's place names) has an English twin under
// its name and this ending.
inline constexpr char kEnglishTwin[] = "_en";

// The English table: the Japanese original (CP932) to its translation (CP932).
const std::unordered_map<std::string, std::string>& EnglishTable();

// One entry of a compiled catalogue (UTF-8, as the .po file holds it).
struct TCatalogueEntry {
    const char8_t* Original;
    const char8_t* Translated;
};
// The lookup table of a catalogue. A damaged entry is left out, so its original shows: an empty
// translation, one that is no CP932, and one whose placeholders differ from its original's
// (PlaceholderMarks), which would fill the wrong pieces or leave a mark unfilled.
std::unordered_map<std::string, std::string> CatalogueTable(const TCatalogueEntry* entries, size_t count);

// The language a locale name asks for (LC_ALL, LC_MESSAGES or LANG): "en" for a locale naming
// any language but Japanese, "ja" for a Japanese one and the neutral C, POSIX or empty locale.
std::string LocaleLanguage(std::string_view localeName);
// The language of the process's locale environment.
std::string EnvironmentLanguage();
// The language a list of preferred languages asks for, best first (BCP 47 tags such as "en-US" or
// "ja", or Windows locale names): the first that names a language decides, by LocaleLanguage;
// none gives Japanese.
std::string PreferredLanguage(const std::vector<std::string>& tags);
