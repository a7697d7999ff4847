// The editor's own texts (menus, panels, the palette, the check's lines) in the author's language.
// The Japanese originals stay in the code; a text is looked up where it is shown, through the
// game's catalogue.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/Translation.h"

class TEditorTexts {
public:
    explicit TEditorTexts(const TTranslation& language) : Language(language) {}

    // A literal as the author reads it (UTF-8 in and out). Kept by the literal's address, so a
    // frame that shows it again allocates nothing.
    const char* operator()(const char* utf8) const;
    // An ImGui label ("shown###original") whose id is the original's whatever the language, so
    // windows and popups are found by the same name in every language.
    const char* Id(const char* utf8) const;
    // A text made at run time (UTF-8 in and out), looked up each time.
    std::string Of(const std::string& utf8) const;

private:
    void Refresh() const;

    const TTranslation& Language;
    mutable uint32_t Generation = 0;
    mutable bool Filled = false;
    mutable std::unordered_map<const char*, std::string> Shown, Ids;
};
