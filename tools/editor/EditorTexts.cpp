/*
 * Turns the editor's literals into the catalogue's language by way of CP932 and keeps each result
 * until the catalogue's generation changes, when Refresh drops them all.
 */
#include "EditorTexts.h"

#include "platform/Cp932.h"

void TEditorTexts::Refresh() const
{
    // Another language (or table) since the texts were kept: look them up again.
    if (Filled && Generation == Language.Generation()) return;
    Shown.clear();
    Ids.clear();
    Generation = Language.Generation();
    Filled = true;
}

std::string TEditorTexts::Of(const std::string& utf8) const
{
    return Cp932ToUtf8(Language.ShownLines(Utf8ToCp932(utf8)));
}

const char* TEditorTexts::operator()(const char* utf8) const
{
    Refresh();
    auto it = Shown.find(utf8);
    // The key is the pointer, not the text, so a reused buffer would bring back its earlier
    // translation.
    if (it == Shown.end()) it = Shown.emplace(utf8, Of(utf8)).first;
    return it->second.c_str();
}

const char* TEditorTexts::Id(const char* utf8) const
{
    Refresh();
    auto it = Ids.find(utf8);
    if (it == Ids.end()) it = Ids.emplace(utf8, Of(utf8) + "###" + utf8).first;
    return it->second.c_str();
}
