/*
 * Runs the file-open dialog and the message box as modal ImGui popups, each drawn by a callback
 * that returns true while it should stay open. ExecuteOpen prepares a TOpenState (folder, filters,
 * name), reads the folder and hands DrawOpen to the modal loop; DrawOpen changes that state
 * through ReadFolder and Confirm, and ExecuteOpen copies the outcome back into the model. In a web
 * page the browser's picker replaces the whole dialog. Texts are UTF-8 here while the models and
 * translations use CP932, and glyphs are noted before a text is drawn.
 */
#include "SdlDialogs.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <system_error>

#include "SdlBackend.h"
#include "SdlBrowser.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

// char8_t is a type of its own in C++20, so u8 literals need this cast before ImGui or std::string
// can take them.
const char* U8(const char8_t* s)
{
    return reinterpret_cast<const char*>(s);
}

// The open dialog's own texts (their glyphs join the widget font before it opens).
constexpr const char8_t* kOpenDialogTexts[] = {
    u8"ファイルを開く", u8"ファイルの場所:", u8"上へ", u8"このフォルダは開けません。", u8"ファイル名:", u8"開く",
    u8"ファイルの種類:", u8"キャンセル", u8"\nファイルが見つかりません。ファイル名を確認してください。",
    u8"このファイル名は使えません（CP932 で表せない文字を含みます）。"};

// Folds A to Z only and leaves the bytes of multi-byte UTF-8 characters as they are, so matching
// and sorting cannot damage them.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares the whole name, ignoring ASCII case. For "a.mis" against "*.mis", the star is noted,
// 'a' fails against '.', so the star swallows 'a' and the rest matches to the end.
bool WildMatch(const char* name, const char* pattern)
{
    // Iterative '*' matching with one back-track point.
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*name) {
        if (*pattern == '*') {
            // Remembers the pattern after the star and the place in the name, with the star
            // matching nothing so far. A later star overwrites this point, which is enough because
            // an earlier star never needs to be retried.
            starP = ++pattern;
            starN = name;
        } else if (*pattern == '?' || (*pattern && FoldAscii(*pattern) == FoldAscii(*name))) {
            ++pattern;
            ++name;
        } else if (starP) {
            // On a mismatch the last star takes one more byte of the name and the rest of the
            // pattern starts over.
            pattern = starP;
            name = ++starN;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // The name is used up here, so what remains of the pattern may only have been stars.
    return *pattern == '\0';
}

// Strips spaces at both ends; a string of nothing but spaces becomes empty, which callers treat as
// no input.
std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

bool LessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
}

// The tail of a long path that fits the width, with "..." in front.
std::string FitPath(const std::string& path, float width)
{
    if (ImGui::CalcTextSize(path.c_str()).x <= width) return path;
    // Drops characters from the front until the rest fits behind the dots. Continuation bytes
    // (10xxxxxx) are skipped along with their lead byte, so the cut never splits a UTF-8
    // character.
    size_t start = 0;
    while (start < path.size()) {
        ++start;
        while (start < path.size() && (static_cast<unsigned char>(path[start]) & 0xC0) == 0x80) ++start;
        const std::string tail = "..." + path.substr(start);
        if (ImGui::CalcTextSize(tail.c_str()).x <= width) return tail;
    }
    // Reached when even the bare dots are wider than the given width.
    return "...";
}

void CentreNextWindow()
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot of 0.5 puts the window's own middle at the screen's centre. The position is
    // applied when the window appears, so later frames do not pull it back.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
}

bool KeyPressed(ImGuiKey key)
{
    // The false turns key repeat off, so a key that is held down counts once.
    return ImGui::IsKeyPressedMap(key, false);
}

}  // namespace

// Splits "description|patterns|description|patterns", with the patterns parted by semicolons.
// "Missions|*.mis;*.msr|All|*.*" gives two filters, the first with two patterns. An empty string
// gives no filters, and callers must then not index the list.
std::vector<TFileFilter> ParseFileFilter(const std::string& utf8Filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The comparison includes the end itself, so a string that ends in '|' yields a last empty
    // part, which the loop below drops.
    while (start <= utf8Filter.size()) {
        const size_t bar = utf8Filter.find('|', start);
        parts.push_back(utf8Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<TFileFilter> filters;
    for (size_t i = 0; i < parts.size(); i += 2) {
        TFileFilter f;
        f.Description = parts[i];
        const std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
        size_t p = 0;
        while (p <= patterns.size()) {
            const size_t semi = patterns.find(';', p);
            const std::string one = Trimmed(patterns.substr(p, semi == std::string::npos ? std::string::npos : semi - p));
            if (!one.empty()) f.Patterns.push_back(one);
            if (semi == std::string::npos) break;
            p = semi + 1;
        }
        // A description without patterns lets all names through, so a filter that leaves here has
        // at least one pattern.
        if (f.Patterns.empty()) f.Patterns.push_back("*");
        if (f.Description.empty() && i + 1 >= parts.size()) continue;   // a trailing '|'
        filters.push_back(std::move(f));
    }
    return filters;
}

bool MatchesPattern(const std::string& name, const std::string& pattern)
{
    // "*.*" means every file on Windows, names without a dot included.
    if (pattern == "*.*") return true;
    return WildMatch(name.c_str(), pattern.c_str());
}

// One matching pattern is enough; a filter without patterns matches nothing.
bool MatchesFilter(const std::string& name, const TFileFilter& filter)
{
    for (const std::string& p : filter.Patterns)
        if (MatchesPattern(name, p)) return true;
    return false;
}

// Everything the open dialog keeps between frames. ExecuteOpen holds it on its stack for the
// length of the modal run, and DrawOpen, ReadFolder and Confirm change it in place.
struct TSdlDialogs::TOpenState {
    fs::path Folder;
    std::vector<TFileFilter> Filters;
    // Indexes Filters, while the model's FilterIndex counts from 1; it has no meaning while
    // Filters is empty.
    int Filter = 0;                  // 0-based
    std::vector<TEntry> Entries;
    // Index into Entries, or -1 for none. It is reset whenever the list is read again, as old
    // indexes would point at other names.
    int Selected = -1;
    std::string Name;                // the file-name field, UTF-8
    std::string Error;               // UTF-8, shown under the list
    bool FolderError = false;
    // True until the popup has been drawn once; it opens the popup and puts the keyboard focus in
    // the name field.
    bool First = true;
    // Done ends the dialog either way, and Confirmed tells a chosen file from a cancel.
    bool Done = false;
    bool Confirmed = false;
    bool AnyFileName = false;        // names CP932 cannot hold can be chosen as well
    fs::path Chosen;
};

// Rebuilds the list from Folder and the current filter, so it has to run after either of them
// changes. The typed name and the error text are left alone.
void TSdlDialogs::ReadFolder(TOpenState& state)
{
    state.Entries.clear();
    state.Selected = -1;
    state.FolderError = false;
    std::error_code ec;
    fs::directory_iterator it(state.Folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        state.FolderError = true;
        return;
    }
    const TFileFilter* filter =
        state.Filters.empty() ? nullptr : &state.Filters[static_cast<size_t>(state.Filter)];
    std::vector<TEntry> folders, files;
    // The increment reports failure through the error code instead of throwing, and the entries
    // read up to then are still listed.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = PathToUtf8(it->path().filename());
        if (name.empty() || name[0] == '.') continue;   // hidden files stay hidden
        // When an entry's kind cannot be read, both tests below answer false and the entry is left
        // out.
        std::error_code kindError;
        TEntry entry;
        entry.Name = name;
        // A name that CP932 cannot hold is still listed, but DrawOpen disables it unless the model
        // accepts any file name.
        entry.Usable = state.AnyFileName || FileNameFromUtf8(name).has_value();
        if (it->is_directory(kindError)) {
            entry.Folder = true;
            // Folders skip the filter, so the player can still walk through them whatever file
            // type is chosen.
            folders.push_back(std::move(entry));
        } else if (it->is_regular_file(kindError) && (!filter || MatchesFilter(name, *filter))) {
            files.push_back(std::move(entry));
        }
    }
    // The two groups are sorted apart and then joined, which keeps the folders ahead of the files
    // whatever their names.
    auto byName = [](const TEntry& a, const TEntry& b) { return LessNoCase(a.Name, b.Name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    state.Entries = std::move(folders);
    state.Entries.insert(state.Entries.end(), files.begin(), files.end());
}

// The file-name field (or the selected entry) confirmed: a folder is entered, a file is chosen.
const char* TSdlDialogs::Shown(const char8_t* original)
{
    // Translations are cached by their original text. A new generation number means the
    // translation has changed, so the cache is emptied. The returned pointer leads into that cache
    // and must not be kept past such a change.
    if (Backend.Translation.Generation() != ShownGeneration) {
        ShownTexts.clear();
        ShownGeneration = Backend.Translation.Generation();
    }
    auto [it, added] = ShownTexts.try_emplace(original);
    // Translates on the first request only; later frames find the finished UTF-8 text.
    if (added) it->second = Cp932ToUtf8(Backend.Translation.ShownLines(Utf8ToCp932(U8(original))));
    return it->second.c_str();
}

// Returns true only when a file was chosen. Entering a folder also returns false, and the dialog
// then stays open with the new list; DrawOpen goes by state.Done, not by this result.
bool TSdlDialogs::Confirm(TOpenState& state)
{
    std::string name = Trimmed(state.Name);
    // A typed name takes precedence, and the selected entry serves only when the field is blank.
    if (name.empty() && state.Selected >= 0) name = state.Entries[static_cast<size_t>(state.Selected)].Name;
    if (name.empty()) return false;
    state.Error.clear();
    // A full path typed into the field stands by itself; anything else is taken from the folder on
    // show.
    fs::path path = PathFromUtf8(name).is_absolute() ? PathFromUtf8(name) : state.Folder / PathFromUtf8(name);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        // Resolves parts such as "..", so typing ".." in /a/b leads to /a. If that fails, the
        // unresolved path is used.
        const fs::path canonical = fs::weakly_canonical(path, ec);
        state.Folder = ec ? path : canonical;
        // The name is cleared because it named the folder just entered and would otherwise be
        // looked up again inside it.
        state.Name.clear();
        ReadFolder(state);
        return false;
    }
    if (!fs::is_regular_file(path, ec)) {
        state.Error = name + Shown(u8"\nファイルが見つかりません。ファイル名を確認してください。");
        return false;
    }
    const fs::path full = fs::weakly_canonical(path, ec);
    // The check covers the full path, folders included, because ExecuteOpen hands back the whole
    // path in CP932. A file with a plain name inside an unsuitable folder is refused too.
    if (!state.AnyFileName && !FileNameFromUtf8(PathToUtf8(ec ? path : full))) {
        state.Error = Shown(u8"このファイル名は使えません（CP932 で表せない文字を含みます）。");
        return false;
    }
    state.Chosen = ec ? path : full;
    state.Confirmed = true;
    state.Done = true;
    return true;
}

// The texts of the dialog as it stands: names in the folder, the typed name, the filters.
void TSdlDialogs::NoteOpenTexts(TSdlGui& gui, const TOpenState& state)
{
    gui.NoteGlyphs(PathToUtf8(state.Folder));
    gui.NoteGlyphs(state.Name);
    gui.NoteGlyphs(state.Error);
    for (const TEntry& entry : state.Entries) gui.NoteGlyphs(entry.Name);
    for (const TFileFilter& filter : state.Filters) gui.NoteGlyphs(filter.Description);
}

// Draws one frame and handles its input. The result is true while the dialog should go on, so the
// modal loop ends on false.
bool TSdlDialogs::DrawOpen(TOpenState& state)
{
    TSdlGui& gui = Backend.Gui();
    // Repeated in each frame, because entering a folder or typing can bring in characters that
    // were not there before.
    NoteOpenTexts(gui, state);
    const char* title = Shown(u8"ファイルを開く##OpenDialog");
    if (state.First) ImGui::OpenPopup(title);
    CentreNextWindow();
    // Equal minimum and maximum widths fix the width, while the height follows the content.
    ImGui::SetNextWindowSizeConstraints(ImVec2(kOpenWidth, 0), ImVec2(kOpenWidth, FLT_MAX));
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
        // The popup is not open, so the dialog ends with Confirmed still false, as if cancelled.
        // EndPopup must not be called on this path.
        return false;
    }
    const float labelWidth = kOpenLabelWidth;
    const float buttonWidth = kOpenButtonWidth;
    const float fullWidth = ImGui::GetContentRegionAvail().x;

    // The folder and the button that goes up one level.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(Shown(u8"ファイルの場所:"));
    ImGui::SameLine(labelWidth);
    const float pathWidth = kOpenFieldWidth;
    // The 8 pixels are the text's inset of 4 on either side of the box.
    const std::string folder = FitPath(PathToUtf8(state.Folder), pathWidth - 8);
    {
        const ImVec2 min = ImGui::GetCursorScreenPos();
        const ImVec2 max(min.x + pathWidth, min.y + ImGui::GetFrameHeight());
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRectFilled(min, max, IM_COL32(26, 26, 30, 255));
        TSdlGui::SunkenEdge(list, min, max);
        list->AddText(ImVec2(min.x + 4, min.y + ImGui::GetStyle().FramePadding.y), ImGui::GetColorU32(ImGuiCol_Text),
                      folder.c_str());
        // Drawing through the draw list does not move the layout, so an empty item of the same
        // size takes up the room.
        ImGui::Dummy(ImVec2(pathWidth, ImGui::GetFrameHeight()));
    }
    // SameLine counts from the window's edge while fullWidth is the inner width, so the padding is
    // added to line the button up with the right side.
    ImGui::SameLine(fullWidth - buttonWidth + ImGui::GetStyle().WindowPadding.x);
    if (gui.BevelButton("##up", Shown(u8"上へ"), ImVec2(buttonWidth, ImGui::GetFrameHeight()))) {
        const fs::path parent = state.Folder.parent_path();
        // At the root parent_path gives the same path back, and the button then does nothing.
        if (!parent.empty() && parent != state.Folder) {
            state.Folder = parent;
            ReadFolder(state);
        }
    }

    // The list: folders in brackets first, then the files the filter lets through.
    const float listHeight = 218;
    {
        const ImVec2 min = ImGui::GetCursorScreenPos();
        const ImVec2 max(min.x + fullWidth, min.y + listHeight);
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRectFilled(min, max, IM_COL32(26, 26, 30, 255));
        TSdlGui::SunkenEdge(list, min, max);
        ImGui::SetCursorScreenPos(ImVec2(min.x + 2, min.y + 2));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 3));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 2));
        ImGui::PushStyleColor(ImGuiCol_HeaderHovered, ImVec4(0.17f, 0.17f, 0.20f, 1.0f));
        // The child is 4 pixels smaller each way, matching the 2-pixel offset above, so that the
        // list does not paint over the sunken edge.
        ImGui::BeginChild("##files", ImVec2(fullWidth - 4, listHeight - 4), false,
                          ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_NavFlattened);
        if (state.FolderError) ImGui::TextDisabled("%s", Shown(u8"このフォルダは開けません。"));
        // A click is only noted inside the loop and handled after it, since Confirm can refill
        // Entries while the loop still refers to them.
        int clicked = -1;
        bool doubleClicked = false;
        for (int i = 0; i < static_cast<int>(state.Entries.size()); ++i) {
            const TEntry& entry = state.Entries[static_cast<size_t>(i)];
            const std::string label = (entry.Folder ? "[" + entry.Name + "]" : entry.Name) + "##" + std::to_string(i);
            if (!entry.Usable) ImGui::BeginDisabled();
            if (ImGui::Selectable(label.c_str(), state.Selected == i, ImGuiSelectableFlags_AllowDoubleClick)) {
                clicked = i;
                // Chosen with Enter, Space or the pad (no mouse click): as a double click.
                doubleClicked = ImGui::IsMouseDoubleClicked(0) || !ImGui::IsMouseReleased(0);
            }
            // The keyboard's or the pad's place in the list selects the entry it stands on.
            if (ImGui::IsItemFocused() && ImGui::GetIO().NavVisible && state.Selected != i && entry.Usable) {
                state.Selected = i;
                // Puts the file into the name field, so that the open button takes it. A folder
                // leaves the field as it was.
                if (!entry.Folder) state.Name = entry.Name;
            }
            if (!entry.Usable) ImGui::EndDisabled();
        }
        if (clicked >= 0) {
            // A copy, not a reference: Confirm may enter a folder, and ReadFolder then replaces
            // the list this entry came from.
            const TEntry entry = state.Entries[static_cast<size_t>(clicked)];
            state.Selected = clicked;
            state.Error.clear();
            if (!entry.Folder) state.Name = entry.Name;
            if (doubleClicked) {
                // Confirm prefers the name field to the selection, so a folder's name has to go
                // there too, or a file name left from before would be confirmed in its place.
                state.Name = entry.Name;
                Confirm(state);   // enters a folder, or chooses the file
            }
        }
        // EndChild is due whatever BeginChild returned, and the colour and the two style values
        // pushed before it are taken off again here.
        ImGui::EndChild();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(2);
        ImGui::SetCursorScreenPos(ImVec2(min.x, max.y + ImGui::GetStyle().ItemSpacing.y));
    }

    // The file name and the file type, with the two buttons beside them.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(Shown(u8"ファイル名:"));
    ImGui::SameLine(labelWidth);
    ImGui::SetNextItemWidth(pathWidth);
    // The focus goes to the next item drawn, so this has to stand directly before the name field.
    if (state.First) ImGui::SetKeyboardFocusHere();
    const bool entered = ImGui::InputText("##name", &state.Name, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine(fullWidth - buttonWidth + ImGui::GetStyle().WindowPadding.x);
    const bool openPressed = gui.BevelButton("##open", Shown(u8"開く"), ImVec2(buttonWidth, ImGui::GetFrameHeight()), false, true);
    // A double click in the list may already have finished the dialog in this same frame, and the
    // choice must not be confirmed twice.
    if ((entered || openPressed) && !state.Done) Confirm(state);

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(Shown(u8"ファイルの種類:"));
    ImGui::SameLine(labelWidth);
    ImGui::SetNextItemWidth(pathWidth);
    if (!state.Filters.empty()) {
        const TFileFilter& current = state.Filters[static_cast<size_t>(state.Filter)];
        if (ImGui::BeginCombo("##type", current.Description.c_str())) {
            for (int i = 0; i < static_cast<int>(state.Filters.size()); ++i) {
                // Two filters may share a description; the index after "##" is not shown but keeps
                // their ImGui ids apart.
                const std::string label = state.Filters[static_cast<size_t>(i)].Description + "##" + std::to_string(i);
                // Picking the filter already in force does nothing, which keeps the selection and
                // spares a new read of the folder.
                if (ImGui::Selectable(label.c_str(), i == state.Filter) && i != state.Filter) {
                    state.Filter = i;
                    ReadFolder(state);
                }
            }
            ImGui::EndCombo();
        }
    } else {
        // Without filters an empty item holds the row's place, so the cancel button stays where it
        // is.
        ImGui::Dummy(ImVec2(pathWidth, ImGui::GetFrameHeight()));
    }
    ImGui::SameLine(fullWidth - buttonWidth + ImGui::GetStyle().WindowPadding.x);
    if (gui.BevelButton("##cancel", Shown(u8"キャンセル"), ImVec2(buttonWidth, ImGui::GetFrameHeight())) ||
        KeyPressed(ImGuiKey_Escape))
        state.Done = true;

    if (!state.Error.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.55f, 0.45f, 1.0f));
        const std::string error = TSdlGui::Wrapped(state.Error, fullWidth);
        ImGui::TextUnformatted(error.c_str());
        ImGui::PopStyleColor();
    }
    // Cleared only after a frame that really drew the popup, as the early return above skips this
    // line.
    state.First = false;
    if (state.Done) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return !state.Done;
}

bool TSdlDialogs::ExecuteOpen(TOpenDialogModel& dialog)
{
    if (BrowserBuild()) return ExecuteBrowserOpen(dialog);
    TOpenState state;
    state.AnyFileName = dialog.AnyFileName;
    // Emptied at the start so that a cancelled dialog does not leave the name of an earlier choice
    // behind.
    dialog.FileNameUtf8.clear();
    // mended: the file types showed their Japanese names in English play
    state.Filters = ParseFileFilter(FileNameToUtf8(Backend.Translation.Shown(dialog.Filter)));
    // Brings the model's index into range before making it 0-based: with three filters, 0 becomes
    // 1 and then 0, and 5 becomes 3 and then 2.
    if (!state.Filters.empty())
        state.Filter = std::clamp(dialog.FilterIndex, 1, static_cast<int>(state.Filters.size())) - 1;

    std::error_code ec;
    const fs::path initial = PathFromUtf8(FileNameToUtf8(dialog.InitialDir));
    // The starting folder is the model's own if it exists, else the one this dialog was last left
    // in, else the program's. The memory is keyed by the model's address, so it works only for a
    // model that stays in one place.
    if (!dialog.InitialDir.empty() && fs::is_directory(initial, ec)) state.Folder = initial;
    else if (const fs::path& last = LastFolders[&dialog]; !last.empty() && fs::is_directory(last, ec)) state.Folder = last;
    else state.Folder = PathFromUtf8(Backend.ExeDirUtf8());
    // A preset file name overrides that choice if its folder exists: "maps/a.mis" starts in maps
    // with "a.mis" in the field.
    if (!dialog.FileName.empty()) {
        const fs::path given = PathFromUtf8(FileNameToUtf8(dialog.FileName));
        if (given.has_parent_path() && fs::is_directory(given.parent_path(), ec)) state.Folder = given.parent_path();
        state.Name = PathToUtf8(given.filename());
    }
    const fs::path canonical = fs::weakly_canonical(state.Folder, ec);
    if (!ec) state.Folder = canonical;
    // Needs the filter and the folder settled above, since it lists the one through the other.
    ReadFolder(state);

    for (const char8_t* text : kOpenDialogTexts) Backend.Gui().NoteGlyphs(Shown(text));
    NoteOpenTexts(Backend.Gui(), state);
    // The callback holds the state by reference, and the lines below read the outcome from it once
    // the modal run is over.
    Backend.RunModal([&] { return DrawOpen(state); });
    if (!state.Confirmed) return false;
    // Each dialog (the missions', the music's) starts where it was left.
    LastFolders[&dialog] = state.Chosen.parent_path();
    // Becomes empty when CP932 cannot hold the path, which Confirm lets through only with
    // AnyFileName set. The UTF-8 name is filled in either way, and the result below accepts it
    // alone in that case.
    dialog.FileName = FileNameFromUtf8(PathToUtf8(state.Chosen)).value_or(std::string());
    dialog.FileNameUtf8 = PathToUtf8(state.Chosen);
    if (!state.Filters.empty()) dialog.FilterIndex = state.Filter + 1;
    return !dialog.FileName.empty() || (dialog.AnyFileName && !dialog.FileNameUtf8.empty());
}

// In a page the browser's own picker chooses among the player's files (the game's file system
// holds none of them); the chosen file is copied into the save folder and opened from there.
bool TSdlDialogs::ExecuteBrowserOpen(TOpenDialogModel& dialog)
{
    const std::vector<TFileFilter> filters = ParseFileFilter(FileNameToUtf8(dialog.Filter));
    std::string extensions;
    if (!filters.empty()) {
        const TFileFilter& filter = filters[std::clamp(dialog.FilterIndex, 1, static_cast<int>(filters.size())) - 1];
        for (const std::string& pattern : filter.Patterns) {
            // Turns "*.mis;*.msr" into ".mis,.msr" by dropping each star. Patterns of another
            // shape, such as a bare "*", name no extension and are passed over, which can leave
            // the list empty.
            if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) continue;
            if (!extensions.empty()) extensions += ',';
            extensions += pattern.substr(1);
        }
    }
    const TBrowserPick pick = BrowserPickFile(extensions);
    // An error is shown in a box, while a plain cancel returns quietly below; both leave the
    // model's file name unchanged.
    if (!pick.Error.empty()) {
        MessageBox(Utf8ToCp932(pick.Error), "");
        return false;
    }
    if (!pick.Chosen) return false;
    const std::optional<std::string> name = FileNameFromUtf8(pick.Path);
    if (!name) {
        MessageBox(Utf8ToCp932(U8(u8"このファイル名は使えません（CP932 で表せない文字を含みます）。")), "");
        return false;
    }
    dialog.FileName = *name;
    return true;
}

// Shows a text with an OK button and returns once it is dismissed. An empty caption is replaced by
// the application's title. The popup's callback captures the locals by reference, so they have to
// last until the modal run ends.
void TSdlDialogs::MessageBox(const std::string& cp932Text, const std::string& cp932Caption)
{
    const std::string text = [&] {
        std::string t = FileNameToUtf8(Backend.Gui().Shown(cp932Text));
        // Line ends may come as "\r\n"; dropping the '\r' leaves the '\n' that ImGui breaks lines
        // on.
        t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
        return t;
    }();
    const std::string caption =
        FileNameToUtf8(Backend.Gui().Shown(cp932Caption.empty() ? Backend.ApplicationTitle() : cp932Caption)) + "##MessageBox";
    if (BrowserBuild()) BrowserAnnounce(text);   // a screen reader cannot read the canvas
    bool first = true;
    bool done = false;
    std::string wrapped;
    TSdlGui& gui = Backend.Gui();
    gui.NoteGlyphs(text);
    gui.NoteGlyphs(caption);
    Backend.RunModal([&] {
        if (first) ImGui::OpenPopup(caption.c_str());
        CentreNextWindow();
        // The lower bound grows with the caption, so a short message does not cut off a long
        // title.
        ImGui::SetNextWindowSizeConstraints(ImVec2(std::max(kMessageMinWidth, TSdlGui::TitleBarWidth(caption.c_str())), 0),
                                            ImVec2(kMessageMaxWidth, kMessageMaxHeight));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 12));
        const bool shown = ImGui::BeginPopupModal(caption.c_str(), nullptr,
                                                  ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
        // The padding is read when the popup begins, so it is pushed before and popped straight
        // after, ahead of the early return, to keep the style stack balanced.
        ImGui::PopStyleVar();
        if (!shown) return false;
        // Wrapped once, on the first frame drawn, and reused by the later ones.
        if (first) wrapped = TSdlGui::Wrapped(text, kMessageWrapWidth);
        ImGui::TextUnformatted(wrapped.c_str(), wrapped.c_str() + wrapped.size());
        ImGui::Dummy(ImVec2(1, 6));
        const float width = std::max(ImGui::GetContentRegionAvail().x, 192.0f);
        // Half of the width left over on each side centres the button: with 300 free and a button
        // of 100, it moves 100 to the right.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - kBoxButtonWidth) / 2);
        if (gui.BevelButton("##ok", "OK", ImVec2(kBoxButtonWidth, kBoxButtonHeight), false, true)) done = true;
        // Keys are ignored in the first frame, so the key press that brought the box up does not
        // close it at once.
        if (!first && (KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_Escape) || KeyPressed(ImGuiKey_Space) ||
                       KeyPressed(ImGuiKey_KeyPadEnter)))
            done = true;
        first = false;
        if (done) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return !done;
    });
}
