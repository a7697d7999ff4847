// Models of the form controls: the main menu, the briefing panel, the open dialog and message boxes.
// Form code changes the models; a back end shows them (ImGui) or lets tests drive them (headless).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Surface.h"
#include "Translation.h"
#include "Types.h"

struct TMenuItem {
    std::string Name;             // component name, e.g. "Load1"
    std::string Caption;          // CP932; "-" is a separator
    bool Enabled = true;
    bool Checked = false;
    bool Visible = true;
    bool RadioItem = false;
    int GroupIndex = 0;
    std::string ShortCutText;     // label only, e.g. "Ctrl+Q"
    int ShortCutKey = 0;          // virtual-key code, 0 = none
    bool ShortCutCtrl = false;
    int Tag = 0;
    std::function<void()> OnClick;          // runs when the item is chosen
    std::function<void()> OnOpen;           // runs when a submenu opens (the menu bar's titles)
    std::vector<std::unique_ptr<TMenuItem>> Items;

    bool IsSeparator() const { return Caption == "-"; }
    TMenuItem& Add(const std::string& name, const std::string& caption);
    // Depth-first search by component name.
    TMenuItem* FindItem(const std::string& name);
};

struct TMainMenu {
    std::vector<std::unique_ptr<TMenuItem>> Items;   // the titles of the menu bar
    bool Visible = true;                             // hidden in full screen (short-cuts still work)
    TMenuItem& Add(const std::string& name, const std::string& caption);
    TMenuItem* FindItem(const std::string& name);
    // The item whose short-cut is this key (enabled and visible or not: the caller checks), or null.
    TMenuItem* FindShortCut(int key, bool ctrl);
};

struct TButtonModel {
    std::string Caption;          // CP932
    std::string Hint;             // CP932, shown as a tooltip
    TRect Place;                  // on the panel, pixels
    std::function<void()> OnClick;
};

// The briefing panel: two read-only memos, the map picture and two buttons.
struct TPanelModel {
    bool Visible = true;
    TRect MissionMemoPlace{0, 0, 337, 449};
    std::string MissionMemoText;              // CP932, CR LF line breaks
    int MissionMemoVersion = 0;               // bumped for every new briefing: shown from its top
    TRect MsgMemoPlace{336, 304, 336 + 305, 304 + 145};
    std::string MsgMemoText;                  // CP932
    static constexpr TRect kPaintBoxPlace{336, 0, 336 + 300, 305};
    TRect PaintBoxPlace = kPaintBoxPlace;
    TSurface PaintBoxPicture;                 // 8-bit, shown through PaintBoxPalette, top-left aligned
    TPalette PaintBoxPalette;
    int PaintBoxVersion = 0;                  // bumped whenever the picture changes
    TButtonModel SpeedButton1;
    TButtonModel Open;
};

struct TOpenDialogModel {
    std::string Filter;           // CP932 "desc|*.ext|desc|*.ext"
    int FilterIndex = 1;          // 1-based
    std::string FileName;         // the chosen full path (CP932 bytes of the file system path)
    std::string InitialDir;
    // Files whose names CP932 cannot hold may be chosen too: FileName is then empty and
    // FileNameUtf8 holds the path (it holds the path whenever a file was chosen).
    bool AnyFileName = false;
    std::string FileNameUtf8;
};

class TDialogs {
public:
    virtual ~TDialogs() = default;
    // Runs the open dialog modally; true when the user confirmed a file (FileName set).
    virtual bool ExecuteOpen(TOpenDialogModel& dialog) = 0;
    // Shows a modal message box with an OK button (CP932 text).
    virtual void MessageBox(const std::string& cp932Text, const std::string& cp932Caption) = 0;
    // The same for a composed message, in the language in force.
    void ShowMessage(const TMessage& message, const std::string& cp932Caption)
    {
        MessageBox(Language ? Language->ShownMessage(message) : message.Original(), cp932Caption);
    }
    // The language composed messages are shown in (the back end's); none: the originals.
    void SetLanguage(const TTranslation* language) { Language = language; }

private:
    const TTranslation* Language = nullptr;
};

// The main window as the form uses it.
class TWindow {
public:
    virtual ~TWindow() = default;
    virtual void SetCaption(const std::string& cp932) = 0;
    virtual std::string Caption() const = 0;
    enum class TBorder { Single, Sizeable, None };
    virtual void SetBorder(TBorder border) = 0;
    virtual TBorder Border() const = 0;
    virtual void SavePlacement() = 0;
    virtual void RestorePlacement() = 0;
    virtual void SetCursorHidden(bool hidden) = 0;
    // Asks the message loop to close the window (raises the form's close and destroy).
    virtual void Close() = 0;
};
