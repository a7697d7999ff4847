// The open dialog and the message box of the SDL back end: modal ImGui boxes of our own, each run
// in a loop of its own that keeps showing the last game picture underneath. While one is open no
// frame runs and no key reaches the form.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "SdlGui.h"

class TSdlBackend;
class TSdlGui;

// One entry of an open dialog's filter list: "desc|*.ext;*.ext2".
struct TFileFilter {
    std::string Description;             // UTF-8
    std::vector<std::string> Patterns;   // "*.mis"
};
// Splits "desc|pattern|desc|pattern" (UTF-8); a description without a pattern gets "*".
std::vector<TFileFilter> ParseFileFilter(const std::string& utf8Filter);
// Wildcard match ('*', '?'), ASCII letters compared without case, as the Windows dialog does.
bool MatchesPattern(const std::string& name, const std::string& pattern);
bool MatchesFilter(const std::string& name, const TFileFilter& filter);

class TSdlDialogs : public TDialogs {
public:
    explicit TSdlDialogs(TSdlBackend& backend) : Backend(backend) {}

    // The boxes' measures in pixels (the layout test measures the texts against them).
    static constexpr float kOpenWidth = 500;          // the open dialog
    static constexpr float kOpenLabelWidth = 96;      // its labels' column
    static constexpr float kOpenButtonWidth = 88;     // its buttons
    // Its folder, file-name and file-type fields, between the labels and the buttons.
    static constexpr float kOpenFieldWidth = kOpenWidth - 2 * TSdlGui::kWindowPadding - kOpenLabelWidth - kOpenButtonWidth - 8;
    static constexpr float kMessageMinWidth = 220;    // a message box, at least
    static constexpr float kMessageMaxWidth = 600;    // and at most
    static constexpr float kMessageMaxHeight = 460;
    static constexpr float kMessageWrapWidth = 560;   // where its text is broken into lines
    static constexpr float kBoxButtonWidth = 80;      // a message box's and a question's buttons
    static constexpr float kBoxButtonHeight = 24;

    // FileName comes back as the CP932 form of the full path (see platform/Paths.h); files whose names
    // CP932 cannot hold are shown but cannot be chosen. The dialog starts in InitialDir, else in
    // the folder chosen last, else in the executable's folder.
    bool ExecuteOpen(TOpenDialogModel& dialog) override;
    void MessageBox(const std::string& cp932Text, const std::string& cp932Caption) override;

private:
    struct TEntry {
        std::string Name;    // UTF-8
        bool Folder = false;
        bool Usable = true;  // CP932 can hold the name
    };
    struct TOpenState;
    void ReadFolder(TOpenState& state);
    bool Confirm(TOpenState& state);
    // A text of the dialog in the player's language (UTF-8), converted once per language.
    const char* Shown(const char8_t* original);
    std::map<const char8_t*, std::string> ShownTexts;
    uint32_t ShownGeneration = 0;
    bool DrawOpen(TOpenState& state);
    bool ExecuteBrowserOpen(TOpenDialogModel& dialog);
    static void NoteOpenTexts(TSdlGui& gui, const TOpenState& state);

    TSdlBackend& Backend;
    std::map<const TOpenDialogModel*, std::filesystem::path> LastFolders;
};
